#include "Ruvex.Core/Comparison/Alignment/Line.h"

namespace Ruvex::Core::Comparison {

bool Line::HasExtras(const std::vector<LineToken>& tokens) noexcept {
  for (const LineToken& token : tokens)
    if (token.CommentId >= 0 || token.LinkId >= 0 || token.WComment != 0 || token.WLink != 0) return true;
  return false;
}

int Line::ContiguousStart(const std::vector<LineToken>& tokens) noexcept {
  if (tokens.empty()) return -1;
  const int start = tokens[0].CrossIndex;
  for (std::size_t k = 1; k < tokens.size(); ++k)
    if (tokens[k].CrossIndex != start + static_cast<int>(k)) return -1;
  return start;
}

std::size_t Line::StorageBytes(const std::vector<LineToken>& tokens) noexcept {
  return BytesFor(tokens.size(), HasExtras(tokens), ContiguousStart(tokens) < 0);
}

Line::Line(const std::vector<LineToken>& tokens) : size_(static_cast<std::uint32_t>(tokens.size())) {
  if (size_ == 0) return;
  // Aligned for doubles, as new[] of bytes is for any type.
  auto* storage = new std::byte[StorageBytes(tokens)];
  owned_ = true;
  Fill(tokens, storage);
}

Line::Line(const std::vector<LineToken>& tokens, std::byte* storage)
    : size_(static_cast<std::uint32_t>(tokens.size())) {
  if (size_ != 0) Fill(tokens, storage);
}

Line::~Line() {
  if (owned_) delete[] storage_;
}

void Line::Fill(const std::vector<LineToken>& tokens, std::byte* storage) noexcept {
  extras_ = HasExtras(tokens);
  crossStart_ = ContiguousStart(tokens);
  storage_ = storage;
  for (const LineToken& token : tokens) weight_ += token.WTotal();
  auto* d = reinterpret_cast<double*>(storage);
  int* ints = const_cast<int*>(Ints());
  int* ids = const_cast<int*>(Ids());
  for (std::size_t k = 0; k < size_; ++k) {
    d[k] = tokens[k].WContent;
    ids[k] = tokens[k].ContentId;
  }
  if (crossStart_ < 0)
    for (std::size_t k = 0; k < size_; ++k) ints[k] = tokens[k].CrossIndex;
  if (!extras_) return;
  for (std::size_t k = 0; k < size_; ++k) {
    d[size_ + k] = tokens[k].WComment;
    d[2 * size_ + k] = tokens[k].WLink;
    ids[size_ + k] = tokens[k].CommentId;
    ids[2 * size_ + k] = tokens[k].LinkId;
  }
}

LineToken Line::Token(std::size_t k) const noexcept {
  if (!HasExtras()) return {CrossIndexes()[k], ContentIds()[k], -1, -1, ContentWeights()[k], 0, 0};
  return {CrossIndexes()[k],   ContentIds()[k],     CommentIds()[k], LinkIds()[k],
          ContentWeights()[k], CommentWeights()[k], LinkWeights()[k]};
}

const LineRef& Line::Empty() {
  static const LineRef empty = std::make_shared<const Line>(std::vector<LineToken>{});
  return empty;
}

}  // namespace Ruvex::Core::Comparison
