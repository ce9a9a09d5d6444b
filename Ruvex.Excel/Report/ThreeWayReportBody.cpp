/*
 * Writes one book's three-way comparison into a report sheet, section by section. Build walks
 * sheets, names, modules, queries and styles in that order; each part works out a mark for its
 * change and turns it into an Item with sides A, O and B, which ItemRow writes. Columns are shared
 * by all of these rows: 1 for the number, 2 to 4 for A, 5 and 6 for O, 7 to 9 for B, 10 for a
 * conflict and 11 for a note. The section counter, the two format caches, the index maps and the
 * unreadable flag live on between calls, so the order of calls shapes the output.
 */
#include "Ruvex.Excel/Report/ThreeWayReportBody.h"

#include <algorithm>

#include "Ruvex.Core/Comparison/Books/CodeComparator.h"
#include "Ruvex.Core/Comparison/ThreeWay/ThreeWayChartParts.h"
#include "Ruvex.Core/Comparison/ThreeWay/ThreeWayLineRuns.h"
#include "Ruvex.Core/Comparison/ThreeWay/ThreeWayMarks.h"
#include "Ruvex.Core/Model/A1.h"
#include "Ruvex.Core/Model/ChartDisplayText.h"
#include "Ruvex.Core/Model/ObjectDisplayText.h"
#include "Ruvex.Core/Text/CaseFolding.h"
#include "Ruvex.Excel/Report/BookReportBuilder.h"
#include "Ruvex.Excel/Report/ThreeWayTreeReportBuilder.h"
#include "Ruvex.Excel/Report/TwoWayReportBody.h"
#include "Ruvex.Localization/Loc.h"

