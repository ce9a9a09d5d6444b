#include "Ruvex.Core/Comparison/Alignment/Line.h"

namespace Ruvex::Core::Comparison {

bool Line::HasExtras(const std::vector<LineToken>& tokens) noexcept {
  for (const LineToken& token : tokens)
    if (token.CommentId >= 0 || token.LinkId >= 0 || token.WComment != 0 || token.WLink != 0) return true;
  return false;
}

std::size_t Line::StorageBytes(const std::vector<LineToken>& tokens) noexcept {
  return BytesFor(tokens.size(), HasExtras(tokens));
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
  for (const LineToken& token : tokens) weight_ += token.WTotal();
  const std::size_t doubles = extras_ ? 3 : 1;
  auto* d = reinterpret_cast<double*>(storage);
  auto* i = reinterpret_cast<int*>(d + doubles * size_);
  double* wContent = d;
  int* cross = i;
  int* content = i + size_;
  for (std::size_t k = 0; k < size_; ++k) {
    wContent[k] = tokens[k].WContent;
    cross[k] = tokens[k].CrossIndex;
    content[k] = tokens[k].ContentId;
  }
  storage_ = storage;
  if (extras_) {
    double* wComment = d + size_;
    double* wLink = d + 2 * size_;
    int* comment = i + 2 * size_;
    int* link = i + 3 * size_;
    for (std::size_t k = 0; k < size_; ++k) {
      wComment[k] = tokens[k].WComment;
      wLink[k] = tokens[k].WLink;
      comment[k] = tokens[k].CommentId;
      link[k] = tokens[k].LinkId;
    }
  }
  crossStart_ = cross[0];
  for (std::size_t k = 1; k < size_ && crossStart_ >= 0; ++k)
    if (cross[k] != cross[0] + static_cast<int>(k)) crossStart_ = -1;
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
