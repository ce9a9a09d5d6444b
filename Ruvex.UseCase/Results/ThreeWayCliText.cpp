/*
 * Turns a three-way book comparison into result lines that carry both the text to read and the row
 * to store. BookNodes walks the book's units, names and styles; AddUnit writes each unit's line
 * and lets SheetLines or CodeLines produce the lines below it. A Scope travels down this path and
 * tells how a side is worded when its whole book or unit is gone. The side helpers pick a
 * SideValue for each of O, A and B, and Line joins them with the mark into a LineText.
 * DiffTextRenderer then makes the final text of the nodes.
 */
#include "Ruvex.UseCase/Results/ThreeWayCliText.h"

#include <functional>
#include <utility>

#include "Ruvex.Core/Common/ArgumentErrors.h"
#include "Ruvex.Core/Comparison/Books/CodeComparator.h"
#include "Ruvex.Core/Comparison/ThreeWay/ThreeWayChartParts.h"
#include "Ruvex.Core/Comparison/ThreeWay/ThreeWayLineRuns.h"
#include "Ruvex.Core/Comparison/ThreeWay/ThreeWayMarks.h"
#include "Ruvex.Core/Model/A1.h"
#include "Ruvex.Localization/Loc.h"
#include "Ruvex.UseCase/Results/ItemText.h"
#include "Ruvex.UseCase/Results/RowKinds.h"
#include "Ruvex.UseCase/Results/StoredMark.h"
#include "Ruvex.UseCase/Results/ThreeWayMarkText.h"
#include "Ruvex.UseCase/Results/TwoWayCliText.h"

