#include "Ruvex.Core/Comparison/Alignment/Line.h"

#include <cmath>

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

namespace {

// Whether w is a whole number of quanta below 2^32 quanta (and not -0).
// w * 65536 is exact (a power of two), so a whole count gives w back.
bool IsQuanta(double w) noexcept {
  if (!(w >= 0.0 && w < 65536.0) || std::signbit(w)) return false;
  const double count = w * 65536.0;
  return static_cast<double>(static_cast<std::uint32_t>(count)) == count;
}

}  // namespace

bool Line::InQuanta(const std::vector<LineToken>& tokens, bool extras) noexcept {
  for (const LineToken& token : tokens)
    if (!IsQuanta(token.WContent) || (extras && (!IsQuanta(token.WComment) || !IsQuanta(token.WLink)))) return false;
  return true;
}

std::size_t Line::StorageBytes(const std::vector<LineToken>& tokens) noexcept {
  const bool extras = HasExtras(tokens);
  return BytesFor(tokens.size(), extras, ContiguousStart(tokens) < 0, InQuanta(tokens, extras));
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
  quanta_ = InQuanta(tokens, extras_);
  storage_ = storage;
  for (const LineToken& token : tokens) weight_ += token.WTotal();
  int* ints = const_cast<int*>(Ints());
  int* ids = const_cast<int*>(Ids());
  auto setWeight = [&](std::size_t which, std::size_t k, double w) {
    if (quanta_)
      reinterpret_cast<std::uint32_t*>(storage)[which * size_ + k] = static_cast<std::uint32_t>(w * 65536.0);
    else
      reinterpret_cast<double*>(storage)[which * size_ + k] = w;
  };
  for (std::size_t k = 0; k < size_; ++k) {
    setWeight(0, k, tokens[k].WContent);
    ids[k] = tokens[k].ContentId;
  }
  if (crossStart_ < 0)
    for (std::size_t k = 0; k < size_; ++k) ints[k] = tokens[k].CrossIndex;
  if (!extras_) return;
  for (std::size_t k = 0; k < size_; ++k) {
    setWeight(1, k, tokens[k].WComment);
    setWeight(2, k, tokens[k].WLink);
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
