/*
 * Fills one report sheet with a header of times, paths and links, then lets TwoWayReportBody add
 * the differences below it. The header's length is taken from the rows present before the body is
 * built, and both the frozen pane and the filter range depend on it. The text helpers at the end
 * give cells and defined names the wording shown in reports.
 */
#include "Ruvex.Excel/Report/BookReportBuilder.h"

#include <algorithm>

#include "Ruvex.Core/Model/NameDisplayText.h"
#include "Ruvex.Excel/Formula/CellFormulaText.h"
#include "Ruvex.Excel/Painting/OutputNaming.h"
#include "Ruvex.Excel/Report/ProductNotice.h"
#include "Ruvex.Excel/Report/TwoWayReportBody.h"
#include "Ruvex.Localization/Loc.h"

namespace Ruvex::Excel::Report {

namespace {

using Localization::Loc;

// Callers such as BuildInto hold several of these references at once, so the cache must not move
// its entries when it grows.
const CellFormat& Parsed(const char* text) {
  // Header formats, parsed once per text for the life of the process.
  thread_local FormatCache cache;
  return cache(text);
}

}  // namespace

const std::shared_ptr<const std::vector<ReportColumn>>& BookReportBuilder::Columns() {
  // Built once and shared by pointer among the sheets; the last span runs to 16384, Excel's final
  // column.
  static const auto kColumns = std::make_shared<const std::vector<ReportColumn>>(std::vector<ReportColumn>{
      {1, 1, 2.58203125, false, {}},
      {2, 2, 6.08203125, false, {}},
      {3, 3, 9.08203125, false, {}},
      {4, 4, 52.58203125, false, {}},
      {5, 5, 9.08203125, false, {}},
      {6, 6, 52.58203125, false, {}},
      {7, 7, 2.58203125, false, {}},
      {8, 16384, 2.58203125, false, {}},
  });
  return kColumns;
}

ReportWorkbook BookReportBuilder::Build(const Core::Comparison::BookComparison& comparison, std::string_view srcA,
                                        std::string_view srcB, std::string_view workDir, LocalDateTime time) {
  ReportWorkbook wb;
  BuildInto({.Sheet = wb.Sheets()[0],
             .Comparison = comparison,
             .SrcA = srcA,
             .SrcB = srcB,
             .WorkDir = workDir,
             .Time = time});
  return wb;
}

void BookReportBuilder::BuildInto(const FillRequest& request) {
  // Here wb is the request's sheet, not a workbook, and as a reference it is filled in place. The
  // names bind by position, so they must follow the field order of FillRequest.
  const auto& [wb, comparison, srcA, srcB, workDir, time, backLocation, backText] = request;
  const std::string id = OutputNaming::IdOf(workDir);

  wb.Columns = Columns();
  wb.FitToPage = true;
  wb.Scale = 60;

  const CellFormat& label = Parsed("horizontal=right vertical=center");
  const CellFormat& bookLink = Parsed("underline color=theme10 vertical=center numFmt=@");
  // The back text counts only together with a location; alone it adds no row.
  if (backLocation) {
    wb.AddRow().LinkInternal(2, backText ? *backText : Loc::Get("Report.BackToIndex"), *backLocation,
                             Parsed("underline color=theme10 horizontal=left"));
  }
  // BookSheetSpool::HeaderTimeCell expects exactly one number in the frozen rows, so no other
  // header cell may be a number.
  wb.AddRow()
      .Text(2, Loc::Get("Report.Timestamp"), Parsed("bold horizontal=right vertical=center"))
      .DateTime(3, time, Parsed("bold horizontal=left vertical=center numFmt=yyyy/m/d\\ \\ h:mm"))
      .Link(6, ProductNotice::Text, ProductNotice::HomePage(), Parsed("bold horizontal=right vertical=center"));
  wb.AddRow(1)
      .Text(2, Loc::Get("Report.ComparisonId"), label)
      .Text(3, id, Parsed("horizontal=left vertical=center numFmt=@"));
  wb.AddRow(1)
      .Text(2, Loc::Get("Report.ResultFolder"), label)
      .PathLink(3, std::string(workDir), Parsed("underline color=theme10 vertical=center"));
  wb.AddRow(1).Text(2, Loc::Get("Report.BookA"), label).PathLink(3, std::string(srcA), bookLink);
  wb.AddRow(1).Text(2, Loc::Get("Report.BookB"), label).PathLink(3, std::string(srcB), bookLink);
  wb.AddRow();

  const auto frozen = static_cast<std::int32_t>(wb.Rows.size());
  wb.FrozenRows = frozen;
  TwoWayReportBody(wb).Build(comparison);
  // The filter starts on the last frozen row: 6 frozen rows and 40 rows in all give "B6:G40". The
  // maximum keeps the range from ending above its start.
  const auto last = std::max<std::int64_t>(static_cast<std::int64_t>(wb.Rows.size()), frozen);
  wb.AutoFilter = "B" + std::to_string(frozen) + ":G" + std::to_string(last);
}

std::string BookReportBuilder::DataString(const Core::Model::Cell& cell) {
  std::string text = CellFormulaText::Display(cell);
  if (cell.Link()) text += " " + Loc::Format("Report.Link", *cell.Link());
  if (cell.LinkTooltip()) text += " " + Loc::Format("Report.Hint", *cell.LinkTooltip());
  return text;
}

std::string BookReportBuilder::NameValue(const Core::Model::DefinedName& name) {
  return name.Unreadable() ? Loc::Get("Diff.Unreadable") : Core::Model::NameDisplayText::RefersTo(name);
}

std::optional<std::string> BookReportBuilder::StrikeFor(const Core::Model::Cell& cell) {
  // The ranges are worked out on the same text that DataString begins with, so the link and
  // tooltip appended there do not shift them.
  return CellFormulaText::StrikeRangesFor(cell, CellFormulaText::Display(cell));
}

}  // namespace Ruvex::Excel::Report