namespace Ruvex::UseCase {

using Core::Common::Side;
using Core::Comparison::UnreadNote;
using Core::Comparison::UnreadPart;
using Core::Comparison::ThreeWay::CellState;
using Core::Comparison::ThreeWay::ItemState;
using Core::Comparison::ThreeWay::LineState;
using Core::Comparison::ThreeWay::ThreeWayBookComparison;
using Core::Comparison::ThreeWay::ThreeWayCellChange;
using Core::Comparison::ThreeWay::ThreeWayCellSide;
using Core::Comparison::ThreeWay::ThreeWayChartChange;
using Core::Comparison::ThreeWay::ThreeWayChartPart;
using Core::Comparison::ThreeWay::ThreeWayChartParts;
using Core::Comparison::ThreeWay::ThreeWayChartSide;
using Core::Comparison::ThreeWay::ThreeWayLineChange;
using Core::Comparison::ThreeWay::ThreeWayLineRuns;
using Core::Comparison::ThreeWay::ThreeWayLineSide;
using Core::Comparison::ThreeWay::ThreeWayMarks;
using Core::Comparison::ThreeWay::ThreeWayMissingReason;
using Core::Comparison::ThreeWay::ThreeWayNameChange;
using Core::Comparison::ThreeWay::ThreeWayObjectChange;
using Core::Comparison::ThreeWay::ThreeWaySheetComparison;
using Core::Comparison::ThreeWay::ThreeWayUnitComparison;
using Core::Model::A1;
using Localization::Loc;

namespace {

using TextNode = ThreeWayCliText::TextNode;
using Scope = ThreeWayCliText::Scope;
using OptText = ThreeWayCliText::OptText;
using LabelFn = std::function<std::string(int)>;

// Gives each line a node without children, in the order received; the lines are moved out of the
// vector.
std::vector<TextNode> CompactThreeWayNodes(std::vector<LineText> lines) {
  std::vector<TextNode> nodes;
  nodes.reserve(lines.size());
  for (auto& line : lines) nodes.emplace_back(std::move(line), true);
  return nodes;
}

// A result line with the sort key that places it among its unit's lines.
struct KeyedThreeWayLine {
  long long Key;
  LineText Line;
};

// Built on the first call and kept from then on, with the text Loc gave at that moment. Callers
// get a reference to the shared value and copy it into their line.
const SideValue& NoneSide() {
  static const SideValue none = SideValue::Absent("Text.None");
  return none;
}

const SideValue& UnreadableSide() {
  static const SideValue unreadable = SideValue::Absent("Text.Unreadable");
  return unreadable;
}

// The O side of an item: unreadable, the item, or none.
template <class T, class SideFn>
SideValue Origin(const std::optional<T>& item, bool unreadable, SideFn sideOf) {
  // The flag wins over the item, so an origin that could not be read is never shown as a value or
  // as missing.
  if (unreadable) return UnreadableSide();
  return item ? sideOf(*item) : NoneSide();
}

// The A or B side of an object, chart or name by its state.
template <class T, class SideFn>
SideValue ItemSide(ItemState state, const T* item, SideFn sideOf, const Scope& scope) {
  switch (state) {
    case ItemState::ContainerDeleted:
      return scope.UnitGone();
    case ItemState::Unreadable:
      return UnreadableSide();
    case ItemState::Deleted:
    case ItemState::Absent:
      return NoneSide();
    default:
      return item ? sideOf(*item) : NoneSide();
  }
}

// The first present of the side's own item, its kept item and the origin's.
template <class T>
const T* FirstOf(const std::optional<T>& own, const std::optional<T>& kept, const std::optional<T>& origin) {
  if (own) return &*own;
  if (kept) return &*kept;
  return origin ? &*origin : nullptr;
}

using CellSideFn = std::function<SideValue(const Core::Model::Cell&)>;

// Words one side of a cell change. A side without a cell of its own is shown with the origin's
// cell, which therefore has to be given in any case.
SideValue CellSide(const ThreeWayCellSide& side, const Core::Model::Cell& origin, const Scope& scope,
                   const CellSideFn& sideOf, bool allowUnknown, std::string_view rowGoneKey) {
  switch (side.State) {
    case CellState::RowDeleted:
      // The key comes from the caller because a sheet speaks of a row and code of a line. Both
      // keys store the same absence word, "noRow", so only the shown text differs.
      return SideValue::Absent(rowGoneKey);
    case CellState::ColumnDeleted:
      return SideValue::Absent("Text.No.Column");
    case CellState::ContainerDeleted:
      return scope.UnitGone();
    case CellState::Unknown:
      // Comment lines pass false for allowUnknown and go on to the plain text below; content lines
      // pass true and get the unknown form.
      if (allowUnknown) return ItemText::UnknownCellSide(side.Cell ? *side.Cell : origin);
      return sideOf(side.Cell ? *side.Cell : origin);
    default:
      return sideOf(side.Cell ? *side.Cell : origin);
  }
}

const ThreeWayLineSide& LineSideOf(const ThreeWayLineChange& change, int side) {
  return side == 0 ? change.O : side == 1 ? change.A : change.B;
}

// Writes one run of equal line changes as a single line. States, gaps and the mark are taken from
// the first change alone, and the last one only ends the range, so a run must not mix states or
// marks.
LineText LineRow(std::string_view kindKey, const ThreeWayLineChange& first, const ThreeWayLineChange& last,
                 const LabelFn& label, const LabelFn& gap, const Scope& scope) {
  SideValue sides[3];
  for (int x = 0; x < 3; ++x) {
    const ThreeWayLineSide& s = LineSideOf(first, x);
    // Tested before the place, so a side whose unit is gone shows that absence and not a gap or a
    // line number.
    if (s.State == LineState::ContainerDeleted)
      sides[x] = scope.UnitGone();
    else if (s.Place.IsGap)
      sides[x] = ItemText::GapSide(gap(s.Place.Index));
    else
      sides[x] = ItemText::LineSide(TwoWayCliText::Range(s.Place.Index, LineSideOf(last, x).Place.Index, label));
  }
  return ThreeWayCliText::Line(kindKey, sides[0], sides[1], sides[2], ThreeWayMarks::Of(first));
}

void AddLineRuns(std::vector<LineText>& lines, std::string_view kindKey,
                 const Core::Comparison::SharedList<ThreeWayLineChange>& changes, const LabelFn& label,
                 const LabelFn& gap, const Scope& scope) {
  // ThreeWayLineRuns decides which neighbouring changes belong together; here each pair of first
  // and last becomes one line.
  for (const auto& [first, last] : ThreeWayLineRuns::Of(*changes))
    lines.push_back(LineRow(kindKey, first, last, label, gap, scope));
}

const Core::Model::SheetChart* ChartOfSide(const ThreeWayChartSide& side,
                                           const std::optional<Core::Model::SheetChart>& origin) {
  return FirstOf(side.Chart, side.Kept, origin);
}

// Both a missing chart and an item that the chart has no side for end as none, so callers can put
// the result into a line untested.
SideValue ChartItemSideOrNone(const Core::Comparison::ChartItemDiff& item, const Core::Model::SheetChart* chart,
                              bool isA) {
  if (!chart) return NoneSide();
  auto side = ItemText::ChartItemSide(item, *chart, isA);
  return side ? std::move(*side) : NoneSide();
}

LineText ChartItemLine(const ThreeWayChartChange& change, const Core::Model::SheetChart& origin,
                       const ThreeWayChartPart& part, const Scope& scope) {
  // The part must hold a difference for A or for B. Either will do for O, because both are
  // differences against the same origin chart, which stands at their A end.
  const auto& item = part.A ? *part.A : *part.B;
  const SideValue o = ChartItemSideOrNone(item, &origin, true);
  // Answers for A and B in turn. The states without a chart to read come first; after them the
  // side's own difference decides, and only then the unchanged item.
  const auto sideText = [&](const ThreeWayChartSide& side, const std::optional<Core::Comparison::ChartItemDiff>& d) {
    switch (side.State) {
      case ItemState::Deleted:
      case ItemState::Absent:
        // A missing chart is named as such here, while the chart's own line in ChartNode shows the
        // same states as plain none.
        return SideValue::Absent("Text.No.Chart");
      case ItemState::ContainerDeleted:
        return scope.UnitGone();
      case ItemState::Unreadable:
        return UnreadableSide();
      default:
        break;
    }
    // The chart of this side stands at the B end of its difference, hence false where the origin
    // passes true.
    if (d) return ChartItemSideOrNone(*d, ChartOfSide(side, change.O), false);
    const auto unchanged = ThreeWayChartParts::Unchanged(part, side);
    // With no difference and no unchanged item to look up, the side equals the origin and reuses
    // its text. A result that is present but has no Item means that this side lacks the item, so
    // it reads as none.
    if (!unchanged) return o;
    if (!unchanged->Item) return NoneSide();
    return ChartItemSideOrNone(*unchanged->Item, &unchanged->Chart, false);
  };
  return ThreeWayCliText::Line("Line.ChartItem", o, sideText(change.A, part.A), sideText(change.B, part.B),
                               ThreeWayMarks::Of(part));
}

TextNode ChartNode(const ThreeWayChartChange& change, const Scope& scope) {
  const auto chartSide = [](const Core::Model::SheetChart& chart) { return ItemText::ChartSide(chart); };
  const SideValue o = Origin(change.O, change.OUnreadable, chartSide);
  // The side's own chart comes first, then the kept one, then the origin's, so an unchanged side
  // that stores no chart still has something to show.
  const SideValue a = ItemSide(change.A.State, FirstOf(change.A.Chart, change.A.Kept, change.O), chartSide, scope);
  const SideValue b = ItemSide(change.B.State, FirstOf(change.B.Chart, change.B.Kept, change.O), chartSide, scope);
  TextNode node(ThreeWayCliText::Line("Line.Chart", o, a, b, ThreeWayMarks::Of(change)), true);
  // The parts are described against the origin chart, so a chart added on one side has a line but
  // no children.
  if (change.O)
    for (const auto& part : ThreeWayChartParts::Of(change))
      node.Children.emplace_back(ChartItemLine(change, *change.O, part, scope), true);
  return node;
}

// Lifts QualifiedName over an absent name, so that ByName can use it as the sort key of a side
// that lacks the name.
std::optional<std::string> QualifiedName(const std::optional<Core::Model::DefinedName>& name) {
  return name ? std::optional<std::string>(name->QualifiedName()) : std::nullopt;
}

LineText NameLine(const ThreeWayNameChange& change, const Scope& scope) {
  const auto nameSide = [](const Core::Model::DefinedName& name) { return ItemText::NameSide(name); };
  const SideValue o = Origin(change.O, change.OUnreadable, nameSide);
  const auto side = [&](const Core::Comparison::ThreeWay::ThreeWayNameSide& s) {
    // A side without its own name shows the origin's, but ItemSide still lets the state override
    // it; a deleted name reads as none.
    return ItemSide(s.State, s.Name ? &*s.Name : (change.O ? &*change.O : nullptr), nameSide, scope);
  };
  std::vector<UnreadNote> notes;
  // With nothing unread, the list stays empty and is still passed through Join and SidesOf below,
  // as in the other lines that carry notes.
  if (change.HasUnread()) {
    const auto letters = change.UnreadSides();
    notes.push_back(UnreadNote::Of(UnreadPart::Names, std::string_view(letters.data(), letters.size())));
  }
  return ThreeWayCliText::Line("Line.Name", o, side(change.A), side(change.B), ThreeWayMarks::Of(change),
                               UnreadNote::Join(notes), UnreadNote::SidesOf(notes));
}

bool HasLetter(const Core::Comparison::SideLetters& letters, char side) {
  return letters && std::find(letters->begin(), letters->end(), side) != letters->end();
}

// The unit's line, and the scope its own lines are written in.
std::pair<LineText, Scope> UnitLine(std::string_view kindKey, const ThreeWayUnitComparison& unit,
                                    const ThreeWayCliText::Mark& mark, const Scope& scope) {
  const bool unreadSides = unit.UnreadSides && !unit.UnreadSides->empty();
  std::vector<UnreadNote> notes;
  // Unread sides of the unit itself take precedence over the notes of its contents. The latter are
  // used for sheets only, as kind 0 is the sheet kind.
  if (unreadSides) {
    notes.push_back(UnreadNote{scope.Kind == 2 ? UnreadPart::Queries : UnreadPart::Macros, unit.UnreadSides});
  } else if (scope.Kind == 0 && unit.Contents) {
    notes = unit.Contents->UnreadNotes();
  }
  // The order matters: an unread unit is reported as unreadable even if its book is missing, and a
  // missing book is reported before the name is looked at.
  const auto side = [&](char letter, Side bookSide, const OptText& name) {
    if (HasLetter(unit.UnreadSides, letter)) return UnreadableSide();
    if (auto gone = scope.BookGone(bookSide)) return std::move(*gone);
    return SideValue::Name(name);
  };
  // O has no book check, because a missing book is recorded for A or B and never for the origin.
  const SideValue o = HasLetter(unit.UnreadSides, 'O') ? UnreadableSide() : SideValue::Name(unit.NameO);
  LineText line = ThreeWayCliText::Line(kindKey, o, side('A', Side::A, unit.NameA), side('B', Side::B, unit.NameB),
                                        mark, UnreadNote::Join(notes), UnreadNote::SidesOf(notes));
  // With unreadSides set, UnitGone words the lines inside as unreadable, so they don't claim that
  // the unit was deleted.
  return {std::move(line), Scope{scope.MissingBook, scope.Kind, unreadSides}};
}

// The kind numbers used by Scope: 1 is a macro module, 2 a query, and anything else a sheet.
// UnitGone and AddUnit rely on the same numbers.
std::string_view UnitKindKey(int kind) { return kind == 1 ? "Line.Macro" : kind == 2 ? "Line.Query" : "Line.Sheet"; }

void AddUnit(std::vector<TextNode>& nodes, const ThreeWayUnitComparison& unit, const Scope& scope, bool showAll) {
  const std::optional<Side> missing = scope.MissingBook ? std::optional<Side>(scope.MissingBook->Side) : std::nullopt;
  // The side of the missing book goes into the mark, so the test below judges the unit with that
  // absence already taken into account.
  const auto mark = ThreeWayMarks::Of(unit, missing);
  // Returns before any line is built, so an unmarked unit disappears together with its contents.
  if (!showAll && !mark.Any()) return;
  auto [line, unitScope] = UnitLine(UnitKindKey(scope.Kind), unit, mark, scope);
  TextNode node(std::move(line), false);
  if (unit.Contents)
    node.Children = scope.Kind == 0 ? ThreeWayCliText::SheetLines(*unit.Contents, unitScope)
                                    : ThreeWayCliText::CodeLines(*unit.Contents, unitScope);
  nodes.push_back(std::move(node));
}

// Gives no line when the book has no unread styles or when their mark is absent. The kind in the
// scope below has no effect, because only BookGone is asked.
std::optional<LineText> StylesLine(const ThreeWayBookComparison& book,
                                   const std::optional<ThreeWayCliText::Missing>& missing) {
  if (!book.UnreadStyles) return std::nullopt;
  const auto mark = ThreeWayMarks::OfStyles(book);
  if (!mark) return std::nullopt;
  const auto& styles = *book.UnreadStyles;
  const Scope scope{missing, 0, false};
  const auto side = [&](char letter, const OptText& name, std::optional<Side> bookSide) {
    if (HasLetter(styles.Sides, letter)) return UnreadableSide();
    // A known name is shown even when the book is missing, so here it comes before the book check,
    // the reverse of UnitLine.
    if (name) return SideValue::Name(name);
    // O passes no book side and thus goes straight to none when it has no name.
    if (bookSide)
      if (auto gone = scope.BookGone(*bookSide)) return std::move(*gone);
    return NoneSide();
  };
  const std::vector<UnreadNote> notes{styles.Note()};
  return ThreeWayCliText::Line("Line.Styles", side('O', styles.NameO, std::nullopt), side('A', styles.NameA, Side::A),
                               side('B', styles.NameB, Side::B), *mark, UnreadNote::Join(notes),
                               UnreadNote::SidesOf(notes));
}

std::string ThreeWayHeader(std::string_view key, const std::string& markWord) {
  return Loc::Get(key) + ": " + markWord;
}

}  // namespace

// Answers only for the side whose book is missing; the other side gets nullopt and the caller goes
// on to its name.
std::optional<SideValue> ThreeWayCliText::Scope::BookGone(Side side) const {
  if (!MissingBook || MissingBook->Side != side) return std::nullopt;
  return SideValue::Absent(MissingKey(MissingBook->Reason));
}

// Words the loss from the strongest cause to the weakest: the unit could not be read, the whole
// book is missing, or just the unit is. With kind 2 and neither of the first two, the text is that
// of "Text.No.Query".
SideValue ThreeWayCliText::Scope::UnitGone() const {
  if (Unreadable) return UnreadableSide();
  if (MissingBook) return SideValue::Absent(MissingKey(MissingBook->Reason));
  return SideValue::Absent(Kind == 1 ? "Text.No.Module" : Kind == 2 ? "Text.No.Query" : "Text.No.Sheet");
}

std::string_view ThreeWayCliText::MissingKey(ThreeWayMissingReason reason) {
  switch (reason) {
    case ThreeWayMissingReason::FolderDeleted:
      return "Text.No.Folder";
    case ThreeWayMissingReason::BookUnreadable:
      return "Text.No.BookUnreadable";
    case ThreeWayMissingReason::FolderUnreadable:
      return "Text.No.FolderUnreadable";
    // Shares the final return, which also gives a reason outside the enumeration a valid key. Each
    // key returned here has an absence word in SideValue::AbsentWord, or Absent would throw.
    case ThreeWayMissingReason::BookDeleted:
      break;
  }
  return "Text.No.Book";
}

// Two spaces part the sides and none follows a colon: "[x]", "[x]" and "[y]" give "O:[x]  A:[x]
// B:[y]".
std::string ThreeWayCliText::SidesText(std::string_view o, std::string_view a, std::string_view b) {
  std::string text = "O:";
  text += o;
  text += "  A:";
  text += a;
  text += "  B:";
  text += b;
  return text;
}

// The common end of all line builders here. Text and row are made from the same sides, mark and
// note, so what is read and what is stored can't drift apart. An unknown kind key makes
// RowKinds::Of throw.
LineText ThreeWayCliText::Line(std::string_view kindKey, const SideValue& o, const SideValue& a, const SideValue& b,
                               const Mark& mark, const OptText& note, const Letters& unreadable) {
  LineText line;
  line.Text = Loc::Get(kindKey) + "  " + SidesText(o.Text, a.Text, b.Text) + "  " + ThreeWayMarkText::Format(mark);
  if (note) line.Text += "  " + *note;
  RowPart part;
  part.Kind = RowKinds::Of(kindKey);
  part.O = o;
  part.A = a;
  part.B = b;
  part.Mark = StoredMark::Of(mark);
  // An empty list is left out, so the row holds either no list or one with at least one side.
  if (unreadable && !unreadable->empty()) part.Unreadable = unreadable;
  part.Error = note;
  line.Row = std::move(part);
  return line;
}

std::string ThreeWayCliText::Summary(const ThreeWayBookComparison* book) {
  if (!book) throw Core::Common::ArgumentNullException("book");
  return ThreeWayMarkText::Format(ThreeWayMarks::Of(*book));
}

// Uses the names alone: a side that is unreadable or whose book is missing still shows its name,
// or none, unlike UnitLine.
std::string ThreeWayCliText::UnitSides(const ThreeWayUnitComparison& unit) {
  return SidesText(SideValue::Name(unit.NameO).Text, SideValue::Name(unit.NameA).Text,
                   SideValue::Name(unit.NameB).Text);
}

std::string ThreeWayCliText::CodeUnitRow(const ThreeWayUnitComparison& unit, bool isQuery) {
  const std::string_view key = isQuery ? "Line.Query" : "Line.Macro";
  const Scope scope{std::nullopt, isQuery ? 2 : 1, false};
  // Builds the full line and then strips the kind, which is why the same key has to be given to
  // both calls. The unit's contents are not rendered.
  return TwoWayCliText::WithoutKind(UnitLine(key, unit, ThreeWayMarks::Of(unit), scope).first, key);
}

std::vector<std::string> ThreeWayCliText::NameRows(const std::vector<ThreeWayNameChange>& changes) {
  std::vector<std::string> rows;
  // The default scope has no missing book, so a side whose container was deleted is worded as a
  // missing unit.
  const Scope scope{};
  for (const auto& change : ByName(
           changes, [](const ThreeWayNameChange& c) { return QualifiedName(c.O); },
           [](const ThreeWayNameChange& c) { return QualifiedName(c.A.Name); },
           [](const ThreeWayNameChange& c) { return QualifiedName(c.B.Name); }))
    rows.push_back(TwoWayCliText::WithoutKind(NameLine(change, scope), "Line.Name"));
  return rows;
}

// Fixes the order of the lines below a sheet: rows, columns, cell contents, comments, objects and
// last the charts, which alone may have children of their own.
std::vector<TextNode> ThreeWayCliText::SheetLines(const ThreeWaySheetComparison& sheet, const Scope& scope) {
  std::vector<LineText> lines;
  AddLineRuns(
      lines, "Line.Row", sheet.Rows, [](int i) { return A1::RowToLabel(i); }, &DiffTextRenderer::RowGap, scope);
  AddLineRuns(
      lines, "Line.Column", sheet.Columns, [](int i) { return A1::ColumnToLetters(i); }, &DiffTextRenderer::ColumnGap,
      scope);
  // The setting is read from the comparison of O with A; without that comparison it counts as
  // false.
  const bool byFormula = sheet.OA && sheet.OA->ByFormula;
  const CellSideFn cellText = [](const Core::Model::Cell& cell) { return ItemText::CellSide(cell); };
  const CellSideFn commentText = [](const Core::Model::Cell& cell) { return ItemText::CommentSide(cell); };
  for (const ThreeWayCellChange& change : sheet.Cells) {
    const auto mark = ThreeWayMarks::OfContent(change, byFormula);
    // A cell change may concern its content, its comment or both. Each loop skips what its own
    // mark leaves empty, so a cell changed in both ways appears once here and once below.
    if (!mark.Any()) continue;
    const SideValue o = change.UnknownO ? ItemText::UnknownCellSide(change.O) : ItemText::CellSide(change.O);
    lines.push_back(Line("Line.Cell", o, CellSide(change.A, change.O, scope, cellText, true, "Text.No.Row"),
                         CellSide(change.B, change.O, scope, cellText, true, "Text.No.Row"), mark));
  }
  for (const ThreeWayCellChange& change : sheet.Cells) {
    const auto mark = ThreeWayMarks::OfComment(change);
    if (!mark.Any()) continue;
    // No unknown form for comments: an unknown cell state concerns the content, so the comment is
    // shown as usual.
    lines.push_back(Line("Line.Comment", ItemText::CommentSide(change.O),
                         CellSide(change.A, change.O, scope, commentText, false, "Text.No.Row"),
                         CellSide(change.B, change.O, scope, commentText, false, "Text.No.Row"), mark));
  }
  const auto objectSide = [](const Core::Model::SheetObject& obj) { return ItemText::ObjectSide(obj); };
  for (const ThreeWayObjectChange& change : sheet.Objects) {
    const SideValue o = Origin(change.O, change.OUnreadable, objectSide);
    const SideValue a = ItemSide(change.A.State, FirstOf(change.A.Object, change.A.Kept, change.O), objectSide, scope);
    const SideValue b = ItemSide(change.B.State, FirstOf(change.B.Object, change.B.Kept, change.O), objectSide, scope);
    lines.push_back(Line("Line.Object", o, a, b, ThreeWayMarks::Of(change)));
  }
  // The lines so far have no children and are turned into nodes together; charts follow separately
  // because ChartNode builds its own.
  std::vector<TextNode> nodes = CompactThreeWayNodes(std::move(lines));
  for (const ThreeWayChartChange& change : sheet.Charts) nodes.push_back(ChartNode(change, scope));
  return nodes;
}

// Merges two sources, changed lines and changed cells, into the order of the origin's code. Unlike
// SheetLines, it writes each line change by itself, since every one shows its own code text.
std::vector<TextNode> ThreeWayCliText::CodeLines(const ThreeWaySheetComparison& lines, const Scope& scope) {
  const auto textOf = [](const Core::Comparison::SheetPtr& sheet, int line) {
    // A side without a sheet gives an empty text, so a null pointer is never followed.
    return sheet ? Core::Comparison::CodeComparator::LineText(*sheet, line) : std::string();
  };
  const Core::Comparison::SheetPtr sheets[3] = {lines.O, lines.A, lines.B};
  std::vector<KeyedThreeWayLine> keyed;
  for (const ThreeWayLineChange& change : lines.Rows) {
    SideValue sides[3];
    for (int x = 0; x < 3; ++x) {
      const ThreeWayLineSide& s = LineSideOf(change, x);
      if (s.State == LineState::ContainerDeleted)
        sides[x] = scope.UnitGone();
      else if (s.Place.IsGap)
        sides[x] = ItemText::GapSide(DiffTextRenderer::RowGap(s.Place.Index));
      else
        sides[x] = ItemText::CodeLineSide(s.Place.Index, textOf(sheets[x], s.Place.Index));
    }
    // The key is the place in O, so lines added in A or B sort by the gap they fall into in the
    // origin.
    keyed.push_back({change.O.Place.Key(), Line("Line.Code", sides[0], sides[1], sides[2], ThreeWayMarks::Of(change))});
  }
  const CellSideFn codeLine = [](const Core::Model::Cell& cell) {
    return ItemText::CodeLineSide(cell.Row(), cell.Content());
  };
  for (const ThreeWayCellChange& change : lines.Cells) {
    keyed.push_back(
        {(change.O.Row() + 1LL) * 2, Line("Line.Code", ItemText::CodeLineSide(change.O.Row(), change.O.Content()),
                                          CellSide(change.A, change.O, scope, codeLine, true, "Text.No.Line"),
                                          CellSide(change.B, change.O, scope, codeLine, true, "Text.No.Line"),
                                          ThreeWayMarks::OfContent(change, false))});
  }
  // Has to be stable: with equal keys, line changes stay ahead of cells, and several lines of one
  // gap keep their order.
  std::stable_sort(keyed.begin(), keyed.end(),
                   [](const KeyedThreeWayLine& x, const KeyedThreeWayLine& y) { return x.Key < y.Key; });
  std::vector<LineText> out;
  out.reserve(keyed.size());
  for (auto& line : keyed) out.push_back(std::move(line.Line));
  return CompactThreeWayNodes(std::move(out));
}

// Fixes the order below a book: sheets as they come, then names, modules and queries sorted by
// ByName, then the styles. An absent list adds nothing.
std::vector<TextNode> ThreeWayCliText::BookNodes(const ThreeWayBookComparison& book, bool showAll,
                                                 const std::optional<Missing>& missing) {
  std::vector<TextNode> nodes;
  for (const ThreeWayUnitComparison& unit : book.Sheets) AddUnit(nodes, unit, Scope{missing, 0, false}, showAll);
  if (book.Names) {
    std::vector<LineText> lines;
    const Scope scope{missing, 0, false};
    for (const auto& change : ByName(
             std::vector<ThreeWayNameChange>(book.Names->begin(), book.Names->end()),
             [](const ThreeWayNameChange& c) { return QualifiedName(c.O); },
             [](const ThreeWayNameChange& c) { return QualifiedName(c.A.Name); },
             [](const ThreeWayNameChange& c) { return QualifiedName(c.B.Name); }))
      lines.push_back(NameLine(change, scope));
    // Names are handed over as one group and without a showAll test, so all those in the list are
    // shown.
    DiffTextRenderer::AddGroup(nodes, std::move(lines));
  }
  const auto addUnits = [&](const std::optional<Core::Comparison::SharedList<ThreeWayUnitComparison>>& units,
                            int kind) {
    if (!units) return;
    for (const auto& unit : ByName(
             std::vector<ThreeWayUnitComparison>((*units)->begin(), (*units)->end()),
             [](const ThreeWayUnitComparison& u) { return u.NameO; },
             [](const ThreeWayUnitComparison& u) { return u.NameA; },
             [](const ThreeWayUnitComparison& u) { return u.NameB; }))
      AddUnit(nodes, unit, Scope{missing, kind, false}, showAll);
  };
  addUnits(book.Modules, 1);
  addUnits(book.Queries, 2);
  if (auto styles = StylesLine(book, missing)) nodes.emplace_back(std::move(*styles), false);
  return nodes;
}

std::string ThreeWayCliText::RenderPaths(const OptText& pathO, const OptText& pathA, const OptText& pathB) {
  // An absent path leaves its letter with nothing after it, so there are always three lines.
  return "O: " + pathO.value_or("") + "\nA: " + pathA.value_or("") + "\nB: " + pathB.value_or("") + "\n";
}

std::string ThreeWayCliText::RenderBook(const ThreeWayBookComparison& book, bool showAll) {
  return DiffTextRenderer::Render(ThreeWayHeader("Line.BookResult", Summary(&book)),
                                  BookNodes(book, showAll, std::nullopt));
}

std::string ThreeWayCliText::RenderSheet(const ThreeWayBookComparison& book) {
  std::string text;
  // Has no header and always shows every unit, starting at depth 0.
  DiffTextRenderer::Write(text, BookNodes(book, true, std::nullopt), 0);
  return text;
}

std::string ThreeWayCliText::RenderBookNameStatus(const OptText& nameO, const OptText& nameA, const OptText& nameB,
                                                  const ThreeWayBookComparison& book, bool showAll) {
  const auto mark = ThreeWayMarks::Of(book);
  // An unchanged book gives an empty text without a line break, so the output can be joined as it
  // is.
  if (!showAll && !mark.Any()) return {};
  return Line("Line.Book", SideValue::Name(nameO), SideValue::Name(nameA), SideValue::Name(nameB), mark).Text + "\n";
}

}  // namespace Ruvex::UseCase
