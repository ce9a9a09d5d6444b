#pragma once
// Whether a copy shows its hidden sheets, rows, columns and contents, and the
// least row height (points) and column width (characters) it gives them.

namespace Ruvex::Excel {

struct PaintRevealSpec {
  bool Reveal = false;
  double MinRowHeightPoints = 0;
  double MinColumnWidthChars = 0;

  static const PaintRevealSpec& None();
  static const PaintRevealSpec& Tidy();

  friend bool operator==(const PaintRevealSpec&, const PaintRevealSpec&) = default;
};

}  // namespace Ruvex::Excel
