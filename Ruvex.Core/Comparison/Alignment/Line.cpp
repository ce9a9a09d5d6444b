#include "Ruvex.Core/Comparison/Alignment/Line.h"

#include <algorithm>
#include <cstdint>
#include <stdexcept>
#include <type_traits>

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

int Line::CrossWidth(const std::vector<LineToken>& tokens) noexcept {
  if (ContiguousStart(tokens) >= 0) return 0;
  int least = 0, largest = 0;
  for (const LineToken& token : tokens)
    least = std::min(least, token.CrossIndex), largest = std::max(largest, token.CrossIndex);
  if (least < 0 || largest > UINT16_MAX) return sizeof(int);
  return largest > UINT8_MAX ? 2 : 1;
}

std::size_t Line::StorageBytes(const std::vector<LineToken>& tokens) noexcept {
  return BytesFor(tokens.size(), HasExtras(tokens), CrossWidth(tokens));
}

namespace {
// A line holds the cells of one row or column: far fewer than this.
std::uint32_t CheckedSize(std::size_t size, std::size_t limit) {
  if (size > limit) throw std::length_error("Line: too many tokens");
  return static_cast<std::uint32_t>(size);
}
}  // namespace

Line::Line(const std::vector<LineToken>& tokens) : size_(CheckedSize(tokens.size(), MaxSize)) {
  if (size_ == 0) return;
  // Aligned for doubles, as new[] of bytes is for any type.
  auto* storage = new std::byte[StorageBytes(tokens)];
  owned_ = true;
  Fill(tokens, storage);
}

Line::Line(const std::vector<LineToken>& tokens, std::byte* storage) : size_(CheckedSize(tokens.size(), MaxSize)) {
  if (size_ != 0) Fill(tokens, storage);
}

Line::~Line() {
  if (owned_) delete[] storage_;
}

void Line::Fill(const std::vector<LineToken>& tokens, std::byte* storage) noexcept {
  extras_ = HasExtras(tokens);
  crossStart_ = ContiguousStart(tokens);
  crossWidth_ = static_cast<std::uint32_t>(CrossWidth(tokens));
  storage_ = storage;
  for (const LineToken& token : tokens) weight_ += token.WTotal();
  auto* d = reinterpret_cast<double*>(storage);
  int* ids = const_cast<int*>(Ids());
  for (std::size_t k = 0; k < size_; ++k) {
    d[k] = tokens[k].WContent;
    ids[k] = tokens[k].ContentId;
  }
  auto storeCross = [&](auto* cross) {
    for (std::size_t k = 0; k < size_; ++k)
      cross[k] = static_cast<std::remove_reference_t<decltype(cross[k])>>(tokens[k].CrossIndex);
  };
  void* cross = const_cast<void*>(Cross());
  if (crossWidth_ == 1) storeCross(static_cast<std::uint8_t*>(cross));
  if (crossWidth_ == 2) storeCross(static_cast<std::uint16_t*>(cross));
  if (crossWidth_ == sizeof(int)) storeCross(static_cast<int*>(cross));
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
