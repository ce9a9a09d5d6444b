/*
 * Turns a sheet's rows and settings into the text of its worksheet part. Both WriteSheetXml
 * overloads and BuildSheetXml end in WriteSheetXmlWith, which fills one buffer, hands it on
 * whenever it is large enough and takes the style and number writers as parameters. Rows are never
 * copied: ForEachRow walks the rows in memory, then those of the spool, and callers number them by
 * counting. The rows are walked once for the cells and twice for the links. ForEachExternalTarget
 * repeats the order of the first link pass, because relationship ids are matched by position
 * alone.
 */
#include "Ruvex.Excel/Report/ReportSheet.h"

#include <algorithm>
#include <numeric>

#include "Ruvex.Core/Common/RunCancellation.h"
#include "Ruvex.Core/Model/A1.h"
#include "Ruvex.Core/Model/StrikeRanges.h"
#include "Ruvex.Core/Text/Utf8.h"
#include "Ruvex.Excel/Report/Markup.h"
#include "Ruvex.Excel/Report/NumberText.h"
#include "Ruvex.Excel/Report/ReportRowSpool.h"

namespace Ruvex::Excel::Report {

namespace {

using Core::Model::A1;

// One mebibyte. This is the size at which the buffer is handed on, not an upper limit: a row or
// link is finished first, so a chunk can be larger.
constexpr std::size_t kChunk = 1 << 20;
// Compared as text with the NumberText form of a column's width, and the same figure as
// defaultColWidth below; the two have to change together.
constexpr std::string_view kDefaultWidth = "2.58203125";

// Columns count from 0 and the letters come out last first, so they are collected and then
// reversed. Column 27 gives 'B' (27 % 26 = 1), then 27 / 26 - 1 = 0 gives 'A', then -1 ends the
// loop: "AB". The - 1 is there because the letters have no zero digit. A 32-bit column needs at
// most seven letters, so the array is large enough.
void AppendColumnLetters(std::string& out, std::int32_t column) {
  if (column < 0) A1::ColumnToLetters(column);  // throws the out-of-range error naming "column"
  char letters[8];
  int n = 0;
  for (long long rest = column; rest >= 0; rest = rest / 26 - 1) letters[n++] = static_cast<char>('A' + rest % 26);
  while (n > 0) out += letters[--n];
}

// Writes one rich text run in the report's font. `colour` is a finished color element, or empty
// for none, and goes in unescaped; only the text is escaped. An empty text writes no run.
void AppendRun(std::string& out, std::string_view text, bool struck, const std::string& colour) {
  if (text.empty()) return;
  out += "<r><rPr>";
  if (struck) out += "<strike/>";
  out += "<sz val=\"11\"/>";
  out += colour;
  out += "<rFont val=\"Yu Gothic\"/><family val=\"2\"/><scheme val=\"minor\"/></rPr><t xml:space=\"preserve\">";
  Markup::AppendCellText(out, text);
  out += "</t></r>";
}

// Splits the text into plain and struck runs. Strike ranges count UTF-16 units while the text is
// UTF-8, so each cut is converted to a byte offset first. With 10 units and the ranges 2-5 and
// 4-8, the runs are plain 0-2, struck 2-5, struck 5-8 and plain 8-10.
void AppendRuns(std::string& out, std::string_view text, const std::string& strikes, const CellFormat& format) {
  const std::string colour = format.Color() ? CellFormat::ColorXml(*format.Color(), "color") : std::string();
  const auto length = static_cast<long long>(Core::Text::Utf16Length(text));
  auto byteAt = [&](long long units) { return Core::Text::ByteOffsetOfUtf16(text, static_cast<std::size_t>(units)); };
  auto slice = [&](long long from, long long to) {
    const std::size_t a = byteAt(from);
    return std::string_view(text).substr(a, byteAt(to) - a);
  };
  // Units before p have been written already; it moves forward only.
  long long p = 0;
  for (const auto& [start, end] : Core::Model::StrikeRanges::Parse(strikes)) {
    // Ranges are clamped to the text, so one that reaches past the end strikes up to the last unit
    // and one that starts there strikes nothing.
    const long long a = std::min<long long>(std::max(start, 0), length);
    const long long b = std::min<long long>(end, length);
    if (p < a) AppendRun(out, slice(p, a), false, colour);
    // A range overlapping one already written strikes only what is left of it,
    // so no character is written twice.
    const long long from = std::max(a, p);
    if (from < b) AppendRun(out, slice(from, b), true, colour);
    p = std::max(p, b);
  }
  if (p < length) AppendRun(out, slice(p, length), false, colour);
}

}  // namespace

ReportRow& ReportSheet::AddRow(std::int32_t outlineLevel) {
  // A report of a large comparison is built over seconds: a cancelled run stops within a block of its rows.
  if (Rows.size() % 1024 == 0) Core::Common::RunCancellation::ThrowIfRequested();
  // The reference stays valid while more rows are added at the end, so a caller may go on filling
  // this row later.
  return Rows.emplace_back(outlineLevel);
}

std::size_t ReportSheet::RowCount() const { return Rows.size() + (Spool ? Spool->Count() : 0); }

// The order defined here is what row numbers and link ids rest on: each pass over the sheet counts
// along with it, so all of them must see the same rows in the same order.
void ReportSheet::ForEachRow(const std::function<void(const ReportRow&)>& visit) const {
  for (const ReportRow& row : Rows) visit(row);
  if (Spool) Spool->ForEach(visit);
}

// The n-th target visited belongs to the link written as rId n by AppendHyperlinks. Both must
// select cells by the same test and walk them unsorted, or links would open the wrong targets.
void ReportSheet::ForEachExternalTarget(const std::function<void(const std::string&)>& visit) const {
  ForEachRow([&](const ReportRow& row) {
    for (const ReportCell& cell : row.Cells())
      if (cell.ExternalTarget()) visit(*cell.ExternalTarget());
  });
}

namespace {

// Writes a cell; `style` appends its format's index and `number` its value.
template <class Style, class Number>
void AppendSheetCell(std::string& out, const ReportCell& cell, std::int32_t row, Style& style, Number& number) {
  out += "<c r=\"";
  AppendColumnLetters(out, cell.Column());
  AppendInteger(out, row);
  out += "\" s=\"";
  style(out, cell.Format());
  // A number wins over text. Strikes matter only when there is content, and a cell with neither
  // number nor content is still written, because it carries its format.
  if (cell.IsNumber()) {
    out += "\"><v>";
    number(out, cell);
    out += "</v></c>";
  } else if (cell.Content() && cell.Strikes()) {
    out += "\" t=\"inlineStr\"><is>";
    AppendRuns(out, *cell.Content(), *cell.Strikes(), cell.Format());
    out += "</is></c>";
  } else if (cell.Content()) {
    out += "\" t=\"inlineStr\"><is><t xml:space=\"preserve\">";
    Markup::AppendCellText(out, *cell.Content());
    out += "</t></is></c>";
  } else {
    out += "\"/>";
  }
}

// Asking for the index registers a format not seen before, so writing cells changes the registry
// and the order of writing decides the indexes.
struct SheetRegistryStyle {
  ReportStyleRegistry& registry;
  void operator()(std::string& out, const CellFormat& format) const { AppendInteger(out, registry.Index(format)); }
};

struct SheetPlainNumber {
  void operator()(std::string& out, const ReportCell& cell) const { AppendNumber(out, cell.Value()); }
};

}  // namespace

void ReportSheet::AppendCell(std::string& out, const ReportCell& cell, std::int32_t row,
                             ReportStyleRegistry& registry) {
  SheetRegistryStyle style{registry};
  SheetPlainNumber number;
  AppendSheetCell(out, cell, row, style, number);
}

// Holds the whole part in memory, unlike WriteSheetXml, and drops the number of external links.
std::string ReportSheet::BuildSheetXml(ReportStyleRegistry& registry, bool selected) const {
  std::string text;
  WriteSheetXml(registry, selected, [&](std::string_view chunk) { text += chunk; });
  return text;
}

namespace {

void AppendExternalHyperlink(std::string& out, std::string_view ref, std::size_t j) {
  out += "<hyperlink ref=\"";
  out += ref;
  out += "\" r:id=\"rId";
  AppendInteger(out, static_cast<long long>(j));
  out += "\"/>";
}

void AppendInternalHyperlink(std::string& out, std::string_view ref, std::string_view location,
                             const std::optional<std::string_view>& text) {
  out += "<hyperlink ref=\"";
  out += ref;
  out += "\" location=\"";
  Markup::AppendEscaped(out, location);
  out += '"';
  if (text) {
    out += " display=\"";
    Markup::AppendEscaped(out, *text);
    out += '"';
  }
  out += "/>";
}

}  // namespace

// Links to files and pages first (their relationship ids follow that order),
// then links within the workbook.
std::size_t ReportSheet::AppendHyperlinks(std::string& out, const std::function<void()>& flushIfFull) const {
  // Counts the links to files and pages; the count doubles as the number in their rId.
  std::size_t external = 0;
  bool open = false;
  std::string ref;
  // The first pass writes external links and the second internal ones. A cell that has both
  // targets gets a hyperlink element in each pass.
  for (const bool toFiles : {true, false}) {
    std::int32_t r = 0;
    ForEachRow([&](const ReportRow& row) {
      ++r;
      for (const ReportCell& cell : row.Cells()) {
        if (toFiles ? !cell.ExternalTarget() : !cell.InternalTarget()) continue;
        // The element is opened at the first link found, so a sheet without links gets no empty
        // hyperlinks element.
        if (!open) out += "<hyperlinks>";
        open = true;
        ref.clear();
        AppendColumnLetters(ref, cell.Column());
        AppendInteger(ref, r);
        if (toFiles)
          AppendExternalHyperlink(out, ref, ++external);
        else
          AppendInternalHyperlink(out, ref, *cell.InternalTarget(), cell.Content());
        flushIfFull();
      }
    });
  }
  if (open) out += "</hyperlinks>";
  return external;
}

std::size_t ReportSheet::WriteSheetXml(ReportStyleRegistry& registry, bool selected, const TextWriter& write) const {
  SheetRegistryStyle style{registry};
  SheetPlainNumber number;
  return WriteSheetXmlWith(style, number, selected, write);
}

std::size_t ReportSheet::WriteSheetXml(const CellWriters& writers, bool selected, const TextWriter& write) const {
  return WriteSheetXmlWith(writers.Style, writers.Number, selected, write);
}

// The order of the blocks below follows the worksheet schema, which fixes the sequence of child
// elements: views, format defaults, columns, rows, filter, merged ranges, links, page setup,
// ignored errors. Spreadsheet programs may reject a part whose elements are out of order, so a new
// element must go in at its place in that sequence.
template <class Style, class Number>
std::size_t ReportSheet::WriteSheetXmlWith(Style& style, Number& number, bool selected, const TextWriter& write) const {
  std::string out;
  // The extra quarter leaves room for the row or link that carries the buffer past kChunk;
  // clearing the buffer afterwards normally keeps its storage for the next chunk.
  out.reserve(kChunk + (kChunk >> 2));
  auto flushIfFull = [&] {
    if (out.size() >= kChunk) {
      write(out);
      out.clear();
    }
  };

  out +=
      "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>"
      "<worksheet xmlns=\"http://schemas.openxmlformats.org/spreadsheetml/2006/main\" "
      "xmlns:r=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships\">"
      "<sheetPr><outlinePr summaryBelow=\"0\" summaryRight=\"0\"/>";
  if (FitToPage) out += "<pageSetUpPr fitToPage=\"1\"/>";
  out += "</sheetPr>";

  out += selected ? "<sheetViews><sheetView tabSelected=\"1\" workbookViewId=\"0\">"
                  : "<sheetViews><sheetView workbookViewId=\"0\">";
  // Zero or negative counts freeze nothing. With 3 frozen rows, ySplit is 3 and the scrolling pane
  // starts at A4.
  if (FrozenRows && *FrozenRows > 0) {
    const std::int32_t n = *FrozenRows;
    out += "<pane ySplit=\"";
    AppendInteger(out, n);
    out += "\" topLeftCell=\"A";
    AppendInteger(out, static_cast<long long>(n) + 1);
    out += "\" activePane=\"bottomLeft\" state=\"frozen\"/><selection pane=\"bottomLeft\"/>";
  }
  out += "</sheetView></sheetViews>";

  // The deepest level has to be known before the first row is written, since sheetFormatPr
  // precedes the rows. The spool keeps its own maximum, which saves reading its file for this.
  std::int32_t maxLevel = Spool ? Spool->MaxOutlineLevel() : 0;
  for (const ReportRow& row : Rows) maxLevel = std::max(maxLevel, row.OutlineLevel);
  out += "<sheetFormatPr defaultColWidth=\"2.58203125\" defaultRowHeight=\"18\"";
  if (maxLevel > 0) {
    out += " outlineLevelRow=\"";
    AppendInteger(out, maxLevel);
    out += '"';
  }
  out += "/>";

  if (Columns && !Columns->empty()) {
    out += "<cols>";
    for (const ReportColumn& col : *Columns) {
      const std::string width = NumberText(col.Width);
      out += "<col min=\"";
      AppendInteger(out, col.Min);
      out += "\" max=\"";
      AppendInteger(out, col.Max);
      out += "\" width=\"" + width + "\" style=\"";
      // Column formats are registered here, ahead of the cells, and so take the lower indexes when
      // they are new.
      style(out, col.Format);
      out += '"';
      if (col.BestFit) out += " bestFit=\"1\"";
      if (width != kDefaultWidth) out += " customWidth=\"1\"";
      out += "/>";
    }
    out += "</cols>";
  }

  out += "<sheetData>";
  // Kept outside the row loop so that its storage is reused from row to row.
  std::vector<std::size_t> order;
  std::int32_t r = 0;
  ForEachRow([&](const ReportRow& row) {
    ++r;
    out += "<row r=\"";
    AppendInteger(out, r);
    out += '"';
    if (row.Height) {
      out += " ht=\"";
      AppendNumber(out, *row.Height);
      out += "\" customHeight=\"1\"";
    }
    if (row.OutlineLevel > 0) {
      out += " outlineLevel=\"";
      AppendInteger(out, row.OutlineLevel);
      out += '"';
    }
    out += '>';
    const auto& cells = row.Cells();
    // Cells must stand in column order within a row, but they may have been added in another.
    // Positions are sorted instead of the cells, which are const: columns 2, 0, 1 give the order
    // 1, 2, 0. The stable sort leaves cells of the same column as they were added, and is skipped
    // for rows already in order.
    const auto byColumn = [&](std::size_t x, std::size_t y) { return cells[x].Column() < cells[y].Column(); };
    order.resize(cells.size());
    std::iota(order.begin(), order.end(), std::size_t{0});
    if (!std::is_sorted(order.begin(), order.end(), byColumn)) std::stable_sort(order.begin(), order.end(), byColumn);
    for (const std::size_t i : order) AppendSheetCell(out, cells[i], r, style, number);
    out += "</row>";
    flushIfFull();
  });
  out += "</sheetData>";

  if (AutoFilter) {
    out += "<autoFilter ref=\"";
    Markup::AppendEscaped(out, *AutoFilter);
    out += "\"/>";
  }
  if (MergedCells && !MergedCells->empty()) {
    out += "<mergeCells count=\"";
    AppendInteger(out, static_cast<long long>(MergedCells->size()));
    out += "\">";
    for (const std::string& range : *MergedCells) {
      out += "<mergeCell ref=\"";
      Markup::AppendEscaped(out, range);
      out += "\"/>";
    }
    out += "</mergeCells>";
  }
  const std::size_t external = AppendHyperlinks(out, flushIfFull);
  if (FitToPage) {
    out +=
        "<pageMargins left=\"0.70866141732283472\" right=\"0.70866141732283472\" top=\"0.74803149606299213\" "
        "bottom=\"0.74803149606299213\" header=\"0.31496062992125984\" footer=\"0.31496062992125984\"/>"
        "<pageSetup paperSize=\"9\" scale=\"";
    AppendInteger(out, Scale);
    out += "\" fitToHeight=\"0\" orientation=\"portrait\"/>";
  }
  out +=
      "<ignoredErrors><ignoredError sqref=\"A1:XFD1048576\" numberStoredAsText=\"1\"/></ignoredErrors>"
      "</worksheet>";
  // Hands over what is left since the last flush; it always holds at least the closing tags.
  write(out);
  return external;
}

}  // namespace Ruvex::Excel::Report
