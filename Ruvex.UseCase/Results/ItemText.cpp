/*
 * Describes one side of a compared item twice: as localized text for people and as data for the
 * stored row. The methods ending in Side take their text from the matching text method and fill
 * the data from the same model object, so a change to one usually needs the other looked at too.
 * Text values are quoted and squeezed onto one line, whereas the data keeps them raw. For chart
 * elements, ChartItem decides whether the side has the element at all, and ChartItemSide relies on
 * the index checks made there. Localized words are looked up at each call.
 */
#include "Ruvex.UseCase/Results/ItemText.h"

#include "Ruvex.Core/Common/ArgumentErrors.h"
#include "Ruvex.Core/Model/A1.h"
#include "Ruvex.Core/Model/ChartDisplayText.h"
#include "Ruvex.Core/Model/NameDisplayText.h"
#include "Ruvex.Core/Model/StrikeRanges.h"
#include "Ruvex.Excel/Formula/CellFormulaText.h"
#include "Ruvex.UseCase/Results/DiffTextRenderer.h"

namespace Ruvex::UseCase {

using Core::Comparison::ChartItemKind;
using Core::Model::ChartDisplayText;
using Core::Model::SheetChart;
using Core::Model::StrikeRanges;
using Excel::CellFormulaText;
using Localization::Loc;

namespace {

std::string QuotedItemValue(const std::string& text) { return "'" + DiffTextRenderer::Value(text) + "'"; }

std::string BracketedItemWord(const std::string& word) { return "[" + word + "]"; }

// Without strike ranges the text passes through undecorated.
std::string DecoratedOrPlain(const std::string& text, const std::optional<std::string>& strikes) {
  return strikes ? StrikeRanges::Decorate(text, *strikes) : text;
}

// The name wins over the title; with neither, the result is an empty string, not an absent one.
std::string ChartShownName(const SheetChart& chart) {
  return chart.Name() ? *chart.Name() : chart.Title() ? *chart.Title() : std::string();
}

// Quoted titles are for display, as in 'X','Y'; unquoted ones, as in X,Y, go into the stored data.
std::string JoinedAxisTitles(const SheetChart& chart, bool quoted) {
  std::string out;
  for (const auto& title : chart.AxisTitles()) {
    if (!out.empty()) out += ',';
    out += quoted ? ItemText::Quote(title) : title;
  }
  return out;
}

// The negative check must come before the cast, which would turn -1 into a huge index. The result
// points to the chart's own shape, so it must not outlive the chart.
const Core::Model::SheetObject* ShapeInRange(const SheetChart& chart, std::optional<int> index) {
  if (!index || *index < 0 || static_cast<std::size_t>(*index) >= chart.Shapes().size()) return nullptr;
  return &chart.Shapes()[static_cast<std::size_t>(*index)];
}

// Shifts a number counted from zero to one counted from one, so 0 is shown as 1.
int SeriesDisplayNumber(const SheetChart& chart, int index) { return ChartDisplayText::SeriesNumber(chart, index) + 1; }

}  // namespace

// An absent text gives the "none" word without quotes, while an empty one gives '', so the two
// remain distinguishable.
std::string ItemText::Quote(const OptText& text) { return text ? QuotedItemValue(*text) : Loc::Get("Text.None"); }

std::string ItemText::Cell(const Core::Model::Cell& cell) {
  // The strike ranges below are requested for this very string, because they have to fit the text
  // that is decorated.
  const std::string shown = CellFormulaText::Display(cell);
  std::string text = cell.Address() + "=";
  if (shown.empty())
    text += Loc::Get("Text.Empty");
  else
    text += QuotedItemValue(DecoratedOrPlain(shown, CellFormulaText::StrikeRangesFor(cell, shown)));
  // Link and hint are added even when the cell shows nothing.
  if (cell.Link()) text += " link:" + QuotedItemValue(*cell.Link());
  if (cell.LinkTooltip()) text += " hint:" + QuotedItemValue(*cell.LinkTooltip());
  return text;
}

std::string ItemText::UnknownCell(const Core::Model::Cell& cell) {
  return cell.Address() + "=" + Loc::Get("Diff.NoResult");
}

std::string ItemText::Comment(const Core::Model::Cell& cell) {
  const auto& comment = cell.Comment();
  // Three outcomes are kept apart: no comment gives the "none" word, an empty comment the "empty"
  // word, and any other its quoted text.
  if (!comment) return cell.Address() + "=" + Loc::Get("Text.None");
  if (comment->empty()) return cell.Address() + "=" + Loc::Get("Text.Empty");
  return cell.Address() + "=" + QuotedItemValue(*comment);
}

std::string ItemText::CodeLine(int index, std::string_view text) {
  return Core::Model::A1::RowToLabel(index) + "=" + QuotedItemValue(std::string(text));
}

std::string ItemText::Object(const Core::Model::SheetObject& obj) { return obj.Address() + "=" + ObjectValue(obj); }

std::string ItemText::ObjectValue(const Core::Model::SheetObject& obj) {
  std::string text = BracketedItemWord(ObjectKind(obj));
  if (obj.Text().empty()) return text + Loc::Get("Text.Empty");
  return text + QuotedItemValue(DecoratedOrPlain(obj.Text(), obj.Strikes()));
}

std::string ItemText::ObjectKind(const Core::Model::SheetObject& obj) {
  switch (obj.Kind()) {
    case Core::Model::SheetObjectKind::Shape:
      return Loc::Get("ObjKind.Shape");
    case Core::Model::SheetObjectKind::Connector:
      return Loc::Get("ObjKind.Connector");
    case Core::Model::SheetObjectKind::Picture:
      return Loc::Get("ObjKind.Picture");
    // Any kind without a case of its own is labelled as SmartArt, so a newly added kind would get
    // that word until it has a case.
    default:
      return Loc::Get("ObjKind.SmartArt");
  }
}

std::string ItemText::Chart(const SheetChart& chart) {
  // ChartShownName never returns an absent value, so a chart with neither name nor title shows ''
  // here and not the "none" word.
  return chart.Address() + "=" + BracketedItemWord(Loc::Get("Text.Item.Chart")) + Quote(ChartShownName(chart));
}

std::string ItemText::Name(const Core::Model::DefinedName& name) {
  return name.QualifiedName() + "=" + DiffTextRenderer::NameText(name);
}

ItemText::OptText ItemText::ChartItem(const ChartItemDiff& item, const SheetChart& chart, bool isA) {
  // Each side has its own index, since the same series may stand at different positions in the two
  // charts.
  const std::optional<int> series = isA ? item.SeriesA : item.SeriesB;
  switch (item.Kind) {
    case ChartItemKind::Title:
      return BracketedItemWord(Loc::Get("ChartItem.Title")) + Quote(chart.Title());
    case ChartItemKind::AxisTitles: {
      const std::string titles = chart.AxisTitles().empty() ? Loc::Get("Text.None") : JoinedAxisTitles(chart, true);
      return BracketedItemWord(Loc::Get("ChartItem.AxisTitles")) + titles;
    }
    case ChartItemKind::SeriesOnlyA:
      // The side that lacks the series gives nothing, whatever its index holds.
      return isA ? Series(chart, series) : std::nullopt;
    case ChartItemKind::SeriesOnlyB:
      return isA ? std::nullopt : Series(chart, series);
    case ChartItemKind::SeriesChanged:
      return Series(chart, series);
    case ChartItemKind::ShapeOnlyA:
    case ChartItemKind::ShapeOnlyB:
    case ChartItemKind::ShapeChanged: {
      // Shapes have no test of the side as the series cases above do: a missing or out-of-range
      // index is what marks the element as absent. The data labels below work the same way.
      const auto* shape = ShapeInRange(chart, isA ? item.ShapeA : item.ShapeB);
      if (!shape) return std::nullopt;
      return ObjectValue(*shape);
    }
    case ChartItemKind::DataLabelOnlyA:
    case ChartItemKind::DataLabelOnlyB:
    case ChartItemKind::DataLabelChanged:
      return DataLabel(chart, series, isA ? item.LabelA : item.LabelB);
    case ChartItemKind::LabelRangeChanged: {
      const auto* s = InRange(chart, series);
      if (!s) return std::nullopt;
      return BracketedItemWord(Format("Text.Item.LabelRange", SeriesDisplayNumber(chart, *series))) +
             Quote(s->LabelRange);
    }
  }
  // Each case above returns, so only a Kind without a case arrives here.
  throw Core::Common::ArgumentOutOfRangeException("item", "未知のグラフ要素の種類");
}

ItemText::OptText ItemText::Series(const SheetChart& chart, std::optional<int> series) {
  const auto* s = InRange(chart, series);
  if (!s) return std::nullopt;
  // The callback formats each optional field with Quote, so a missing field reads as the "none"
  // word.
  return BracketedItemWord(Format("Text.Item.Series", SeriesDisplayNumber(chart, *series))) + " " +
         ChartDisplayText::SeriesFields(*s, [](const OptText& t) { return Quote(t); });
}

ItemText::OptText ItemText::DataLabel(const SheetChart& chart, std::optional<int> series, std::optional<int> label) {
  const auto* s = InRange(chart, series);
  // The series is tested first because the label index only has meaning within that series' own
  // Labels.
  if (!s || !label || *label < 0 || static_cast<std::size_t>(*label) >= s->Labels.size()) return std::nullopt;
  const auto& l = s->Labels[static_cast<std::size_t>(*label)];
  // Point is widened before one is added, so 0 is shown as 1 and 2147483647 becomes 2147483648
  // instead of overflowing an int.
  return BracketedItemWord(
             Format("Text.Item.DataLabel", SeriesDisplayNumber(chart, *series), static_cast<long long>(l.Point) + 1)) +
         Quote(l.Content);
}

// The result is null for a series the chart does not have, so callers test it unless ChartItem has
// already done so.
const Core::Model::ChartSeries* ItemText::InRange(const SheetChart& chart, std::optional<int> series) {
  return ChartDisplayText::InRange(chart, series);
}

SideValue ItemText::CellSide(const Core::Model::Cell& cell) {
  const std::string shown = CellFormulaText::Display(cell);
  SideValue side;
  side.Text = Cell(cell);
  side.Data.at = cell.Address();
  // Stored as displayed but without quotes, strike marks or flattened line endings. An empty cell
  // stores an empty string here, while its text carries the "empty" word.
  side.Data.value = shown;
  side.Data.link = cell.Link();
  side.Data.hint = cell.LinkTooltip();
  side.Data.strike = CellFormulaText::StrikeRangesFor(cell, shown);
  return side;
}

SideValue ItemText::UnknownCellSide(const Core::Model::Cell& cell) {
  SideValue side;
  side.Text = UnknownCell(cell);
  side.Data.at = cell.Address();
  // The flag is set and value left alone, so a reader of the row can tell an unknown result from
  // an empty cell.
  side.Data.unknown = true;
  return side;
}

SideValue ItemText::CommentSide(const Core::Model::Cell& cell) {
  SideValue side;
  side.Text = Comment(cell);
  side.Data.at = cell.Address();
  // An empty comment is stored as an empty value; only a missing one sets absent.
  if (cell.Comment())
    side.Data.value = *cell.Comment();
  else
    side.Data.absent = SideValue::AbsentWord("Text.None");
  return side;
}

SideValue ItemText::CodeLineSide(int index, std::string_view text) {
  SideValue side;
  side.Text = CodeLine(index, text);
  side.Data.at = Core::Model::A1::RowToLabel(index);
  // Keeps the line as it came, unlike the quoted form in Text.
  side.Data.value = std::string(text);
  return side;
}

SideValue ItemText::ObjectSide(const Core::Model::SheetObject& obj) {
  SideValue side;
  side.Text = Object(obj);
  // The name exists in the data only; the display text identifies the object by its address and
  // kind.
  side.Data.name = obj.Name();
  side.Data.at = obj.Address();
  side.Data.value = obj.Text();
  side.Data.strike = obj.Strikes();
  side.Data.type = ObjectKind(obj);
  return side;
}

SideValue ItemText::ChartSide(const SheetChart& chart) {
  SideValue side;
  side.Text = Chart(chart);
  side.Data.at = chart.Address();
  side.Data.value = ChartShownName(chart);
  side.Data.type = Loc::Get("Text.Item.Chart");
  return side;
}

SideValue ItemText::NameSide(const Core::Model::DefinedName& name) {
  SideValue side;
  side.Text = Name(name);
  side.Data.name = name.QualifiedName();
  // Exactly one of the two is set: unknown when the name could not be read, else its reference
  // without the quotes shown in Text.
  if (name.Unreadable())
    side.Data.unknown = true;
  else
    side.Data.refersTo = Core::Model::NameDisplayText::RefersTo(name);
  return side;
}

// A bare label serves as both the shown text and the position.
SideValue ItemText::LineSide(std::string_view label) {
  SideValue side;
  side.Text = std::string(label);
  side.Data.at = std::string(label);
  return side;
}

SideValue ItemText::GapSide(std::string_view gap) {
  SideValue side;
  side.Text = std::string(gap);
  // Strips brackets at the ends only, so the bar stays and still tells the sides apart: "(|1)" is
  // stored as "|1".
  std::string_view inner = gap;
  while (!inner.empty() && inner.front() == '(') inner.remove_prefix(1);
  while (!inner.empty() && inner.back() == ')') inner.remove_suffix(1);
  side.Data.gap = std::string(inner);
  return side;
}

std::optional<SideValue> ItemText::ChartItemSide(const ChartItemDiff& item, const SheetChart& chart, bool isA) {
  // This has to come first. It throws for an unknown kind and returns nothing for a missing
  // element, so the unchecked dereferences in the switch below are reached only with indexes that
  // were found to be in range.
  auto text = ChartItem(item, chart, isA);
  if (!text) return std::nullopt;
  SideValue side;
  side.Text = std::move(*text);
  RowSide& data = side.Data;
  const std::optional<int> seriesIndex = isA ? item.SeriesA : item.SeriesB;
  switch (item.Kind) {
    case ChartItemKind::Title:
      data.element = Loc::Get("ChartItem.Title");
      data.value = chart.Title();
      break;
    case ChartItemKind::AxisTitles:
      data.element = Loc::Get("ChartItem.AxisTitles");
      // With no titles this stores an empty string, whereas the text shows the "none" word.
      data.value = JoinedAxisTitles(chart, false);
      break;
    case ChartItemKind::SeriesOnlyA:
    case ChartItemKind::SeriesOnlyB:
    case ChartItemKind::SeriesChanged: {
      // Series has returned a text for this same index, so the pointer is not null.
      const auto& s = *InRange(chart, seriesIndex);
      data.name = s.Name;
      data.element = Format("Text.Item.Series", SeriesDisplayNumber(chart, *seriesIndex));
      data.values = s.Values;
      data.categories = s.Categories;
      break;
    }
    case ChartItemKind::DataLabelOnlyA:
    case ChartItemKind::DataLabelOnlyB:
    case ChartItemKind::DataLabelChanged: {
      const auto& s = *InRange(chart, seriesIndex);
      // DataLabel has already checked this label index against the size of Labels.
      const auto& l = s.Labels[static_cast<std::size_t>(*(isA ? item.LabelA : item.LabelB))];
      // Uses the same numbering as the display text, so both name the same label.
      data.element =
          Format("Text.Item.DataLabel", SeriesDisplayNumber(chart, *seriesIndex), static_cast<long long>(l.Point) + 1);
      data.value = l.Content;
      break;
    }
    case ChartItemKind::LabelRangeChanged:
      data.element = Format("Text.Item.LabelRange", SeriesDisplayNumber(chart, *seriesIndex));
      data.value = InRange(chart, seriesIndex)->LabelRange;
      break;
    case ChartItemKind::ShapeOnlyA:
    case ChartItemKind::ShapeOnlyB:
    case ChartItemKind::ShapeChanged: {
      const auto* shape = ShapeInRange(chart, isA ? item.ShapeA : item.ShapeB);
      // ChartItem found this shape by the same lookup, so it is not null here.
      data.type = ObjectKind(*shape);
      data.value = shape->Text();
      break;
    }
  }
  return side;
}

}  // namespace Ruvex::UseCase