namespace Ruvex::Excel::Report {

namespace {

using namespace Core::Comparison::ThreeWay;
using Core::Comparison::UnreadNote;
using Core::Comparison::UnreadPart;
using Core::Model::A1;
using Localization::Loc;
using SideOf = Core::Common::Side;

// The unit fill is the same text that BlockTitle spells out for itself, so module, query and
// styles rows match the block titles inside a sheet section. Change both places together to keep
// that.
constexpr const char* kThreeWayChartFill = "fill=theme9~0.6";
constexpr const char* kThreeWayUnitFill = "fill=theme9~0.4";

std::string NoneText() { return Loc::Get("Text.None"); }
std::string UnreadableText() { return Loc::Get("Text.Unreadable"); }
// These wrappers give rows and columns one plain function type, which is what LineRow and Range
// take as their label argument.
std::string RowLabelOf(int row) { return A1::RowToLabel(row); }
std::string ColumnLabelOf(int column) { return A1::ColumnToLetters(column); }

// Unset sides give an empty string, so callers need no test of their own before they build a note.
std::string LettersOf(const Core::Comparison::SideLetters& sides) {
  return sides ? std::string(sides->begin(), sides->end()) : std::string();
}

// With no side list set the answer is false, which callers read as nothing unread on that side.
bool HasLetter(const Core::Comparison::SideLetters& sides, char letter) {
  return sides && std::find(sides->begin(), sides->end(), letter) != sides->end();
}

std::string NameText(const Core::Model::DefinedName& name) { return BookReportBuilder::NameValue(name); }

}  // namespace

// With numbered false the counter still runs and the blank rows between sections stay; NumberCell
// then writes an empty formatted cell in place of the number.
ThreeWayReportBody::ThreeWayReportBody(ReportSheet& sheet, Missing missing, bool numbered)
    : sheet_(sheet), missing_(std::move(missing)), numbered_(numbered) {}

// The question mark for an uncertain result is added to Changed alone; added, deleted and moved
// read the same either way. Any other operation gives an empty string.
std::string ThreeWayReportBody::Op(const MarkSide& side, bool uncertain) {
  switch (side.Op) {
    case MarkOp::Changed:
      return Loc::Get("Report3.Op.Changed") + (uncertain ? "?" : "");
    case MarkOp::Added:
      return Loc::Get("Report3.Op.Added");
    case MarkOp::Deleted:
      return Loc::Get("Report3.Op.Deleted");
    case MarkOp::Moved:
      return Loc::Get("Report3.Op.Moved");
    default:
      return {};
  }
}

// Added and Deleted are tested before Renamed, so a unit with both shows the stronger word. A unit
// whose contents alone changed gives an empty string here, and the rows below it tell what
// changed.
std::string ThreeWayReportBody::UnitOp(const MarkSide& side) {
  if (side.Op == MarkOp::Added) return Loc::Get("Report3.Op.Added");
  if (side.Op == MarkOp::Deleted) return Loc::Get("Report3.Op.Deleted");
  if (side.Renamed) return Loc::Get("Report3.Op.Renamed");
  return {};
}

// Equal ends give a single label, otherwise both are joined by a hyphen: labels 5 and 7 give 5-7,
// while 5 and 5 give 5.
std::string ThreeWayReportBody::Range(int first, int last, std::string (*label)(int)) {
  return first == last ? label(first) : label(first) + "-" + label(last);
}

// Words::None has no case of its own and falls to the default, so a changed side then gets an
// empty string in its words column. ChartRows uses this for a chart whose parts follow in rows of
// their own.
std::string ThreeWayReportBody::WordsFor(Words words, const MarkSide& side, bool uncertain) const {
  switch (words) {
    case Words::Op:
      return Op(side, uncertain);
    case Words::UnitOp:
      return UnitOp(side);
    case Words::UnitWords:
      return ThreeWayTreeReportBuilder::UnitWords(side, uncertain);
    default:
      return {};
  }
}

// The specific reason is given for the side recorded as missing and for no other; a different
// side, or a report with no missing side, gets the plain none text. The default case stands for a
// book that could not be read.
std::string ThreeWayReportBody::Gone(SideOf side) const {
  if (!missing_ || missing_->Side != side) return NoneText();
  switch (missing_->Reason) {
    case ThreeWayMissingReason::BookDeleted:
      return Loc::Get("Text.No.Book");
    case ThreeWayMissingReason::FolderDeleted:
      return Loc::Get("Text.No.Folder");
    case ThreeWayMissingReason::FolderUnreadable:
      return Loc::Get("Text.No.FolderUnreadable");
    default:
      return Loc::Get("Text.No.BookUnreadable");
  }
}

// The tests run from the strongest reason to the weakest: an unreadable unit, then a missing book
// or folder, then a word for the kind of unit. The flag is set by CodeUnits just while CodeRows
// runs, so calls made for sheets pass the first test.
std::string ThreeWayReportBody::UnitGone(SideOf side, UnitKind kind) const {
  if (unitUnreadable_) return UnreadableText();
  if (missing_ && missing_->Side == side) return Gone(side);
  if (kind == UnitKind::Module) return Loc::Get("Text.No.Module");
  if (kind == UnitKind::Query) return Loc::Get("Text.No.Query");
  return Loc::Get("Text.No.Sheet");
}

// Adds the blank row that parts a section from the one before it, and none ahead of the first. It
// must therefore be called before the section adds its own first row, and only once it is certain
// that the section will be written.
std::int32_t ThreeWayReportBody::NextNumber() {
  if (counter_ > 0) sheet_.AddRow();
  return ++counter_;
}

void ThreeWayReportBody::NumberCell(ReportRow& row, std::int32_t n) {
  if (numbered_) {
    row.Number(1, n, formats_("horizontal=right vertical=center"));
  } else {
    row.Blank(1, formats_("vertical=center"));
  }
}

void ThreeWayReportBody::NoteCell(ReportRow& row, const OptText& note) {
  if (note) row.Text(11, *note, formats_("color=FF0000 vertical=center numFmt=@"));
}

// One question mark covers doubt about A's change, B's change or how the two relate. Without a
// conflict column 10 is left untouched.
void ThreeWayReportBody::ConflictCell(ReportRow& row, const ThreeWayMark& mark) {
  if (!mark.IsConflict()) return;
  const bool uncertain = mark.AUncertain || mark.BUncertain || mark.RelationUncertain;
  row.Text(10, Loc::Get("Report3.ConflictHeading") + (uncertain ? "?" : ""),
           formats_("bold color=FF0000 horizontal=center vertical=center shrinkToFit=1"));
}

// Each sheet with a mark gets its own number, while names, modules, queries and styles take one
// number for the whole block. The sections after the sheets go through the same counter, so moving
// a call here renumbers the report.
void ThreeWayReportBody::Build(const ThreeWayBookComparison& comparison) {
  const std::optional<SideOf> missingSide = missing_ ? std::optional(missing_->Side) : std::nullopt;
  for (const ThreeWayUnitComparison& unit : comparison.Sheets) {
    const ThreeWayMark mark = ThreeWayMarks::Of(unit, missingSide);
    // This test has to come before NextNumber, or an unchanged sheet would use up a number and
    // leave a stray blank row.
    if (!mark.Any()) continue;
    const std::int32_t n = NextNumber();
    const OptText note = unit.Contents ? UnreadNote::Join(unit.Contents->UnreadNotes()) : std::nullopt;
    UnitRow(n, unit, mark, note);
    if (unit.Contents) SheetRows(*unit.Contents);
  }

  if (comparison.Names) {
    const auto& names = **comparison.Names;
    // The list is scanned before anything is written, because the banner takes a number. A list in
    // which no change has a mark then leaves no trace in the sheet.
    const bool any =
        std::any_of(names.begin(), names.end(), [](const ThreeWayNameChange& c) { return ThreeWayMarks::Of(c).Any(); });
    if (any) {
      Banner(NextNumber(), Loc::Get("Report.NamesBanner"));
      const auto qualified = [](const std::optional<Core::Model::DefinedName>& name) -> OptText {
        return name ? OptText(name->QualifiedName()) : std::nullopt;
      };
      using Key = std::function<OptText(const ThreeWayNameChange&)>;
      // The three keys give a change's qualified name in O, A and B, and each may be unset when
      // that side has no name. The whole list is walked here, so NameRow drops the unmarked
      // changes itself.
      for (const ThreeWayNameChange* change :
           Ordered(names, Key([&](const ThreeWayNameChange& c) { return qualified(c.O); }),
                   Key([&](const ThreeWayNameChange& c) { return qualified(c.A.Name); }),
                   Key([&](const ThreeWayNameChange& c) { return qualified(c.B.Name); }))) {
        NameRow(*change);
      }
    }
  }
  CodeUnits(comparison.Modules, Loc::Get("Report.MacrosBanner"), UnitKind::Module);
  CodeUnits(comparison.Queries, Loc::Get("Report.QueriesBanner"), UnitKind::Query);
  StylesBlock(comparison);
}

// A side without a name shows why: A and B go through Gone, which can name a missing book or
// folder, while O has just the none text. UnitOp supplies the words, so a sheet with changed
// contents alone has none in this row.
void ThreeWayReportBody::UnitRow(std::int32_t n, const ThreeWayUnitComparison& unit, const ThreeWayMark& mark,
                                 const OptText& note) {
  ReportRow& row = sheet_.AddRow();
  NumberCell(row, n);
  const CellFormat& name = formats_("bold color=theme0 fill=theme9~-0.5 vertical=center shrinkToFit=1");
  const CellFormat& sideLabel =
      formats_("bold color=theme0 fill=theme9~-0.5 left=double:theme0 horizontal=right vertical=center shrinkToFit=1");
  row.Text(2, "【A】", formats_("bold color=theme0 fill=theme9~-0.5 horizontal=right vertical=center shrinkToFit=1"))
      .Text(3, unit.NameA ? *unit.NameA : Gone(SideOf::A), name)
      .Text(4, UnitOp(mark.A),
            formats_("color=theme0 fill=theme9~-0.5 right=double:theme0 horizontal=center vertical=center "
                     "shrinkToFit=1"))
      .Text(5, "【O】", sideLabel)
      .Text(6, unit.NameO ? *unit.NameO : NoneText(),
            formats_("bold color=theme0 fill=theme9~-0.5 right=double:theme0 vertical=center shrinkToFit=1"))
      .Text(7, "【B】", sideLabel)
      .Text(8, unit.NameB ? *unit.NameB : Gone(SideOf::B), name)
      .Text(9, UnitOp(mark.B),
            formats_("color=theme0 fill=theme9~-0.5 horizontal=center vertical=center shrinkToFit=1"));
  ConflictCell(row, mark);
  NoteCell(row, note);
}

// The title stands in column 2, and columns 3 to 9 are blank cells with the same centerContinuous
// alignment, which makes Excel centre the title across them without merging. Text in one of those
// cells, or another alignment, would cut the span short.
void ThreeWayReportBody::Banner(std::int32_t n, const std::string& title) {
  ReportRow& row = sheet_.AddRow();
  NumberCell(row, n);
  const std::string base = "bold color=theme0 fill=theme9~-0.5";
  row.Text(2, title,
           formats_(base + " left=thin:auto top=thin:auto bottom=thin:auto horizontal=centerContinuous "
                           "vertical=center"));
  for (std::int32_t c = 3; c <= 9; ++c) {
    // Only the last column closes the box on the right; the left edge belongs to the title cell,
    // and top and bottom are repeated on each cell so that the border runs unbroken.
    row.Blank(c, formats_(base + (c == 9 ? " right=thin:auto" : "") +
                          " top=thin:auto bottom=thin:auto horizontal=centerContinuous vertical=center" +
                          (c == 4 || c == 9 ? " shrinkToFit=1" : "")));
  }
}

// Spans the columns as Banner does, but takes no number and adds no blank row. Callers write it
// only once they know that a row will follow.
void ThreeWayReportBody::BlockTitle(const char* key) {
  ReportRow& row = sheet_.AddRow();
  const std::string base = "bold fill=theme9~0.4";
  row.Text(2, Loc::Get(key),
           formats_(base + " left=thin:auto top=thin:auto bottom=thin:auto horizontal=centerContinuous "
                           "vertical=center"));
  for (std::int32_t c = 3; c <= 9; ++c) {
    row.Blank(c, formats_(base + (c == 9 ? " right=thin:auto" : "") +
                          " top=thin:auto bottom=thin:auto horizontal=centerContinuous vertical=center" +
                          (c == 4 || c == 9 ? " shrinkToFit=1" : "")));
  }
}

// Gives the eight cell formats of an item row, built once for each combination of inputs. Whatever
// influences a format below must also be part of the key, or a row would get the formats cached
// for a different one.
const ThreeWayReportBody::ItemFormats& ThreeWayReportBody::ItemRowFormats(const Item& item, bool red, bool aChanged,
                                                                          bool bChanged, bool aEmpty, bool bEmpty) {
  // A report of many differences uses a handful of these combinations.
  std::string key = item.Fill;
  // The separators keep the two fills apart, and an unset second fill is kept distinct from one
  // set to an empty string, since paint treats them differently. The flags follow as digits: a
  // readable module without edges, changed in A alone and with all three labels, ends in
  // 0010001000.
  key += '\x1f';
  key += item.SecondFill ? *item.SecondFill : "\x1e";
  for (const bool flag : {item.Grey, red, item.PlainLabels, item.Edges.has_value(), item.Edges && item.Edges->first,
                          item.Edges && item.Edges->second, aChanged, bChanged, aEmpty, bEmpty}) {
    key += flag ? '1' : '0';
  }
  if (const auto it = itemFormats_.find(key); it != itemFormats_.end()) return it->second;

  const std::string redColour = red ? "color=FF0000 " : "";
  const std::string grey = item.Grey ? "color=A0A0A0 " : "";
  // The number format is the text sign followed by an escaped space, so Excel shows a space
  // between a right-aligned label and its cell border. The space at the end of this string belongs
  // to the format and must not be trimmed.
  const std::string labelSuffix = item.PlainLabels ? "" : " numFmt=@\\ ";
  // Builds the start of a format for a side's text and words cells. A second fill wins over the
  // side's own colour; without one, only a changed side is filled. Trailing spaces are cut and one
  // is put back, so the next part can be joined directly: a changed A side in red gives
  // "color=FF0000 fill=FFDCDC " and an unchanged grey one "color=A0A0A0 ".
  const auto paint = [&](bool changed, const char* sideFill) {
    std::string text = (changed ? redColour : grey) + (item.SecondFill ? *item.SecondFill : changed ? sideFill : "");
    while (!text.empty() && text.back() == ' ') text.pop_back();
    return text.empty() ? text : text + " ";
  };
  const auto label = [&](const char* edgeBase, bool changed, bool empty) {
    // Rows with edges are stacked as one box: the first row draws the top line, the last draws the
    // bottom line, and those between draw neither in the label columns.
    if (item.Edges) {
      return item.Fill + " " + edgeBase + " right=hair:auto" + (item.Edges->first ? " top=thin:auto" : "") +
             (item.Edges->second ? " bottom=thin:auto" : "") + " horizontal=right vertical=center shrinkToFit=1" +
             labelSuffix;
    }
    // A side with neither label nor text loses its fill here, and a changed side is not greyed.
    // O's label is requested as changed and not empty, so it keeps its fill and is never grey.
    return (changed ? std::string() : grey) + (empty ? std::string() : item.Fill + " ") + edgeBase +
           " top=thin:auto bottom=thin:auto horizontal=right vertical=center shrinkToFit=1" + labelSuffix;
  };
  const std::string paintA = paint(aChanged, "fill=FFDCDC"), paintB = paint(bChanged, "fill=DCE9FA");
  const std::string borderA = aEmpty ? " top=thin:auto bottom=thin:auto" : " bottom=thin:auto";
  const std::string borderB = bChanged || bEmpty ? " top=thin:auto bottom=thin:auto" : " bottom=thin:auto";
  // Filled by position in the order of columns 2 to 9. The pointers are kept in the map for later
  // rows, so they hold only as long as formats_ leaves its entries where they are.
  ItemFormats f{
      &formats_(label("left=thin:auto", aChanged, aEmpty)),
      &formats_(paintA + "left=hair:auto" + borderA + " horizontal=left vertical=center wrapText=1"),
      &formats_(paintA + "right=double:auto" + borderA + " horizontal=center vertical=center shrinkToFit=1"),
      &formats_(label("left=double:auto", true, false)),
      &formats_((item.SecondFill ? *item.SecondFill + " " : std::string()) +
                "left=hair:auto right=double:auto top=thin:auto bottom=thin:auto horizontal=left vertical=center "
                "wrapText=1"),
      &formats_(label("left=double:auto", bChanged, bEmpty)),
      &formats_(paintB + "left=hair:auto" + borderB + " horizontal=left vertical=center wrapText=1"),
      &formats_(paintB + "right=thin:auto top=thin:auto bottom=thin:auto horizontal=center vertical=center "
                         "shrinkToFit=1"),
  };
  return itemFormats_.emplace(std::move(key), f).first->second;
}

// Writes a row for any kind of change; the callers differ only in the Item they pass. Red needs
// both the item's wish for it and a real conflict. An unchanged side gets no words.
void ThreeWayReportBody::ItemRow(const Item& item) {
  const ThreeWayMark& mark = item.Mark;
  const bool aChanged = mark.A.Any(), bChanged = mark.B.Any();
  const bool aEmpty = !item.A.Label && !item.A.Text, bEmpty = !item.B.Label && !item.B.Text;
  const ItemFormats& f = ItemRowFormats(item, item.Red && mark.IsConflict(), aChanged, bChanged, aEmpty, bEmpty);
  // In a row with edges the label cells carry the box alone, so label text is dropped for all
  // three sides.
  const auto labelText = [&](const OptText& text) { return item.Edges ? std::nullopt : text; };

  ReportRow& row = sheet_.AddRow(1);
  // Eight cells for the sides in columns 2 to 9, plus the conflict and note cells, which may or
  // may not follow.
  row.ReserveCells(10);
  row.Text(2, labelText(item.A.Label), *f.LabelA)
      .Text(3, item.A.Text, *f.TextA, item.A.Strikes)
      .Text(4, aChanged ? OptText(WordsFor(item.Ops, mark.A, mark.AUncertain)) : std::nullopt, *f.WordsA)
      .Text(5, labelText(item.O.Label), *f.LabelO)
      .Text(6, item.O.Text, *f.TextO, item.O.Strikes)
      .Text(7, labelText(item.B.Label), *f.LabelB)
      .Text(8, item.B.Text, *f.TextB, item.B.Strikes)
      .Text(9, bChanged ? OptText(WordsFor(item.Ops, mark.B, mark.BUncertain)) : std::nullopt, *f.WordsB);
  ConflictCell(row, mark);
  NoteCell(row, item.Note);
}

// Blocks come in a fixed order: rows, columns, cell contents, comments, objects, charts. The cell
// list is walked twice, so a cell whose content and comment both changed appears in two blocks.
void ThreeWayReportBody::SheetRows(const ThreeWaySheetComparison& contents) {
  const auto lineBlock = [&](const auto& lines, const char* title, std::string (*label)(int), std::string (*gap)(int)) {
    const auto runs = ThreeWayLineRuns::Of(*lines);
    if (runs.empty()) return;
    BlockTitle(title);
    // The side tags are asked for on the first run only, so they stand once at the top of the
    // block.
    for (std::size_t i = 0; i < runs.size(); ++i) LineRow(runs[i].first, runs[i].second, label, gap, i == 0);
  };
  lineBlock(contents.Rows, "Report3.Block.Rows", RowLabelOf, TwoWayReportBody::RowGap);
  lineBlock(contents.Columns, "Report3.Block.Columns", ColumnLabelOf, TwoWayReportBody::ColumnGap);

  const bool byFormula = contents.OA && contents.OA->ByFormula;
  bool titled = false;
  for (const ThreeWayCellChange& change : contents.Cells) {
    const ThreeWayMark mark = ThreeWayMarks::OfContent(change, byFormula);
    if (!mark.Any()) continue;
    // The title waits for the first cell with a content mark. A list that holds nothing but
    // comment changes thus gets no empty cells block.
    if (!titled) BlockTitle("Report3.Block.Cells");
    titled = true;
    CellRow(change, mark, contents, BookReportBuilder::DataString, BookReportBuilder::StrikeFor, true);
  }
  titled = false;
  // A cell without a comment says so in words, while a comment that exists but is empty leaves the
  // text unset. The two cases stay apart in the report.
  const auto comment = [](const Core::Model::Cell& cell) -> OptText {
    if (!cell.Comment()) return NoneText();
    if (cell.Comment()->empty()) return std::nullopt;
    return *cell.Comment();
  };
  const auto noStrike = [](const Core::Model::Cell&) -> OptText { return std::nullopt; };
  for (const ThreeWayCellChange& change : contents.Cells) {
    const ThreeWayMark mark = ThreeWayMarks::OfComment(change);
    if (!mark.Any()) continue;
    if (!titled) BlockTitle("Report3.Block.Comments");
    titled = true;
    CellRow(change, mark, contents, comment, noStrike, false);
  }
  // Objects and charts are not filtered by their marks: an entry in the list is enough to get a
  // row, so the title needs no more than a list that is not empty.
  if (!contents.Objects->empty()) {
    BlockTitle("Report3.Block.Objects");
    for (const ThreeWayObjectChange& change : contents.Objects) ObjectRow(change);
  }
  if (!contents.Charts->empty()) {
    BlockTitle("Report3.Block.Charts");
    for (const ThreeWayChartChange& change : contents.Charts) ChartRows(change);
  }
}

// One row stands for a whole run of lines. Mark, states and gap come from the first line, and the
// last one supplies just the end of the range, so the run must consist of lines that changed in
// the same way.
void ThreeWayReportBody::LineRow(const ThreeWayLineChange& first, const ThreeWayLineChange& last,
                                 std::string (*label)(int), std::string (*gap)(int), bool firstRun) {
  const ThreeWayMark mark = ThreeWayMarks::Of(first);
  const std::string red = mark.IsConflict() ? "color=FF0000 " : "";
  const std::string styleA = mark.A.Any() ? red + "fill=FFDCDC" : "color=A0A0A0";
  const std::string styleB = mark.B.Any() ? red + "fill=DCE9FA" : "color=A0A0A0";
  // A side whose sheet is gone stays blank, and a gap is described by its own text rather than as
  // a range. Otherwise the places of the first and last line are joined, as in 5-7, or shown as
  // one label when they are equal.
  const auto place = [&](const ThreeWayLineSide& side, const ThreeWayLineSide& end) -> OptText {
    if (side.State == LineState::ContainerDeleted) return std::nullopt;
    if (side.Place.IsGap) return gap(side.Place.Index);
    return Range(side.Place.Index, end.Place.Index, label);
  };
  const auto tag = [&](const char* text) { return firstRun ? OptText(text) : std::nullopt; };
  const CellFormat& sideLabel =
      formats_("fill=theme9~0.8 left=double:auto horizontal=right vertical=center shrinkToFit=1");
  ReportRow& row = sheet_.AddRow(1);
  row.Text(2, tag("【A】"), formats_("fill=theme9~0.8 left=thin:auto horizontal=right vertical=center shrinkToFit=1"))
      .Text(3, place(first.A, last.A),
            formats_(styleA + " left=hair:auto bottom=thin:auto horizontal=left vertical=center wrapText=1"))
      .Text(4, mark.A.Any() ? OptText(Op(mark.A, mark.AUncertain)) : std::nullopt,
            formats_(styleA + " right=double:auto bottom=thin:auto horizontal=center vertical=center shrinkToFit=1"))
      .Text(5, tag("【O】"), sideLabel)
      .Text(6, place(first.O, last.O),
            formats_("left=hair:auto right=double:auto bottom=thin:auto horizontal=left vertical=center wrapText=1"))
      .Text(7, tag("【B】"), sideLabel)
      .Text(8, place(first.B, last.B),
            formats_(styleB + " left=hair:auto bottom=thin:auto horizontal=left vertical=center wrapText=1"))
      .Text(9, mark.B.Any() ? OptText(Op(mark.B, mark.BUncertain)) : std::nullopt,
            formats_(styleB + " right=thin:auto bottom=thin:auto horizontal=center vertical=center shrinkToFit=1"));
  ConflictCell(row, mark);
}

// Serves both the contents and the comments block: value and strike say what to read from a cell,
// and content tells which block it is. The missing-result text is used for contents only, as a
// comment can be shown even when the cell's result is unknown.
template <class Value, class Strike>
void ThreeWayReportBody::CellRow(const ThreeWayCellChange& change, const ThreeWayMark& mark,
                                 const ThreeWaySheetComparison& contents, const Value& value, const Strike& strike,
                                 bool content) {
  const bool noResult = content && change.UnknownO;
  Side o{change.O.Address(), noResult ? OptText(Loc::Get("Diff.NoResult")) : OptText(value(change.O)),
         noResult ? std::nullopt : strike(change.O)};
  const auto side = [&](const ThreeWayCellSide& s, const Core::Comparison::SheetComparison::Ptr& two) -> Side {
    switch (s.State) {
      case CellState::RowDeleted:
        return {std::nullopt, Loc::Get("Text.No.Row"), std::nullopt};
      case CellState::ColumnDeleted:
        return {std::nullopt, Loc::Get("Text.No.Column"), std::nullopt};
      case CellState::ContainerDeleted:
        // An entirely unset side is what ItemRow takes as empty, and its label cell is then drawn
        // without fill.
        return {};
      case CellState::Unknown: {
        // The side may hold no cell of its own in this state; O's cell then lends the address and,
        // in the comments block, the text.
        const Core::Model::Cell& cell = s.Cell ? *s.Cell : change.O;
        return {cell.Address(), content ? OptText(Loc::Get("Diff.NoResult")) : OptText(value(cell)), std::nullopt};
      }
      default:
        if (s.Cell) return {s.Cell->Address(), value(*s.Cell), strike(*s.Cell)};
        // With no cell of its own the side shows O's value, but at the place it has there: if two
        // rows were added above it, O's C10 is shown as C12. Without a two-way comparison O's
        // address is used as it is.
        return {two ? MappedAddress(*two, change.O.Row(), change.O.Column()) : change.O.Address(), value(change.O),
                strike(change.O)};
    }
  };
  ItemRow(Item{.Mark = mark, .A = side(change.A, contents.OA), .O = std::move(o), .B = side(change.B, contents.OB)});
}

// Writes one row for an object, with its address as the label and its display text with strikes
// beside it. A side where the object is deleted or absent shows the none text and no label.
void ThreeWayReportBody::ObjectRow(const ThreeWayObjectChange& change) {
  const ThreeWayMark mark = ThreeWayMarks::Of(change);
  const auto shown = [](const Core::Model::SheetObject& object) -> Side {
    auto [text, strikes] = Core::Model::ObjectDisplayText::OfWithStrikes(object);
    return {object.Address(), std::move(text), std::move(strikes)};
  };
  const auto side = [&](const ThreeWayObjectSide& s, SideOf which) -> Side {
    switch (s.State) {
      case ItemState::ContainerDeleted:
        return {std::nullopt, UnitGone(which, UnitKind::Sheet), std::nullopt};
      case ItemState::Unreadable:
        return {std::nullopt, UnreadableText(), std::nullopt};
      case ItemState::Deleted:
      case ItemState::Absent:
        return {std::nullopt, NoneText(), std::nullopt};
      default:
        // The side's own object comes first, then Kept, then O's, and the none text is left for
        // when all three are unset.
        if (s.Object) return shown(*s.Object);
        if (s.Kept) return shown(*s.Kept);
        if (change.O) return shown(*change.O);
        return {std::nullopt, NoneText(), std::nullopt};
    }
  };
  Side o = change.OUnreadable ? Side{std::nullopt, UnreadableText(), std::nullopt}
           : change.O         ? shown(*change.O)
                              : Side{std::nullopt, NoneText(), std::nullopt};
  ItemRow(Item{.Mark = mark, .A = side(change.A, SideOf::A), .O = std::move(o), .B = side(change.B, SideOf::B)});
}

// Writes a head row for the chart, then one row for each part that changed. Parts are broken down
// only when O has the chart, nothing is unread and both sides still have their sheet; otherwise
// the head row stands alone. The loop below relies on this when it dereferences change.O.
void ThreeWayReportBody::ChartRows(const ThreeWayChartChange& change) {
  using Core::Model::ChartDisplayText;
  const ThreeWayMark mark = ThreeWayMarks::Of(change);
  std::vector<ThreeWayChartPart> parts;
  if (change.O && !change.HasUnread() && change.A.State != ItemState::ContainerDeleted &&
      change.B.State != ItemState::ContainerDeleted) {
    parts = ThreeWayChartParts::Of(change);
  }
  const auto shown = [](const Core::Model::SheetChart& chart) -> Side {
    return {chart.Address(), ChartDisplayText::OfChart(chart), std::nullopt};
  };
  // Gives a pointer into the change itself, so it is valid only while the change lives. It is null
  // when the side has no chart and O has none either.
  const auto chartOf = [&](const ThreeWayChartSide& s) -> const Core::Model::SheetChart* {
    if (s.Chart) return &*s.Chart;
    if (s.Kept) return &*s.Kept;
    return change.O ? &*change.O : nullptr;
  };
  const auto head = [&](const ThreeWayChartSide& s, SideOf which) -> Side {
    switch (s.State) {
      case ItemState::ContainerDeleted:
        return {std::nullopt, UnitGone(which, UnitKind::Sheet), std::nullopt};
      case ItemState::Unreadable:
        return {std::nullopt, UnreadableText(), std::nullopt};
      case ItemState::Deleted:
      case ItemState::Absent:
        return {std::nullopt, NoneText(), std::nullopt};
      default: {
        const Core::Model::SheetChart* chart = chartOf(s);
        return chart ? shown(*chart) : Side{std::nullopt, NoneText(), std::nullopt};
      }
    }
  };
  Side o = change.OUnreadable ? Side{std::nullopt, UnreadableText(), std::nullopt}
           : change.O         ? shown(*change.O)
                              : Side{std::nullopt, NoneText(), std::nullopt};
  // When parts follow, their rows carry the words for what changed and the head row's are left
  // empty. Without parts the head row is the only place to say it.
  ItemRow(Item{.Mark = mark,
               .A = head(change.A, SideOf::A),
               .O = std::move(o),
               .B = head(change.B, SideOf::B),
               .Fill = kThreeWayChartFill,
               .SecondFill = std::string(kThreeWayChartFill),
               .Red = false,
               .Ops = parts.empty() ? Words::Op : Words::None});

  for (std::size_t i = 0; i < parts.size(); ++i) {
    const ThreeWayChartPart& part = parts[i];
    const ThreeWayMark partMark = ThreeWayMarks::Of(part);
    // A part must hold an item for A or for B, as one of them is needed to find O's text. A's is
    // taken when both are set.
    const Core::Comparison::ChartItemDiff& originItem = part.A ? *part.A : *part.B;
    const OptText oText = ChartDisplayText::OfItem(originItem, *change.O, true);
    const auto sideText = [&](const ThreeWayChartSide& s, const std::optional<Core::Comparison::ChartItemDiff>& item,
                              SideOf which) -> OptText {
      switch (s.State) {
        case ItemState::Deleted:
        case ItemState::Absent:
          return Loc::Get("Text.No.Chart");
        case ItemState::ContainerDeleted:
          return UnitGone(which, UnitKind::Sheet);
        case ItemState::Unreadable:
          return UnreadableText();
        default:
          break;
      }
      // An item means that this side changed the part, so it is described from the side's own
      // chart. Without one the side is looked up through Unchanged: no counterpart means O's text
      // holds here too, while a counterpart without an item leaves the text unset for orNone to
      // fill.
      if (item) {
        const Core::Model::SheetChart* chart = chartOf(s);
        return chart ? ChartDisplayText::OfItem(*item, *chart, false) : std::nullopt;
      }
      const auto counterpart = ThreeWayChartParts::Unchanged(part, s);
      if (!counterpart) return oText;
      if (counterpart->Item) return ChartDisplayText::OfItem(*counterpart->Item, counterpart->Chart, false);
      return std::nullopt;
    };
    const auto orNone = [](OptText text) { return text ? std::move(text) : OptText(NoneText()); };
    // The edges mark the first and last row of the box: three parts give true and false, false and
    // false, then false and true, and a single part gives true twice.
    ItemRow(Item{.Mark = partMark,
                 .A = {std::nullopt, orNone(sideText(change.A, part.A, SideOf::A)), std::nullopt},
                 .O = {std::nullopt, orNone(oText), std::nullopt},
                 .B = {std::nullopt, orNone(sideText(change.B, part.B, SideOf::B)), std::nullopt},
                 .Edges = std::pair{i == 0, i + 1 == parts.size()}});
  }
}

// Build has checked only that some change in the list is marked, so each one is tested again here.
void ThreeWayReportBody::NameRow(const ThreeWayNameChange& change) {
  const ThreeWayMark mark = ThreeWayMarks::Of(change);
  if (!mark.Any()) return;
  const OptText note =
      change.HasUnread() ? OptText(UnreadNote::Of(UnreadPart::Names,
                                                  std::string(change.UnreadSides().begin(), change.UnreadSides().end()))
                                       .Text())
                         : std::nullopt;
  const auto shown = [](const Core::Model::DefinedName& name) -> Side {
    return {name.QualifiedName(), NameText(name), std::nullopt};
  };
  const auto side = [&](const ThreeWayNameSide& s, SideOf which) -> Side {
    switch (s.State) {
      case ItemState::ContainerDeleted:
        // Uses Gone rather than UnitGone: a name here belongs to the book, so there is no sheet,
        // module or query to call missing.
        return {std::nullopt, Gone(which), std::nullopt};
      case ItemState::Unreadable:
        return {std::nullopt, UnreadableText(), std::nullopt};
      case ItemState::Deleted:
      case ItemState::Absent:
        return {std::nullopt, NoneText(), std::nullopt};
      default:
        if (s.Name) return shown(*s.Name);
        if (change.O) return shown(*change.O);
        return {std::nullopt, NoneText(), std::nullopt};
    }
  };
  Side o = change.OUnreadable ? Side{std::nullopt, UnreadableText(), std::nullopt}
           : change.O         ? shown(*change.O)
                              : Side{std::nullopt, NoneText(), std::nullopt};
  ItemRow(Item{.Mark = mark,
               .A = side(change.A, SideOf::A),
               .O = std::move(o),
               .B = side(change.B, SideOf::B),
               .Ops = Words::UnitWords,
               .Note = note});
}

// Serves modules and queries alike. The whole block has one number and one banner, written only if
// at least one unit has a mark; an unset list writes nothing.
void ThreeWayReportBody::CodeUnits(const std::optional<Core::Comparison::SharedList<ThreeWayUnitComparison>>& units,
                                   const std::string& title, UnitKind kind) {
  if (!units) return;
  const std::optional<SideOf> missingSide = missing_ ? std::optional(missing_->Side) : std::nullopt;
  const auto& list = **units;
  const bool any = std::any_of(list.begin(), list.end(), [&](const ThreeWayUnitComparison& u) {
    return ThreeWayMarks::Of(u, missingSide).Any();
  });
  if (!any) return;
  Banner(NextNumber(), title);
  using Key = std::function<OptText(const ThreeWayUnitComparison&)>;
  for (const ThreeWayUnitComparison* unit : Ordered(list, Key([](const ThreeWayUnitComparison& u) { return u.NameO; }),
                                                    Key([](const ThreeWayUnitComparison& u) { return u.NameA; }),
                                                    Key([](const ThreeWayUnitComparison& u) { return u.NameB; }))) {
    const ThreeWayMark mark = ThreeWayMarks::Of(*unit, missingSide);
    if (!mark.Any()) continue;
    CodeUnitRow(*unit, mark, kind);
    if (unit->Contents) {
      // UnitGone reads this flag before all else, so it is set for this unit's rows alone and
      // cleared right after them. Left on, it would make the missing sides of later units read as
      // unreadable.
      unitUnreadable_ = unit->UnreadSides && !unit->UnreadSides->empty();
      CodeRows(*unit->Contents, kind);
      unitUnreadable_ = false;
    }
  }
}

// A side listed as unread shows the unreadable text even if its name is known. One such side
// changes the look of the whole row: grey labels and text where nothing changed, the sides' own
// fills in place of the unit fill, red in a conflict, and Op words instead of UnitOp words.
void ThreeWayReportBody::CodeUnitRow(const ThreeWayUnitComparison& unit, const ThreeWayMark& mark, UnitKind kind) {
  const bool unreadO = HasLetter(unit.UnreadSides, 'O'), unreadA = HasLetter(unit.UnreadSides, 'A'),
             unreadB = HasLetter(unit.UnreadSides, 'B');
  const bool anyUnread = unreadO || unreadA || unreadB;
  const auto text = [&](bool unread, const OptText& name, const std::string& gone) {
    return unread ? UnreadableText() : name ? *name : gone;
  };
  const OptText note = anyUnread
                           ? OptText(UnreadNote::Of(kind == UnitKind::Query ? UnreadPart::Queries : UnreadPart::Macros,
                                                    LettersOf(unit.UnreadSides))
                                         .Text())
                           : std::nullopt;
  ItemRow(Item{.Mark = mark,
               .A = {"【A】", text(unreadA, unit.NameA, Gone(SideOf::A)), std::nullopt},
               .O = {"【O】", text(unreadO, unit.NameO, NoneText()), std::nullopt},
               .B = {"【B】", text(unreadB, unit.NameB, Gone(SideOf::B)), std::nullopt},
               .Fill = kThreeWayUnitFill,
               .SecondFill = anyUnread ? std::nullopt : OptText(kThreeWayUnitFill),
               .Grey = anyUnread,
               .Red = anyUnread,
               .PlainLabels = true,
               .Ops = anyUnread ? Words::Op : Words::UnitOp,
               .Note = note});
}

// Merges line and cell changes into one list in the order of the origin's lines, then writes a row
// for each.
void ThreeWayReportBody::CodeRows(const ThreeWaySheetComparison& contents, UnitKind kind) {
  // Line changes sort by their origin place (a gap after line n between n and
  // n + 1), cell changes by their origin line; a line before a cell on a tie.
  std::vector<std::pair<long long, std::pair<const ThreeWayLineChange*, const ThreeWayCellChange*>>> entries;
  for (const ThreeWayLineChange& line : contents.Rows) {
    // Doubling leaves an odd number free for a gap: a line at index 4 gets 10, a gap after it 11
    // and the line at index 5 gets 12. The added one keeps the result positive even for a gap at
    // index -1, which gets 1 and so sorts before the line at index 0 with 2.
    entries.push_back(
        {(static_cast<long long>(line.O.Place.Index) + 1) * 2 + (line.O.Place.IsGap ? 1 : 0), {&line, nullptr}});
  }
  for (const ThreeWayCellChange& cell : contents.Cells) {
    entries.push_back({(static_cast<long long>(cell.O.Row()) + 1) * 2, {nullptr, &cell}});
  }
  // The sort must be stable: lines were pushed before cells, and that is all that settles a tie
  // between them.
  std::stable_sort(entries.begin(), entries.end(), [](const auto& x, const auto& y) { return x.first < y.first; });

  // Exactly one of the two pointers is set in an entry, so testing the line is enough to know that
  // the other is a cell.
  for (const auto& [key, entry] : entries) {
    if (const ThreeWayLineChange* line = entry.first) {
      const ThreeWayMark mark = ThreeWayMarks::Of(*line);
      const auto side = [&](const ThreeWayLineSide& s, const Core::Comparison::SheetPtr& sheet, SideOf which) -> Side {
        if (s.State == LineState::ContainerDeleted) return {std::nullopt, UnitGone(which, kind), std::nullopt};
        if (s.Place.IsGap) return {TwoWayReportBody::RowGap(s.Place.Index), std::nullopt, std::nullopt};
        // The label is the line's number on this side, and the text is read from the side's own
        // sheet. Without a sheet the number stands alone.
        return {A1::RowToLabel(s.Place.Index),
                sheet ? OptText(Core::Comparison::CodeComparator::LineText(*sheet, s.Place.Index)) : std::nullopt,
                std::nullopt};
      };
      ItemRow(Item{.Mark = mark,
                   .A = side(line->A, contents.A, SideOf::A),
                   .O = side(line->O, contents.O, SideOf::A),
                   .B = side(line->B, contents.B, SideOf::B)});
    } else {
      const ThreeWayCellChange& cell = *entry.second;
      const ThreeWayMark mark = ThreeWayMarks::OfContent(cell, false);
      const auto shown = [](const Core::Model::Cell& c) -> Side {
        return {A1::RowToLabel(c.Row()), std::string(c.Content()), std::nullopt};
      };
      const auto side = [&](const ThreeWayCellSide& s) -> Side {
        if (s.State == CellState::RowDeleted) return {std::nullopt, Loc::Get("Text.No.Line"), std::nullopt};
        if (s.State == CellState::ContainerDeleted) return {};
        return shown(s.Cell ? *s.Cell : cell.O);
      };
      ItemRow(Item{.Mark = mark, .A = side(cell.A), .O = shown(cell.O), .B = side(cell.B)});
    }
  }
}

// Styles appear in the report only when some could not be read; readable styles produce no block
// at all. The mark is checked before the banner so that no number is spent for nothing.
void ThreeWayReportBody::StylesBlock(const ThreeWayBookComparison& comparison) {
  if (!comparison.UnreadStyles) return;
  const std::optional<ThreeWayMark> mark = ThreeWayMarks::OfStyles(comparison);
  if (!mark) return;
  const Core::Comparison::UnreadStyles& styles = *comparison.UnreadStyles;
  Banner(NextNumber(), Loc::Get("Line.Styles"));
  // An unread side wins over a known name, and the fallback is used only when the side is readable
  // and has no name.
  const auto text = [&](char letter, const OptText& name, std::string fallback) {
    return HasLetter(styles.Sides, letter) ? UnreadableText() : name ? *name : fallback;
  };
  ItemRow(Item{.Mark = *mark,
               .A = {"【A】", text('A', styles.NameA, Gone(SideOf::A)), std::nullopt},
               .O = {"【O】", text('O', styles.NameO, NoneText()), std::nullopt},
               .B = {"【B】", text('B', styles.NameB, Gone(SideOf::B)), std::nullopt},
               .Fill = kThreeWayUnitFill,
               .PlainLabels = true,
               .Note = styles.Note().Text()});
}

std::string ThreeWayReportBody::MappedAddress(const Core::Comparison::SheetComparison& comparison, int row,
                                              int column) {
  // An index beyond the map, or one holding -1, has no known counterpart and is returned
  // unchanged, so the address falls back to O's own row or column.
  const auto mapped = [](const std::vector<int>& map, int index) {
    return index >= 0 && static_cast<std::size_t>(index) < map.size() && map[static_cast<std::size_t>(index)] >= 0
               ? map[static_cast<std::size_t>(index)]
               : index;
  };
  return A1::ToAddress(mapped(Map(comparison, true), row), mapped(Map(comparison, false), column));
}

// Turns the matched and moved rows or columns into a table from O's index to the side's, built on
// first use. The cache goes by the comparison's address, so comparisons must outlive this body;
// another one placed at the same address would get the old table.
const std::vector<int>& ThreeWayReportBody::Map(const Core::Comparison::SheetComparison& comparison, bool rows) {
  const auto key = std::pair{&comparison, rows};
  if (const auto it = maps_.find(key); it != maps_.end()) return it->second;
  std::vector<int> map;
  const auto put = [&](int from, int to) {
    // A negative end means there is no partner. Skipping it also keeps a negative number out of
    // the cast to an unsigned index below.
    if (from < 0 || to < 0) return;
    // Indexes that are passed over are filled with -1: the pairs 0 to 0 and 2 to 3 give the table
    // 0, -1, 3.
    if (static_cast<std::size_t>(from) >= map.size()) map.resize(static_cast<std::size_t>(from) + 1, -1);
    map[static_cast<std::size_t>(from)] = to;
  };
  for (const auto& pair : rows ? comparison.RowPairs : comparison.ColumnPairs) put(pair.A, pair.B);
  // Moves are entered after the pairs, so where both name the same index the move decides.
  for (const auto& moved : rows ? comparison.MovedRows : comparison.MovedColumns) put(moved.IndexA, moved.IndexB);
  return maps_.emplace(key, std::move(map)).first->second;
}

}  // namespace Ruvex::Excel::Report
