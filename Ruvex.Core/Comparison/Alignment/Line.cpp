#include "Ruvex.Core/Comparison/Alignment/Line.h"

#include <algorithm>
#include <bit>
#include <cstdint>
#include <stdexcept>
#include <type_traits>

namespace Ruvex::Core::Comparison {

bool Line::WeightView::ToQuanta(double weight, std::uint64_t& count) noexcept {
  // Scaling by a power of two is exact; NaN fails both comparisons.
  const double scaled = weight * 65536.0;
  if (!(scaled >= 0 && scaled < 1099511627776.0)) return false;  // 2^40
  count = static_cast<std::uint64_t>(scaled);
  return std::bit_cast<std::uint64_t>(FromQuanta(count)) == std::bit_cast<std::uint64_t>(weight);
}

Line::Shape Line::ShapeOf(const std::vector<LineToken>& tokens) noexcept {
  Shape shape;
  if (tokens.empty()) return shape;
  bool quanta = true;
  const int start = tokens[0].CrossIndex;
  bool run = true;
  int least = 0, largest = 0;
  for (std::size_t k = 0; k < tokens.size(); ++k) {
    const LineToken& token = tokens[k];
    shape.Extras |= token.CommentId >= 0 || token.LinkId >= 0 || token.WComment != 0 || token.WLink != 0;
    run &= token.CrossIndex == start + static_cast<int>(k);
    least = std::min(least, token.CrossIndex), largest = std::max(largest, token.CrossIndex);
    std::uint64_t count = 0;
    quanta &= WeightView::ToQuanta(token.WContent, count);
  }
  shape.Quanta = quanta && !shape.Extras;
  // Stored indexes take as few bytes as the largest needs (row lines index
  // at most Excel's 16,384 columns).
  shape.CrossStart = run ? start : -1;
  if (run)
    shape.CrossWidth = 0;
  else if (least < 0 || largest > UINT16_MAX)
    shape.CrossWidth = sizeof(int);
  else
    shape.CrossWidth = largest > UINT8_MAX ? 2 : 1;
  return shape;
}

std::size_t Line::StorageBytes(const std::vector<LineToken>& tokens) noexcept {
  return StorageBytes(tokens.size(), ShapeOf(tokens));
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
  const Shape shape = ShapeOf(tokens);
  auto* storage = new std::byte[StorageBytes(tokens.size(), shape)];
  owned_ = true;
  Fill(tokens, storage, shape, nullptr);
}

Line::Line(const std::vector<LineToken>& tokens, std::byte* storage) : Line(tokens, storage, ShapeOf(tokens)) {}

Line::Line(const std::vector<LineToken>& tokens, std::byte* storage, const Shape& shape)
    : size_(CheckedSize(tokens.size(), MaxSize)) {
  if (size_ != 0) Fill(tokens, storage, shape, nullptr);
}

Line::Line(const std::vector<LineToken>& tokens, std::byte* storage, const Shape& shape, const int* contentIds)
    : size_(CheckedSize(tokens.size(), MaxSize)) {
  if (size_ != 0) Fill(tokens, storage, shape, shape.Extras ? nullptr : contentIds);
}

Line::~Line() {
  if (owned_) delete[] storage_;
}

void Line::Fill(const std::vector<LineToken>& tokens, std::byte* storage, const Shape& shape,
                const int* sharedIds) noexcept {
  extras_ = shape.Extras;
  crossStart_ = shape.CrossStart;
  crossWidth_ = static_cast<std::uint32_t>(shape.CrossWidth);
  quanta_ = shape.Quanta;
  sharedIds_ = sharedIds != nullptr;
  if (sharedIds_) {
    ::new (storage) const int*(sharedIds);
    storage += sizeof(const int*);
  }
  storage_ = storage;
  auto* d = reinterpret_cast<double*>(storage);
  auto* low = reinterpret_cast<std::uint32_t*>(storage);
  auto* high = const_cast<std::uint8_t*>(High());
  int* ids = sharedIds_ ? nullptr : const_cast<int*>(Ids());
  // The weight is summed in token order as the arrays are filled.
  double weight = 0;
  for (std::size_t k = 0; k < size_; ++k) {
    weight += tokens[k].WTotal();
    if (quanta_) {
      std::uint64_t count = 0;
      WeightView::ToQuanta(tokens[k].WContent, count);
      low[k] = static_cast<std::uint32_t>(count), high[k] = static_cast<std::uint8_t>(count >> 32);
    } else {
      d[k] = tokens[k].WContent;
    }
    if (ids) ids[k] = tokens[k].ContentId;
  }
  weight_ = weight;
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
  // Most lines of a sparse sheet are this one: a reference without an owner
  // is copied and dropped without touching a count every thread would share.
  // Never destroyed, so that lists dropped late at exit still point at it.
  static const Line* const line = new Line(std::vector<LineToken>{});
  static const LineRef empty(LineRef(), line);
  return empty;
}

}  // namespace Ruvex::Core::Comparison
