#pragma once
// Revealing hidden content of a legacy copy (window, sheets, rows, columns,
// number formats that hide values) and resetting its sheet views (active
// sheet, scroll position, frozen panes, selection).

#include <optional>
#include <string>

#include "Ruvex.Excel/Painting/Planning/PaintRevealSpec.h"
#include "Ruvex.Excel/Painting/Planning/PaintViewSpec.h"
#include "Ruvex.Excel/Xls/Writing/XlsBook.h"

namespace Ruvex::Excel {

class XlsSheetViews {
 public:
  static void RevealHidden(Xls::XlsBook& book, const PaintRevealSpec& reveal);
  // The name of the sheet made active, or none when no sheet is visible.
  static std::optional<std::string> ApplyViews(Xls::XlsBook& book, const PaintViewSpec& view);
};

}  // namespace Ruvex::Excel
