/*
 * Lays out the sheet of one three-way workbook comparison from top to bottom: heading rows,
 * legend, then the body written by ThreeWayReportBody. Build does this in a new workbook, while
 * BuildSheet fills a sheet the caller supplies. An optional back link adds a row, so the merged
 * conflict box, the frozen pane and the filter range are computed from the rows present at that
 * moment, and the order of the steps matters. Cell columns count from 0 (2 is C, 10 is K), whereas
 * column spans count from 1.
 */
#include "Ruvex.Excel/Report/ThreeWayBookReportBuilder.h"

#include <algorithm>

#include "Ruvex.Core/Common/ArgumentErrors.h"
#include "Ruvex.Core/Comparison/ThreeWay/ThreeWayMarks.h"
#include "Ruvex.Excel/Painting/OutputNaming.h"
#include "Ruvex.Excel/Report/FormatCache.h"
#include "Ruvex.Excel/Report/ProductNotice.h"
#include "Ruvex.Excel/Report/ThreeWayReportBody.h"
#include "Ruvex.Localization/Loc.h"

namespace Ruvex::Excel::Report {

namespace {

using Core::Comparison::ThreeWay::ThreeWayMissingReason;
using Localization::Loc;

// The cache is per thread, so a returned reference must not be used after its thread ends. Callers
// hold several of these references while asking for further formats, so the cache has to keep
// earlier entries in place as it grows.
const CellFormat& HeaderFormat(const std::string& text) {
  // Header and legend formats, parsed once per text for the life of the process.
  thread_local FormatCache cache;
  return cache(text);
}

constexpr const char* kBox = "fill=theme7~0.8";

// One row of the legend box from C to K; `edge` closes the box at its top or bottom.
void Frame(ReportSheet& sheet, const std::string& edge, const std::optional<std::string>& label,
           const std::optional<std::string>& text) {
  // The space is added together with the edge, so an empty edge leaves no gap in the spec. With
  // "top=dotted:auto" the label cell gets "fill=theme7~0.8 left=dotted:auto top=dotted:auto
  // vertical=center".
  const std::string e = edge.empty() ? std::string() : " " + edge;
  const std::string box = kBox;
  ReportRow& row = sheet.AddRow(1);
  row.Text(2, label,
           HeaderFormat(box + " left=dotted:auto" + e + (edge.empty() ? " horizontal=right" : "") + " vertical=center"))
      .Text(3, text, HeaderFormat(box + e + " vertical=center"));
  const CellFormat& middle = HeaderFormat(box + e + " vertical=center");
  const CellFormat& narrow = HeaderFormat(box + e + " horizontal=center vertical=center shrinkToFit=1");
  row.Blank(4, narrow).Blank(5, middle).Blank(6, middle).Blank(7, middle).Blank(8, middle).Blank(9, narrow);
  row.Blank(10, HeaderFormat("bold color=FF0000 " + box + " right=dotted:auto" + e +
                             " horizontal=center vertical=center shrinkToFit=1"));
}

// The text shown for a workbook that is not there.
std::string AbsentBookText(const std::optional<Core::Comparison::ThreeWay::ThreeWayMissing>& missing) {
  if (!missing) return Loc::Get("Text.None");
  switch (missing->Reason) {
    case ThreeWayMissingReason::FolderDeleted:
      return Loc::Get("Text.No.Folder");
    case ThreeWayMissingReason::BookUnreadable:
      return Loc::Get("Text.No.BookUnreadable");
    case ThreeWayMissingReason::FolderUnreadable:
      return Loc::Get("Text.No.FolderUnreadable");
    default:
      return Loc::Get("Text.None");
  }
}

}  // namespace

const std::shared_ptr<const std::vector<ReportColumn>>& ThreeWayBookReportBuilder::Columns() {
  // Built once and shared by the sheets; the const element type keeps one sheet from altering the
  // widths of another. Spans count from 1, so cell column 3 lies in {4, 4}. The last span runs to
  // 16384, the column limit of an xlsx worksheet.
  static const auto kColumns = std::make_shared<const std::vector<ReportColumn>>(std::vector<ReportColumn>{
      {1, 1, 2.58203125, false, {}},
      {2, 2, 6.08203125, false, {}},
      {3, 3, 9.08203125, false, {}},
      {4, 4, 33.58203125, false, {}},
      {5, 5, 8.75, false, {}},
      {6, 6, 9.08203125, false, {}},
      {7, 7, 41.58203125, false, {}},
      {8, 8, 9.08203125, false, {}},
      {9, 9, 33.58203125, false, {}},
      {10, 10, 8.75, false, {}},
      {11, 11, 8.08203125, false, {}},
      {12, 16384, 2.58203125, false, {}},
  });
  return kColumns;
}

ReportWorkbook ThreeWayBookReportBuilder::Build(
    const Core::Comparison::ThreeWay::ThreeWayBookComparison::Ptr& comparison, const OptText& srcO, const OptText& srcA,
    const OptText& srcB, std::string_view workDir, LocalDateTime time) {
  if (!comparison) throw Core::Common::ArgumentNullException("comparison");
  ReportWorkbook wb;
  // A new workbook already has its first sheet. Missing and the back link stay unset here, so an
  // absent source reads Text.None and the body is told that the sheet stands alone.
  BuildSheet(wb.Sheets()[0], *comparison,
             ThreeWayBookSheetSpec{.SourceO = srcO,
                                   .SourceA = srcA,
                                   .SourceB = srcB,
                                   .WorkDir = std::string(workDir),
                                   .Time = time,
                                   .BookMark = Core::Comparison::ThreeWay::ThreeWayMarks::Of(*comparison)});
  return wb;
}

void ThreeWayBookReportBuilder::BuildSheet(ReportSheet& sheet,
                                           const Core::Comparison::ThreeWay::ThreeWayBookComparison& comparison,
                                           const ThreeWayBookSheetSpec& spec) {
  // Comes first because this call rejects a WorkDir that is no result folder; further down, a
  // failure would leave the sheet half filled.
  const std::string id = OutputNaming::IdOf(spec.WorkDir);
  sheet.Columns = Columns();
  sheet.FitToPage = true;
  sheet.Scale = 60;

  const CellFormat& label = HeaderFormat("horizontal=right vertical=center");
  const CellFormat& link = HeaderFormat("underline color=theme10 vertical=center");
  const CellFormat& linkTail = HeaderFormat("underline color=theme10 horizontal=center vertical=center shrinkToFit=1");
  const CellFormat& tail = HeaderFormat("horizontal=center vertical=center shrinkToFit=1");
  if (spec.BackLocation) {
    sheet.AddRow().LinkInternal(2, spec.BackText ? *spec.BackText : Loc::Get("Report.BackToIndex"), *spec.BackLocation,
                                HeaderFormat("underline color=theme10 horizontal=left"));
  }
  sheet.AddRow()
      .Text(2, Loc::Get("Report.Timestamp"), HeaderFormat("bold horizontal=right vertical=center"))
      .DateTime(3, spec.Time, HeaderFormat("bold horizontal=left vertical=center numFmt=yyyy/m/d\\ \\ h:mm"))
      .Blank(4, HeaderFormat("bold horizontal=center vertical=center shrinkToFit=1 numFmt=yyyy/m/d\\ \\ h:mm"))
      .Link(10, ProductNotice::Text, ProductNotice::HomePage(), HeaderFormat("bold horizontal=right vertical=center"));
  sheet.AddRow(1)
      .Text(2, Loc::Get("Report.ComparisonId"), label)
      .Text(3, id, HeaderFormat("horizontal=left vertical=center numFmt=@"))
      .Blank(4, tail);
  sheet.AddRow(1).Text(2, Loc::Get("Report.ResultFolder"), label).PathLink(3, spec.WorkDir, link).Blank(4, linkTail);

  const bool conflict = spec.BookMark.IsConflict();
  const CellFormat& conflictBox =
      HeaderFormat("bold color=theme0 fill=FF0000 horizontal=center vertical=center shrinkToFit=1");
  const auto source = [&](const char* key, const OptText& path, int side) {
    ReportRow& row = sheet.AddRow(1);
    row.Text(2, Loc::Get(key), label);
    if (path) {
      row.PathLink(3, *path, link).Blank(4, linkTail);
    } else {
      row.Text(3, AbsentBookText(spec.Missing), CellFormat{}).Blank(4, tail);
    }
    // The box covers the rows of A and B: side 1 carries the text, side 2 a blank in the same
    // format for the other half of the merged cell.
    if (conflict && side == 1) {
      row.Text(10, Loc::Get("Report3.ConflictHeading") + (spec.BookMark.IsUncertain() ? "?" : ""), conflictBox);
    }
    if (conflict && side == 2) row.Blank(10, conflictBox);
  };
  source("Report.BookO", spec.SourceO, 0);
  source("Report.BookA", spec.SourceA, 1);
  source("Report.BookB", spec.SourceB, 2);
  // Must directly follow the source rows, as it takes the last two to be A and B. On a sheet that
  // started empty there are six rows, giving K5:K6, or seven with a back link, giving K6:K7.
  const auto rows = static_cast<std::int64_t>(sheet.Rows.size());
  sheet.MergedCells = std::vector<std::string>{"K" + std::to_string(rows - 1) + ":K" + std::to_string(rows)};

  AppendLegend(sheet);
  // The legend adds eleven rows, so the count is 17 here, or 18 with a back link. Taken after the
  // body, it would freeze the body too.
  const auto frozen = static_cast<std::int32_t>(sheet.Rows.size());
  sheet.FrozenRows = frozen;
  ThreeWayReportBody(sheet, spec.Missing, !spec.BackLocation).Build(comparison);
  // The filter starts on the last frozen row. With 17 frozen rows and 40 in total the range is
  // B17:K40; the larger count keeps it from running backwards when the body adds nothing.
  const auto last = std::max<std::int64_t>(static_cast<std::int64_t>(sheet.RowCount()), frozen);
  sheet.AutoFilter = "B" + std::to_string(frozen) + ":K" + std::to_string(last);
}

void ThreeWayBookReportBuilder::AppendLegend(ReportSheet& sheet) {
  sheet.AddRow(1).Height = 8;
  Frame(sheet, "top=dotted:auto", std::nullopt, std::nullopt);
  sheet.Rows.back().Height = 8;
  Frame(sheet, "", Loc::Format("Report3.LegendLabel", 0), Loc::Get("Report3.Legend.Ranges"));
  Frame(sheet, "", std::nullopt, Loc::Get("Report3.Legend.ConflictNote"));
  Frame(sheet, "", std::nullopt, std::nullopt);
  sheet.Rows.back().Height = 8;

  struct Swatch {
    const char* TextA;
    const char* FormatA;
    const char* TextB;
    const char* FormatB;
  };
  // Index 3 must stay the conflict row, because the loop writes the conflict heading in K for i ==
  // 3. The loop bound of 4 has to follow the table's length.
  static constexpr Swatch kSwatches[] = {
      {"Report3.Legend.AOnly", "fill=FFDCDC", "Report3.Legend.BNoChange", "color=A0A0A0"},
      {"Report3.Legend.ANoChange", "color=A0A0A0", "Report3.Legend.BOnly", "fill=DCE9FA"},
      {"Report3.Legend.Same", "fill=FFDCDC", "Report3.Legend.Same", "fill=DCE9FA"},
      {"Report3.Legend.Conflict", "color=FF0000 fill=FFDCDC", "Report3.Legend.Conflict", "color=FF0000 fill=DCE9FA"},
  };
  const std::string box = kBox;
  const CellFormat& middle = HeaderFormat(box + " vertical=center");
  for (int i = 0; i < 4; ++i) {
    const Swatch& s = kSwatches[i];
    const std::string fa = s.FormatA, fb = s.FormatB;
    // centerContinuous centres the text over the blank cell to its right, so a swatch spans two
    // columns without a merge. The inner borders are left out of both halves, which makes them one
    // box.
    const std::string left =
        " left=thin:auto top=thin:auto bottom=thin:auto horizontal=centerContinuous vertical=center";
    const std::string right =
        " right=thin:auto top=thin:auto bottom=thin:auto horizontal=centerContinuous vertical=center shrinkToFit=1";
    sheet.AddRow(1)
        .Text(2, Loc::Format("Report3.LegendLabel", i + 1),
              HeaderFormat(box + " left=dotted:auto horizontal=right vertical=center"))
        .Text(3, Loc::Get(s.TextA), HeaderFormat(fa + left))
        .Blank(4, HeaderFormat(fa + right))
        .Blank(5, middle)
        .Blank(6, middle)
        .Blank(7, middle)
        .Text(8, Loc::Get(s.TextB), HeaderFormat(fb + left))
        .Blank(9, HeaderFormat(fb + right))
        .Text(10, i == 3 ? OptText(Loc::Get("Report3.ConflictHeading")) : std::nullopt,
              HeaderFormat("bold color=FF0000 " + box +
                           " right=dotted:auto horizontal=center vertical=center shrinkToFit=1"));
  }
  Frame(sheet, "bottom=dotted:auto", std::nullopt, std::nullopt);
  sheet.Rows.back().Height = 8;
  // BuildSheet counts this row as the last frozen one and starts the filter on it; without it both
  // would fall on the box's bottom edge.
  sheet.AddRow();
}

}  // namespace Ruvex::Excel::Report
