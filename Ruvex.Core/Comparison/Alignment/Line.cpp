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

Line::Line(const std::vector<LineToken>& tokens) : size_(tokens.size()) {
  if (size_ == 0) return;
  storage_.reset(new std::byte[StorageBytes(tokens)]);
  Fill(tokens, storage_.get());
}

Line::Line(const std::vector<LineToken>& tokens, std::byte* storage) : size_(tokens.size()) {
  if (size_ != 0) Fill(tokens, storage);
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
  wContent_ = wContent, cross_ = cross, content_ = content;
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
    wComment_ = wComment, wLink_ = wLink, comment_ = comment, link_ = link;
  }
  crossStart_ = cross_[0];
  for (std::size_t k = 1; k < size_ && crossStart_ >= 0; ++k)
    if (cross_[k] != cross_[0] + static_cast<int>(k)) crossStart_ = -1;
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
