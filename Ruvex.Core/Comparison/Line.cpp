#include "Ruvex.Core/Comparison/Line.h"

namespace Ruvex::Core::Comparison {

Line::Line(const std::vector<LineToken>& tokens) {
  const std::size_t n = tokens.size();
  cross_.reserve(n), content_.reserve(n), wContent_.reserve(n);
  bool extras = false;
  for (const LineToken& token : tokens) {
    cross_.push_back(token.CrossIndex);
    content_.push_back(token.ContentId);
    wContent_.push_back(token.WContent);
    extras = extras || token.CommentId >= 0 || token.LinkId >= 0 || token.WComment != 0 || token.WLink != 0;
    weight_ += token.WTotal();
  }
  if (extras) {
    comment_.reserve(n), link_.reserve(n), wComment_.reserve(n), wLink_.reserve(n);
    for (const LineToken& token : tokens) {
      comment_.push_back(token.CommentId);
      link_.push_back(token.LinkId);
      wComment_.push_back(token.WComment);
      wLink_.push_back(token.WLink);
    }
  }
  if (n > 0) {
    crossStart_ = cross_[0];
    for (std::size_t k = 1; k < n && crossStart_ >= 0; ++k)
      if (cross_[k] != cross_[0] + static_cast<int>(k)) crossStart_ = -1;
  }
}

LineToken Line::Token(std::size_t k) const noexcept {
  if (!HasExtras()) return {cross_[k], content_[k], -1, -1, wContent_[k], 0, 0};
  return {cross_[k], content_[k], comment_[k], link_[k], wContent_[k], wComment_[k], wLink_[k]};
}

const LineRef& Line::Empty() {
  static const LineRef empty = std::make_shared<const Line>(std::vector<LineToken>{});
  return empty;
}

}  // namespace Ruvex::Core::Comparison
