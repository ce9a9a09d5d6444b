/*
 * Writes the body of a two-way book report: sheet pairs, defined names, macros, queries and
 * styles, in that order, with side A in columns 2 and 3 and side B in columns 4 and 5. Build opens
 * each unit with a numbered title row and then lets the block methods gather differences as paired
 * texts, sort them and pass them to ItemRow or GroupRows. Content that could not be read goes
 * through UnreadRows, which pairs it with what the other side holds. Rows are added to the one
 * sheet_ as the calls come, and counter_ runs on across all units, so the order of calls is the
 * order on the page.
 */
#include "Ruvex.Excel/Report/TwoWayReportBody.h"

#include <algorithm>

#include "Ruvex.Core/Comparison/Books/CodeComparator.h"
#include "Ruvex.Core/Comparison/Books/TwoWayMarks.h"
#include "Ruvex.Core/Comparison/Sheets/CellMatch.h"
#include "Ruvex.Core/Comparison/Sheets/LineRuns.h"
#include "Ruvex.Core/Model/A1.h"
#include "Ruvex.Core/Model/ChartDisplayText.h"
#include "Ruvex.Core/Model/LineRangeText.h"
#include "Ruvex.Core/Model/ObjectDisplayText.h"
#include "Ruvex.Core/Text/CaseFolding.h"
#include "Ruvex.Excel/Report/BookReportBuilder.h"
#include "Ruvex.Localization/Loc.h"

