#pragma once
// The fixed colour set of two-way marks (ARGB texts), passed to every painter.

#include <string>
#include <string_view>

namespace Ruvex::Excel {

struct PaintColors {
  std::string DiffCell;            // differing cells and changed objects
  std::string Redundant;           // one-side rows, columns, sheets, comments and objects
  std::string DiffSheetTab;        // tab of a sheet with differences
  std::string SameSheetTab;        // tab of a sheet without differences
  std::string Moved;               // moved rows and columns
  std::string ChangedChartSeries;  // changed chart series

  static const PaintColors& Default();
  // "#" and the six-digit RGB of a colour text.
  static std::string ToHtml(std::string_view argb);

  friend bool operator==(const PaintColors&, const PaintColors&) = default;
};

}  // namespace Ruvex::Excel
