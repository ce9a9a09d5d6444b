#pragma once
// One sheet of a report workbook: its rows of typed cells and its sheet-level
// settings (columns, frozen top rows, auto filter, merged ranges, printing),
// and the worksheet part text written from them.
//
// Writing the text registers every column and cell format with the
// workbook's style registry (columns first, then cells row by row), which
// fixes the cell-format indexes; the styles part is written afterwards.

#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "Ruvex.Excel/Report/ReportColumn.h"
#include "Ruvex.Excel/Report/ReportRow.h"
#include "Ruvex.Excel/Report/ReportStyleRegistry.h"

namespace Ruvex::Excel::Report {

class ReportRowSpool;

class ReportSheet {
 public:
  // Receives the worksheet text chunk by chunk.
  using TextWriter = std::function<void(std::string_view)>;

  explicit ReportSheet(std::string name = "result") : Name(std::move(name)) {}

  // The tab name, sanitised when written.
  std::string Name;
  // Row n is element n - 1. A deque, so that a row stays in place while
  // further rows are added.
  std::deque<ReportRow> Rows;
  // Several sheets may share one list.
  std::shared_ptr<const std::vector<ReportColumn>> Columns;
  std::optional<std::int32_t> FrozenRows;
  std::optional<std::string> AutoFilter;  // "B6:G20"
  std::optional<std::vector<std::string>> MergedCells;
  // Fit to one page wide, A4 portrait, fixed margins, at Scale per cent.
  bool FitToPage = false;
  std::int32_t Scale = 0;

  // Rows that follow Rows, kept on disk (the index of a run over many files).
  std::shared_ptr<ReportRowSpool> Spool;

  // The new row's number is the new row count (rows of Spool not counted).
  ReportRow& AddRow(std::int32_t outlineLevel = 0);

  // Rows and then the rows of Spool.
  std::size_t RowCount() const;
  void ForEachRow(const std::function<void(const ReportRow&)>& visit) const;

  // The worksheet part; `selected` for the workbook's first sheet.
  std::string BuildSheetXml(ReportStyleRegistry& registry, bool selected) const;
  // The same text handed to `write` in chunks, so that a large sheet is never
  // held whole in memory; links are read from the rows while they are
  // written, never gathered in lists. Returns the number of links to files
  // and pages.
  std::size_t WriteSheetXml(ReportStyleRegistry& registry, bool selected, const TextWriter& write) const;
  // The same, with each cell format's index and each number written by the
  // given functions instead (a sheet written before the workbook's styles
  // are known).
  struct CellWriters {
    std::function<void(std::string&, const CellFormat&)> Style;
    std::function<void(std::string&, const ReportCell&)> Number;
  };
  std::size_t WriteSheetXml(const CellWriters& writers, bool selected, const TextWriter& write) const;
  // Each link to a file or page in row order and, within a row, in the order
  // the cells were added: the order of their relationship ids.
  void ForEachExternalTarget(const std::function<void(const std::string&)>& visit) const;

  static void AppendCell(std::string& out, const ReportCell& cell, std::int32_t row, ReportStyleRegistry& registry);

 private:
  template <class Style, class Number>
  std::size_t WriteSheetXmlWith(Style& style, Number& number, bool selected, const TextWriter& write) const;
  // The hyperlinks element, when there are links, calling `flushIfFull`
  // after each link; gives the number of links to files and pages.
  std::size_t AppendHyperlinks(std::string& out, const std::function<void()>& flushIfFull) const;
};

}  // namespace Ruvex::Excel::Report
