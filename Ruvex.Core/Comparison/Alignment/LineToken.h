#pragma once
// One cell as the aligner sees it inside a row or column line: where it lies
// across the line, which content, comment and link it holds (interned ids)
// and what each of the three weighs.

#include <string>

namespace Ruvex::Core::Comparison {

struct LineToken {
  // Column index in a row line, row index in a column line, or the ordinal of
  // the matched cross pair when lines are keyed by the cross-axis pairing.
  int CrossIndex = 0;
  int ContentId = 0;
  int CommentId = -1;  // -1: no comment
  int LinkId = -1;     // -1: no hyperlink
  double WContent = 0;
  double WComment = 0;
  double WLink = 0;

  double WTotal() const noexcept { return WContent + WComment + WLink; }

  std::string ToString() const;
  // Doubles are equal when both are NaN.
  friend bool operator==(const LineToken& a, const LineToken& b) noexcept;
};

}  // namespace Ruvex::Core::Comparison