namespace Ruvex::Excel::Report {

namespace {

using namespace Ruvex::Core::Comparison;
using Ruvex::Core::Common::Side;
using Ruvex::Core::Model::A1;
using Ruvex::Localization::Loc;

constexpr const char* kUnitNumber = "horizontal=right vertical=center";
// The fills are joined in front of further format text and serve as part of the cache key in
// ItemRowFormats.
constexpr const char* kItemFill = "fill=theme9~0.8";
constexpr const char* kUnitFill = "fill=theme9~0.4";
constexpr const char* kChartFill = "fill=theme9~0.6";
constexpr const char* kNote = "color=FF0000 vertical=center numFmt=@";

std::string None() { return Loc::Get("Text.None"); }
std::string Unreadable() { return Loc::Get("Text.Unreadable"); }

// Stably sorted: items with an A key first, then by the A key (or the B key
// when there is none), ordinal ignoring case.
template <class T, class KeyA, class KeyB>
std::vector<const T*> Ordered(const std::vector<T>& items, KeyA keyA, KeyB keyB) {
  std::vector<const T*> out;
  out.reserve(items.size());
  // The result points into `items`, which must outlive it and must not grow in the meantime.
  for (const T& item : items) out.push_back(&item);
  std::stable_sort(out.begin(), out.end(), [&](const T* x, const T* y) {
    const std::string* ax = keyA(*x);
    const std::string* ay = keyA(*y);
    // Past this line both items have an A key or neither has, so an A key is not weighed against a
    // B key. A keys "b" and "C" with a B-only "a" come out as b, C, a.
    if ((ax == nullptr) != (ay == nullptr)) return ax != nullptr;
    const std::string* kx = ax ? ax : keyB(*x);
    const std::string* ky = ay ? ay : keyB(*y);
    return Core::Text::CompareOrdinalIgnoreCase(kx ? *kx : std::string(), ky ? *ky : std::string()) < 0;
  });
  return out;
}

// Names that differ only in case compare as equal and keep their order in the list.
template <class T, class Key>
std::vector<const T*> OrderedByName(const std::vector<T>& items, Key key) {
  std::vector<const T*> out;
  for (const T& item : items) out.push_back(&item);
  std::stable_sort(out.begin(), out.end(),
                   [&](const T* x, const T* y) { return Core::Text::CompareOrdinalIgnoreCase(key(*x), key(*y)) < 0; });
  return out;
}

// Plain functions of one int, so that they can be passed as labels both to LineRows and to
// LineRangeText::Gap.
std::string RowLabel(int row) { return A1::RowToLabel(row); }
std::string ColumnLabel(int column) { return A1::ColumnToLetters(column); }

// One entry of the cell list: a changed pair, or a pair with a value not saved.
struct CellEntry {
  // Both pointers lead into the comparison's own pairs, so an entry is good only as long as the
  // comparison lives.
  const Core::Model::Cell* A;
  const Core::Model::Cell* B;
  bool UnknownA;
  bool UnknownB;
  // Set for each entry taken from UnknownCells, whichever side lacks its value, so that SheetRows
  // lists it without comparing the data.
  bool Unknown;
};

}  // namespace

// Sets an empty row between units, so it must be called before the unit adds its own row. With the
// counter at 0 it returns 1 and adds nothing; at 1 it adds the spacer and returns 2.
std::int32_t TwoWayReportBody::NextNumber() {
  if (counter_ > 0) sheet_.AddRow();
  return ++counter_;
}

// Without a note, column 6 gets no cell at all, not even a formatted empty one.
void TwoWayReportBody::NoteCell(ReportRow& row, const OptText& note) {
  if (note) row.Text(6, *note, formats_(kNote));
}

void TwoWayReportBody::UnitRow(const OptText& nameA, const OptText& nameB, const OptText& note) {
  const std::int32_t n = NextNumber();
  ReportRow& row = sheet_.AddRow();
  NoteCell(row, note);
  row.Number(1, n, formats_(kUnitNumber))
      .Text(2, "【A】",
            formats_("bold color=theme0 fill=theme9~-0.5 horizontal=right vertical=center shrinkToFit=1 numFmt=@"))
      .Text(3, nameA ? *nameA : None(),
            formats_("bold color=theme0 fill=theme9~-0.5 vertical=center shrinkToFit=1 numFmt=@"))
      .Text(4, "【B】",
            formats_(
                "bold color=theme0 fill=theme9~-0.5 left=double:theme0 horizontal=right vertical=center shrinkToFit=1 "
                "numFmt=@"))
      .Text(5, nameB ? *nameB : None(),
            formats_("bold color=theme0 fill=theme9~-0.5 vertical=center shrinkToFit=1 numFmt=@"));
}

// The title stands in column 2 only. The empty cells in columns 3 to 5 carry centerContinuous as
// well, which makes Excel centre the title across all four without merging them. The frame is
// split the same way: the left edge belongs to the first cell and the right edge to the last.
void TwoWayReportBody::Banner(const std::string& title) {
  const std::int32_t n = NextNumber();
  const CellFormat& middle = formats_(
      "bold color=theme0 fill=theme9~-0.5 top=thin:auto bottom=thin:auto horizontal=centerContinuous vertical=center");
  sheet_.AddRow()
      .Number(1, n, formats_(kUnitNumber))
      .Text(2, title,
            formats_("bold color=theme0 fill=theme9~-0.5 left=thin:auto top=thin:auto bottom=thin:auto "
                     "horizontal=centerContinuous vertical=center numFmt=@"))
      .Blank(3, middle)
      .Blank(4, middle)
      .Blank(5, formats_("bold color=theme0 fill=theme9~-0.5 right=thin:auto top=thin:auto bottom=thin:auto "
                         "horizontal=centerContinuous vertical=center"));
}

// Laid out like Banner, but with neither number nor spacer row, since a block belongs to the unit
// above it. The argument is a localization key, not the text to show.
void TwoWayReportBody::BlockTitle(const char* key) {
  const CellFormat& middle =
      formats_("bold fill=theme9~0.4 top=thin:auto bottom=thin:auto horizontal=centerContinuous vertical=center");
  sheet_.AddRow()
      .Text(2, Loc::Get(key),
            formats_("bold fill=theme9~0.4 left=thin:auto top=thin:auto bottom=thin:auto horizontal=centerContinuous "
                     "vertical=center numFmt=@"))
      .Blank(3, middle)
      .Blank(4, middle)
      .Blank(5, formats_("bold fill=theme9~0.4 right=thin:auto top=thin:auto bottom=thin:auto "
                         "horizontal=centerContinuous vertical=center"));
}

// Text format is asked for only where there is text: "12" stays a string in Excel, while an absent
// or empty value leaves the cell's number format alone.
std::string TwoWayReportBody::ValueFormat(const OptText& value) { return value && !value->empty() ? " numFmt=@" : ""; }

// ItemRow runs once for each listed difference but uses few combinations of fill and flags, so the
// format texts are put together once per combination and then looked up.
const TwoWayReportBody::ItemFormats& TwoWayReportBody::ItemRowFormats(const std::string& fill, bool valuesFilled,
                                                                      bool plainLabels) {
  const auto key = std::make_tuple(fill, valuesFilled, plainLabels);
  if (const auto it = itemFormats_.find(key); it != itemFormats_.end()) return it->second;
  // The escaped space in the number format shows a blank after the text, which holds a
  // right-aligned label off the cell's edge without changing its value. Plain labels go without
  // it.
  const std::string label = plainLabels ? "numFmt=@" : "numFmt=@\\ ";
  const std::string valueFill = valuesFilled ? fill + " " : std::string();
  const std::string valueA = valueFill + "left=hair:auto bottom=thin:auto horizontal=left vertical=center wrapText=1";
  const std::string valueB = valueFill +
                             "left=hair:auto right=thin:auto top=thin:auto bottom=thin:auto horizontal=left "
                             "vertical=center wrapText=1";
  // Each side's value has two formats, which ItemRow picks with a bool as index: 0 for an empty
  // cell, 1 with text format for a filled one.
  ItemFormats formats{
      formats_(fill + " left=thin:auto top=thin:auto bottom=thin:auto horizontal=right vertical=center shrinkToFit=1 " +
               label),
      formats_(fill +
               " left=double:auto top=thin:auto bottom=thin:auto horizontal=right vertical=center shrinkToFit=1 " +
               label),
      {formats_(valueA), formats_(valueA + " numFmt=@")},
      {formats_(valueB), formats_(valueB + " numFmt=@")},
  };
  return itemFormats_.emplace(key, std::move(formats)).first->second;
}

// The item is taken by value because its empty texts are reset and the rest is moved into the row.
void TwoWayReportBody::ItemRow(Item item) {
  // These names bind by position, so they must follow the order of the fields in Item.
  auto& [a, b, fill, valuesFilled, strikesA, strikesB, plainLabels, note] = item;
  // An empty text counts as absent.
  const auto present = [](OptText& v) {
    if (v && v->empty()) v.reset();
    return v.has_value();
  };
  const ItemFormats& f = ItemRowFormats(fill, valuesFilled, plainLabels);
  // Called only for its effect of dropping an empty label; labels have one format whether filled
  // or not.
  present(a.Label);
  present(b.Label);
  // Both flags are settled before the values are moved away below, and they choose the value
  // formats.
  const bool hasA = present(a.Value);
  const bool hasB = present(b.Value);
  ReportRow& row = sheet_.AddRow(1);
  NoteCell(row, note);
  row.Text(2, std::move(a.Label), f.LabelA)
      .Text(3, std::move(a.Value), f.ValueA[hasA], std::move(strikesA))
      .Text(4, std::move(b.Label), f.LabelB)
      .Text(5, std::move(b.Value), f.ValueB[hasB], std::move(strikesB));
}

// Draws one frame around the whole group in the label columns: the first row has the top edge, the
// last the bottom edge, and a single row both. With `marks`, the first row also names the sides;
// the other label cells stay blank. An empty list adds no row, so n - 1 is not reached with n at
// 0.
void TwoWayReportBody::GroupRows(const std::vector<LinePair>& items, bool marks) {
  const std::size_t n = items.size();
  for (std::size_t i = 0; i < n; ++i) {
    std::string edges;
    if (i == 0) edges += " top=thin:auto";
    if (i == n - 1) edges += " bottom=thin:auto";
    const bool shown = marks && i == 0;
    const std::string label = shown ? "numFmt=@" : "numFmt=@\\ ";
    const CellFormat& left = formats_("fill=theme9~0.8 left=thin:auto right=hair:auto" + edges +
                                      " horizontal=right vertical=center shrinkToFit=1 " + label);
    const CellFormat& right = formats_("fill=theme9~0.8 left=double:auto right=hair:auto" + edges +
                                       " horizontal=right vertical=center shrinkToFit=1 " + label);
    const auto& [textA, textB] = items[i];
    ReportRow& row = sheet_.AddRow(1);
    if (shown) {
      row.Text(2, "【A】", left);
    } else {
      row.Blank(2, left);
    }
    row.Text(
        3, textA,
        formats_("left=hair:auto bottom=thin:auto horizontal=left vertical=center wrapText=1" + ValueFormat(textA)));
    if (shown) {
      row.Text(4, "【B】", right);
    } else {
      row.Blank(4, right);
    }
    row.Text(5, textB,
             formats_("left=hair:auto right=thin:auto top=thin:auto bottom=thin:auto horizontal=left vertical=center "
                      "wrapText=1" +
                      ValueFormat(textB)));
  }
}

// Both ends are included. Labels C and E give "C-E", and a run of a single line gives just its
// label.
std::string TwoWayReportBody::Range(int first, int last, const std::function<std::string(int)>& label) {
  return first == last ? label(first) : label(first) + "-" + label(last);
}

// Stands on the side that lacks a line, and the parentheses set this place between lines apart
// from the label of a real line.
std::string TwoWayReportBody::RowGap(int gap) { return "(" + Core::Model::LineRangeText::Gap(gap, RowLabel) + ")"; }

std::string TwoWayReportBody::ColumnGap(int gap) {
  return "(" + Core::Model::LineRangeText::Gap(gap, ColumnLabel) + ")";
}

std::vector<TwoWayReportBody::LinePair> TwoWayReportBody::LineRows(
    const Core::Common::RunList<Core::Matching::Correspondence>& pairs,
    const Core::Common::Pair<SharedRuns<int>>& redundant, const std::vector<LineMatchQuality>& moved,
    const std::function<std::string(int)>& label, const std::function<std::string(int)>& gap) {
  struct Keyed {
    // Wider than int, so that adding one and doubling cannot overflow for a large line index.
    long long key;
    LinePair texts;
  };
  std::vector<Keyed> rows;
  for (const ExtraRun& run : LineRuns::Extra(pairs, *redundant.A, *redundant.B)) {
    if (run.Side == Side::A) {
      rows.push_back({(run.First + 1LL) * 2, {Range(run.First, run.Last, label), gap(run.Gap)}});
    } else {
      rows.push_back({(run.Gap + 1LL) * 2 + 1, {gap(run.Gap), Range(run.First, run.Last, label)}});
    }
  }
  for (const MovedRun& run : LineRuns::Moved(moved)) {
    rows.push_back({(run.A0 + 1LL) * 2, {Range(run.A0, run.A1, label), Range(run.B0, run.B1, label)}});
  }
  // Runs with equal keys, such as several B runs at the same gap, must keep the order they were
  // found in.
  std::stable_sort(rows.begin(), rows.end(), [](const Keyed& x, const Keyed& y) { return x.key < y.key; });
  std::vector<LinePair> out;
  out.reserve(rows.size());
  for (auto& row : rows) out.push_back(std::move(row.texts));
  return out;
}

// An empty result means that both sides could be read, and SheetRows relies on this to leave a
// block out. With both unread there is one row. With one unread, each item of the other side gets
// a row against the unreadable text, so two items give two rows; no items still give one row, so
// that the failure shows.
std::vector<TwoWayReportBody::RowTexts> TwoWayReportBody::UnreadRows(bool unreadA, bool unreadB,
                                                                     const std::vector<SideText>& rowsA,
                                                                     const std::vector<SideText>& rowsB) {
  std::vector<RowTexts> out;
  if (!unreadA && !unreadB) return out;
  const SideText unreadable{std::nullopt, Unreadable()};
  if (unreadA && unreadB) {
    out.push_back({unreadable, unreadable});
    return out;
  }
  const auto& readable = unreadA ? rowsB : rowsA;
  for (const SideText& item : readable) {
    out.push_back(unreadA ? RowTexts{unreadable, item} : RowTexts{item, unreadable});
  }
  if (readable.empty()) {
    const SideText none{std::nullopt, None()};
    out.push_back(unreadA ? RowTexts{unreadable, none} : RowTexts{none, unreadable});
  }
  return out;
}

// Writes up to six blocks: rows, columns, cell values, comments, shapes and charts. Each title is
// added only once something is known to follow it, so a block without content leaves no trace.
void TwoWayReportBody::SheetRows(const SheetComparison& comparison) {
  const auto& sheetA = comparison.Sheets.A;
  const auto& sheetB = comparison.Sheets.B;

  const auto rows = LineRows(*comparison.RowPairs, comparison.RedundantRows, *comparison.MovedRows, RowLabel, RowGap);
  if (!rows.empty()) {
    BlockTitle("Report3.Block.Rows");
    GroupRows(rows, true);
  }
  const auto columns =
      LineRows(*comparison.ColumnPairs, comparison.RedundantColumns, *comparison.MovedColumns, ColumnLabel, ColumnGap);
  if (!columns.empty()) {
    BlockTitle("Report3.Block.Columns");
    GroupRows(columns, true);
  }

  std::vector<CellEntry> cells;
  cells.reserve(comparison.DiffCells.size() + comparison.UnknownCells.size());
  for (const CellPair& pair : *comparison.DiffCells) cells.push_back({&pair.A, &pair.B, false, false, false});
  for (const UnknownCellPair& pair : *comparison.UnknownCells) {
    cells.push_back({&pair.A, &pair.B, pair.UnknownA, pair.UnknownB, true});
  }
  // The list joins two sources, so it is put in order by the A cell, row first and then column, to
  // mix changed and unknown pairs.
  const auto byPosition = [](const CellEntry& x, const CellEntry& y) {
    return x.A->Row() != y.A->Row() ? x.A->Row() < y.A->Row() : x.A->Column() < y.A->Column();
  };
  // Usually in order already; sorting would only cost a buffer as large as the list.
  if (!std::is_sorted(cells.begin(), cells.end(), byPosition)) std::stable_sort(cells.begin(), cells.end(), byPosition);

  bool titled = false;
  for (const CellEntry& e : cells) {
    // A pair that differs only in its comment is left to the next loop. An unknown pair stays,
    // since a value that was not saved cannot be shown to be equal.
    if (!e.Unknown && CellMatch::DataEqualsExceptComment(*e.A, *e.B, comparison.ByFormula, true)) continue;
    // The title waits for the first row that passes the test above, as the list may hold nothing
    // but comment changes.
    if (!titled) BlockTitle("Report3.Block.Cells");
    titled = true;
    const auto value = [](const Core::Model::Cell& cell, bool unknown) {
      return unknown ? Loc::Get("Diff.NoResult") : BookReportBuilder::DataString(cell);
    };
    ItemRow({.A = {e.A->Address(), value(*e.A, e.UnknownA)},
             .B = {e.B->Address(), value(*e.B, e.UnknownB)},
             .Fill = kItemFill,
             .ValuesFilled = false,
             .StrikesA = e.UnknownA ? OptText{} : BookReportBuilder::StrikeFor(*e.A),
             .StrikesB = e.UnknownB ? OptText{} : BookReportBuilder::StrikeFor(*e.B),
             .PlainLabels = false,
             .Note = std::nullopt});
  }

  titled = false;
  // Goes through the whole list again, unknown pairs included, so one cell can appear both here
  // and among the values.
  for (const CellEntry& e : cells) {
    if (e.A->Comment() == e.B->Comment()) continue;
    if (!titled) BlockTitle("Report3.Block.Comments");
    titled = true;
    ItemRow({.A = {e.A->Address(), e.A->Comment() ? *e.A->Comment() : None()},
             .B = {e.B->Address(), e.B->Comment() ? *e.B->Comment() : None()},
             .Fill = kItemFill,
             .ValuesFilled = false,
             .StrikesA = std::nullopt,
             .StrikesB = std::nullopt,
             .PlainLabels = false,
             .Note = std::nullopt});
  }

  // Shapes.
  const auto shapeRows = [](const std::shared_ptr<const Core::Model::Sheet>& sheet) {
    std::vector<SideText> out;
    if (sheet && sheet->Objects()) {
      for (const auto& shape : *sheet->Objects()) {
        // Shapes without text are skipped. If a readable side has only such shapes, UnreadRows
        // sees an empty list and writes its single row with the "none" text.
        if (!shape.Text().empty()) out.push_back({shape.Address(), shape.Text()});
      }
    }
    return out;
  };
  // A missing sheet counts as readable and without shapes, so it causes no unread row by itself.
  const auto unreadShapes = UnreadRows(sheetA && sheetA->ObjectsUnreadable(), sheetB && sheetB->ObjectsUnreadable(),
                                       shapeRows(sheetA), shapeRows(sheetB));
  if (!comparison.ObjectDiffs.empty() || !unreadShapes.empty()) {
    BlockTitle("Report3.Block.Objects");
    for (const ObjectDiff& diff : *comparison.ObjectDiffs) {
      // Text and strikes come from one call and must stay together, as the strikes apply to
      // exactly that text. A missing shape shows the "none" text without an address.
      const auto side = [](const std::optional<Core::Model::SheetObject>& shape) -> std::pair<SideText, OptText> {
        if (!shape) return {{std::nullopt, None()}, std::nullopt};
        auto [text, strikes] = Core::Model::ObjectDisplayText::OfWithStrikes(*shape);
        return {{shape->Address(), std::move(text)}, std::move(strikes)};
      };
      const auto [a, strikesA] = side(diff.A);
      const auto [b, strikesB] = side(diff.B);
      ItemRow({.A = a,
               .B = b,
               .Fill = kItemFill,
               .ValuesFilled = false,
               .StrikesA = strikesA,
               .StrikesB = strikesB,
               .PlainLabels = false,
               .Note = std::nullopt});
    }
    for (const auto& [a, b] : unreadShapes)
      ItemRow({.A = a,
               .B = b,
               .Fill = kItemFill,
               .ValuesFilled = false,
               .StrikesA = std::nullopt,
               .StrikesB = std::nullopt,
               .PlainLabels = false,
               .Note = std::nullopt});
  }

  // Charts.
  const auto chartRows = [](const std::shared_ptr<const Core::Model::Sheet>& sheet) {
    std::vector<SideText> out;
    if (sheet && sheet->Charts()) {
      for (const auto& chart : *sheet->Charts()) {
        out.push_back({chart.Address(), Core::Model::ChartDisplayText::OfChart(chart)});
      }
    }
    return out;
  };
  const auto unreadCharts = UnreadRows(sheetA && sheetA->ChartsUnreadable(), sheetB && sheetB->ChartsUnreadable(),
                                       chartRows(sheetA), chartRows(sheetB));
  if (!comparison.ChartDiffs.empty() || !unreadCharts.empty()) {
    BlockTitle("Report3.Block.Charts");
    // Unread charts come ahead of the differences here, while for shapes they come after them.
    for (const auto& [a, b] : unreadCharts)
      ItemRow({.A = a,
               .B = b,
               .Fill = kChartFill,
               .ValuesFilled = true,
               .StrikesA = std::nullopt,
               .StrikesB = std::nullopt,
               .PlainLabels = false,
               .Note = std::nullopt});
    for (const ChartDiff& diff : *comparison.ChartDiffs) {
      const auto side = [](const std::optional<Core::Model::SheetChart>& chart) -> SideText {
        if (!chart) return {std::nullopt, None()};
        return {chart->Address(), Core::Model::ChartDisplayText::OfChart(*chart)};
      };
      ItemRow({.A = side(diff.A),
               .B = side(diff.B),
               .Fill = kChartFill,
               .ValuesFilled = true,
               .StrikesA = std::nullopt,
               .StrikesB = std::nullopt,
               .PlainLabels = false,
               .Note = std::nullopt});
      // Item details need a chart on both sides; an added or removed chart is covered by its
      // single row above.
      if (diff.Kind != ChartDiffKind::Changed || !diff.A || !diff.B) continue;
      std::vector<LinePair> items;
      for (const ChartItemDiff& item : *diff.Items) {
        const auto a = Core::Model::ChartDisplayText::OfItem(item, *diff.A, true);
        const auto b = Core::Model::ChartDisplayText::OfItem(item, *diff.B, false);
        items.emplace_back(a ? *a : None(), b ? *b : None());
      }
      // No side marks here, because the chart's own row just above already tells the sides apart.
      // Without items nothing is added.
      GroupRows(items, false);
    }
  }
}

// The units to show are picked before anything is written, so that a section whose units all lack
// a mark uses up neither a banner nor a number.
template <class Unit>
void TwoWayReportBody::CodeUnits(const SharedList<CodeUnitComparison<Unit>>& units, const std::string& banner) {
  const auto nameOf = [](const std::optional<Unit>& unit) -> const std::string* {
    // Ordered takes null as "no key", which is how units found only in B end up last.
    return unit ? &unit->Name() : nullptr;
  };
  std::vector<const CodeUnitComparison<Unit>*> kept;
  for (const auto* unit : Ordered(
           *units, [&](const CodeUnitComparison<Unit>& u) { return nameOf(u.A); },
           [&](const CodeUnitComparison<Unit>& u) { return nameOf(u.B); })) {
    if (TwoWayMarks::Of(*unit).Any()) kept.push_back(unit);
  }
  if (kept.empty()) return;
  Banner(banner);
  for (const auto* unit : kept) {
    ItemRow({.A = {"【A】", unit->A ? unit->A->Name() : None()},
             .B = {"【B】", unit->B ? unit->B->Name() : None()},
             .Fill = kUnitFill,
             .ValuesFilled = true,
             .StrikesA = std::nullopt,
             .StrikesB = std::nullopt,
             .PlainLabels = true,
             .Note = std::nullopt});
    // Code lines are listed only for a unit on both sides; a one-sided unit gets just its name
    // row.
    if (unit->A && unit->B && unit->LineComparison) CodeRows(*unit->LineComparison);
  }
}

void TwoWayReportBody::CodeRows(const SheetComparison& lines) {
  struct Keyed {
    long long key;
    SideText a;
    SideText b;
  };
  // Line indexes count from 0 and are shown from 1.
  const auto number = [](int line) { return std::to_string(line + 1LL); };
  const auto* sheetA = lines.Sheets.A.get();
  const auto* sheetB = lines.Sheets.B.get();
  std::vector<Keyed> rows;
  for (const ExtraRun& run : LineRuns::Extra(*lines.RowPairs, *lines.RedundantRows.A, *lines.RedundantRows.B)) {
    for (int i = run.First; i <= run.Last; ++i) {
      if (run.Side == Side::A) {
        rows.push_back(
            {(i + 1LL) * 2, {number(i), CodeComparator::LineText(*sheetA, i)}, {RowGap(run.Gap), std::nullopt}});
      } else {
        // All lines of a B run share this key, which depends on the gap alone, so only the stable
        // sort below keeps them in sequence.
        rows.push_back({(run.Gap + 1LL) * 2 + 1,
                        {RowGap(run.Gap), std::nullopt},
                        {number(i), CodeComparator::LineText(*sheetB, i)}});
      }
    }
  }
  for (const LineMatchQuality& pair : *lines.MovedRows) {
    rows.push_back({(pair.IndexA + 1LL) * 2,
                    {number(pair.IndexA), CodeComparator::LineText(*sheetA, pair.IndexA)},
                    {number(pair.IndexB), CodeComparator::LineText(*sheetB, pair.IndexB)}});
  }
  for (const CellPair& pair : *lines.DiffCells) {
    rows.push_back({(pair.A.Row() + 1LL) * 2,
                    {number(pair.A.Row()), std::string(pair.A.Content())},
                    {number(pair.B.Row()), std::string(pair.B.Content())}});
  }
  std::stable_sort(rows.begin(), rows.end(), [](const Keyed& x, const Keyed& y) { return x.key < y.key; });
  for (const Keyed& row : rows)
    ItemRow({.A = row.a,
             .B = row.b,
             .Fill = kItemFill,
             .ValuesFilled = false,
             .StrikesA = std::nullopt,
             .StrikesB = std::nullopt,
             .PlainLabels = false,
             .Note = std::nullopt});
}

// Unlike CodeUnits, this writes its banner whenever `items` is set. The same banner text can
// therefore appear twice in a report, each time with its own number.
template <class T>
void TwoWayReportBody::UnreadCodeUnits(const std::optional<UnreadItems<T>>& items, UnreadPart part,
                                       const std::string& banner) {
  if (!items) return;
  Banner(banner);
  const OptText note = items->Note(part).Text();
  const auto rowsOf = [](const typename UnreadItems<T>::List& list) {
    std::vector<SideText> out;
    if (!list) return out;
    for (const T* unit : OrderedByName(*list, [](const T& u) -> const std::string& { return u.Name(); })) {
      // No label is needed, because the rows below use only the value and put the side mark in the
      // label's place.
      out.push_back({std::nullopt, unit->Name()});
    }
    return out;
  };
  for (const auto& [a, b] : UnreadRows(items->UnreadA(), items->UnreadB(), rowsOf(items->A), rowsOf(items->B))) {
    ItemRow({.A = {"【A】", a.Value},
             .B = {"【B】", b.Value},
             .Fill = kUnitFill,
             .ValuesFilled = true,
             .StrikesA = std::nullopt,
             .StrikesB = std::nullopt,
             .PlainLabels = true,
             .Note = note});
  }
}

void TwoWayReportBody::Build(const BookComparison& book) {
  // Pairs with an A sheet first, B-only pairs last, each group in order.
  std::vector<const SheetPairComparison*> pairs;
  for (const auto& pair : *book.SheetPairs) {
    if (pair.NameA) pairs.push_back(&pair);
  }
  for (const auto& pair : *book.SheetPairs) {
    if (!pair.NameA) pairs.push_back(&pair);
  }
  for (const SheetPairComparison* pair : pairs) {
    const TwoWayMark mark = TwoWayMarks::Of(*pair, false);
    // A pair with equal content but a naming mark still gets its title row, so a renamed sheet is
    // not lost.
    if (mark.Content == TwoWayContent::Same && mark.Naming == TwoWayNaming::Same) continue;
    UnitRow(pair->NameA, pair->NameB,
            pair->Comparison ? UnreadNote::Join(pair->Comparison->UnreadNotes()) : std::nullopt);
    // Without a comparison the title row is all that is written for the pair.
    if (pair->Comparison) SheetRows(*pair->Comparison);
  }

  const auto nameSide = [](const std::optional<Core::Model::DefinedName>& name) -> SideText {
    if (!name) return {std::nullopt, None()};
    return {name->QualifiedName(), BookReportBuilder::NameValue(*name)};
  };
  if (book.NameDiffs && !book.NameDiffs->empty()) {
    Banner(Loc::Get("Report.NamesBanner"));
    // The qualified names are built once per item for the sort.
    std::vector<std::pair<std::pair<OptText, OptText>, const NameDiff*>> keyed;
    for (const NameDiff& diff : **book.NameDiffs) {
      keyed.push_back({{diff.A ? OptText(diff.A->QualifiedName()) : OptText{},
                        diff.B ? OptText(diff.B->QualifiedName()) : OptText{}},
                       &diff});
    }
    // Ordered wants pointers to the names, so the built texts live in `keyed`, which outlasts the
    // loop.
    for (const auto* item : Ordered(
             keyed, [](const auto& k) { return k.first.first ? &*k.first.first : nullptr; },
             [](const auto& k) { return k.first.second ? &*k.first.second : nullptr; })) {
      const NameDiff& diff = *item->second;
      ItemRow({.A = nameSide(diff.A),
               .B = nameSide(diff.B),
               .Fill = kItemFill,
               .ValuesFilled = false,
               .StrikesA = std::nullopt,
               .StrikesB = std::nullopt,
               .PlainLabels = false,
               .Note = std::nullopt});
    }
  }

  // Separate from the differences above, with a banner and number of its own even if both sections
  // appear.
  if (book.UnreadNames) {
    const auto& items = *book.UnreadNames;
    Banner(Loc::Get("Report.NamesBanner"));
    // One note covers the whole part and is repeated on each of its rows.
    const OptText note = items.Note(UnreadPart::Names).Text();
    const auto rowsOf = [&](const UnreadItems<Core::Model::DefinedName>::List& list) {
      std::vector<SideText> out;
      if (!list) return out;
      std::vector<std::pair<std::string, const Core::Model::DefinedName*>> named;
      for (const auto& name : *list) named.emplace_back(name.QualifiedName(), &name);
      std::stable_sort(named.begin(), named.end(), [](const auto& x, const auto& y) {
        return Core::Text::CompareOrdinalIgnoreCase(x.first, y.first) < 0;
      });
      for (const auto& [qualified, name] : named) out.push_back({qualified, BookReportBuilder::NameValue(*name)});
      return out;
    };
    for (const auto& [a, b] : UnreadRows(items.UnreadA(), items.UnreadB(), rowsOf(items.A), rowsOf(items.B))) {
      ItemRow({.A = a,
               .B = b,
               .Fill = kItemFill,
               .ValuesFilled = false,
               .StrikesA = std::nullopt,
               .StrikesB = std::nullopt,
               .PlainLabels = false,
               .Note = note});
    }
  }

  // Fetched once, because the compared and the unread units stand under the same title; the
  // compared ones come first.
  const std::string macros = Loc::Get("Report.MacrosBanner");
  if (book.Modules) CodeUnits(*book.Modules, macros);
  UnreadCodeUnits(book.UnreadModules, UnreadPart::Macros, macros);
  const std::string queries = Loc::Get("Report.QueriesBanner");
  if (book.Queries) CodeUnits(*book.Queries, queries);
  UnreadCodeUnits(book.UnreadQueries, UnreadPart::Queries, queries);

  if (book.UnreadStyles) {
    const UnreadStyles& styles = *book.UnreadStyles;
    // Being unread outweighs a known name: if Sides lists 'A', the A cell shows the unreadable
    // text even when NameA is set. Without Sides, both cells show their name or the "none" text.
    const auto text = [&](char side, const OptText& name) {
      const bool unread =
          styles.Sides && std::find(styles.Sides->begin(), styles.Sides->end(), side) != styles.Sides->end();
      return unread ? Unreadable() : name ? *name : None();
    };
    Banner(Loc::Get("Line.Styles"));
    ItemRow({.A = {"【A】", text('A', styles.NameA)},
             .B = {"【B】", text('B', styles.NameB)},
             .Fill = kUnitFill,
             .ValuesFilled = true,
             .StrikesA = std::nullopt,
             .StrikesB = std::nullopt,
             .PlainLabels = true,
             .Note = styles.Note().Text()});
  }
}

}  // namespace Ruvex::Excel::Report
