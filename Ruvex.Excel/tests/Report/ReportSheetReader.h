#pragma once
// Looks up what a report sheet holds, by 1-based row and column letters.

#include <optional>
#include <string>
#include <string_view>

#include "Ruvex.Core/Model/A1.h"
#include "Ruvex.Excel/Report/NumberText.h"
#include "Ruvex.Excel/Report/ReportSheet.h"

namespace Ruvex::Excel::Report::Testing {

inline const ReportCell* CellAt(const ReportSheet& sheet, int row, std::string_view column) {
  if (row < 1 || static_cast<std::size_t>(row) > sheet.Rows.size()) return nullptr;
  const int c = Core::Model::A1::ColumnFromLetters(column);
  for (const ReportCell& cell : sheet.Rows[static_cast<std::size_t>(row - 1)].Cells()) {
    if (cell.Column() == c) return &cell;
  }
  return nullptr;
}

// The text of a cell, "<blank>" for a cell without content, "<none>" without a cell.
inline std::string TextAt(const ReportSheet& sheet, int row, std::string_view column) {
  const ReportCell* cell = CellAt(sheet, row, column);
  if (!cell) return "<none>";
  if (cell->IsNumber()) return "#" + NumberText(cell->Value());
  return cell->Content() ? std::string(*cell->Content()) : "<blank>";
}

// "C: text | D: text | ..." of the cells of a row in column order.
inline std::string RowText(const ReportSheet& sheet, int row) {
  std::string out;
  for (int c = 0; c < 12; ++c) {
    const std::string letters = Core::Model::A1::ColumnToLetters(c);
    const std::string text = TextAt(sheet, row, letters);
    if (text == "<none>") continue;
    if (!out.empty()) out += " | ";
    out += letters + ": " + text;
  }
  return out;
}

}  // namespace Ruvex::Excel::Report::Testing
