/*
 * Builds the bracketed, localised labels of a chart and its items and joins them to the text each
 * item carries. A comparison item enters at OfItem, which picks the indexes of one side and hands
 * series to OfSeries and data labels to OfLabel; both look the series up through InRange, so a
 * missing or outside index gives nullopt instead of an error. Display numbers stay 0-based until a
 * label is formatted, where 1 is added. Nothing is kept between calls.
 */
#include "Ruvex.Core/Model/ChartDisplayText.h"

#include <set>

#include "Ruvex.Core/Common/ArgumentErrors.h"
#include "Ruvex.Core/Model/ObjectDisplayText.h"
#include "Ruvex.Localization/Loc.h"

namespace Ruvex::Core::Model {

using Comparison::ChartItemKind;
using Localization::Loc;

namespace {
// Built by appending: GCC 12 warns falsely on a literal plus a string.
std::string Bracketed(const std::string& text) {
  std::string out = "[";
  out += text;
  out += ']';
  return out;
}
// The parts are only views, so the strings behind them must outlive the call; temporaries written
// in the braced list do.
std::string Joined(std::initializer_list<std::string_view> parts) {
  std::string out;
  for (const auto p : parts) out += p;
  return out;
}
}  // namespace

std::string ChartDisplayText::TitleLabel() { return Bracketed(Loc::Get("ChartItem.Title")); }

std::string ChartDisplayText::AxisTitlesLabel() { return Bracketed(Loc::Get("ChartItem.AxisTitles")); }

std::vector<int> ChartDisplayText::SeriesNumbers(const SheetChart& chart) {
  const auto& series = chart.Series();
  // -1 is a placeholder: each slot is overwritten, either by the first loop or, for a waiting
  // series, by the second.
  std::vector<int> numbers(series.size(), -1);
  std::set<int> taken;
  std::vector<std::size_t> waiting;
  for (std::size_t i = 0; i < series.size(); ++i) {
    const auto& n = series[i].Number;
    // The insert fails when an earlier series holds the number, so the first one keeps it and a
    // duplicate waits with those that have none.
    if (n && taken.insert(*n).second)
      numbers[i] = *n;
    else
      waiting.push_back(i);
  }
  // Runs only after all stored numbers are claimed, so a filled-in number can't displace a later
  // stored one. Stored 2, none, 2, 0 give 2, 1, 3, 0: the second series skips the taken 0, the
  // third skips 1 and 2. next never needs to go back, as numbers below it are all taken.
  int next = 0;
  for (const std::size_t i : waiting) {
    while (taken.contains(next)) ++next;
    numbers[i] = next;
    taken.insert(next);
  }
  return numbers;
}

int ChartDisplayText::SeriesNumber(const SheetChart& chart, int index) {
  if (index < 0 || static_cast<std::size_t>(index) >= chart.Series().size()) return index;
  // A number depends on the whole series list, so each call works out all of them; a loop over
  // series is better served by one SeriesNumbers call.
  return SeriesNumbers(chart)[static_cast<std::size_t>(index)];
}

std::string ChartDisplayText::SeriesLabel(int number) {
  // Widened before adding 1, so the largest int does not overflow.
  return Bracketed(Loc::Format("Text.Item.Series", static_cast<long long>(number) + 1));
}

std::string ChartDisplayText::DataLabelLabel(int seriesNumber, int point) {
  return Bracketed(
      Loc::Format("Text.Item.DataLabel", static_cast<long long>(seriesNumber) + 1, static_cast<long long>(point) + 1));
}

std::string ChartDisplayText::LabelRangeLabel(int seriesNumber) {
  return Bracketed(Loc::Format("Text.Item.LabelRange", static_cast<long long>(seriesNumber) + 1));
}

std::string ChartDisplayText::SeriesFields(const ChartSeries& series, const QuoteFn& quote) {
  // Checked up front, since calling an empty std::function would throw std::bad_function_call
  // instead.
  if (!quote) throw Common::ArgumentNullException("quote");
  std::string text = Joined({Loc::Get("Text.Item.SeriesName"), ":", quote(series.Name), " ",
                             Loc::Get("ChartItem.Values"), ":", quote(series.Values)});
  if (series.Categories) text += Joined({" ", Loc::Get("ChartItem.Categories"), ":", quote(series.Categories)});
  return text;
}

std::string ChartDisplayText::OfChart(const SheetChart& chart) {
  const std::string& shown = chart.Name() ? *chart.Name() : chart.Title() ? *chart.Title() : std::string();
  return Bracketed(Loc::Get("Text.Item.Chart")) + " " + shown;
}

// An empty text shows as '' and so stays distinct from an absent one. Quotes inside the text are
// not escaped.
std::string ChartDisplayText::Quote(const OptText& text) { return text ? "'" + *text + "'" : Loc::Get("Text.None"); }

// Null for an absent, negative or too large index. Otherwise the pointer is borrowed from the
// chart, so callers must not keep it longer than the series list.
const ChartSeries* ChartDisplayText::InRange(const SheetChart& chart, std::optional<int> index) {
  if (!index || *index < 0 || static_cast<std::size_t>(*index) >= chart.Series().size()) return nullptr;
  return &chart.Series()[static_cast<std::size_t>(*index)];
}

ChartDisplayText::OptText ChartDisplayText::OfSeries(const SheetChart& chart, std::optional<int> index) {
  const ChartSeries* series = InRange(chart, index);
  if (!series) return std::nullopt;
  return SeriesLabel(SeriesNumber(chart, *index)) + " " + SeriesFields(*series, Quote);
}

ChartDisplayText::OptText ChartDisplayText::OfLabel(const SheetChart& chart, std::optional<int> seriesIndex,
                                                    std::optional<int> labelIndex) {
  const ChartSeries* series = InRange(chart, seriesIndex);
  if (!series || !labelIndex || *labelIndex < 0 || static_cast<std::size_t>(*labelIndex) >= series->Labels.size())
    return std::nullopt;
  const ChartDataLabel& label = series->Labels[static_cast<std::size_t>(*labelIndex)];
  // The label shows its stored point, not its position in Labels: the only label of a series, at
  // position 0 with Point 4, is shown as number 5.
  return DataLabelLabel(SeriesNumber(chart, *seriesIndex), label.Point) + " " + label.Content.value_or("");
}

ChartDisplayText::OptText ChartDisplayText::OfItem(const Comparison::ChartItemDiff& item, const SheetChart& chart,
                                                   bool sideA) {
  const std::optional<int> series = sideA ? item.SeriesA : item.SeriesB;
  const std::optional<int> shape = sideA ? item.ShapeA : item.ShapeB;
  const std::optional<int> label = sideA ? item.LabelA : item.LabelB;
  switch (item.Kind) {
    case ChartItemKind::Title:
      return TitleLabel() + " " + (chart.Title() ? *chart.Title() : Loc::Get("Text.None"));
    case ChartItemKind::AxisTitles: {
      if (chart.AxisTitles().empty()) return AxisTitlesLabel() + " " + Loc::Get("Text.None");
      std::string joined;
      for (const auto& t : chart.AxisTitles()) joined += (joined.empty() ? "" : ", ") + t;
      return AxisTitlesLabel() + " " + joined;
    }
    case ChartItemKind::SeriesOnlyA:
      // A series found on one side only has no text on the other, whatever index the item carries
      // there.
      return sideA ? OfSeries(chart, series) : std::nullopt;
    case ChartItemKind::SeriesOnlyB:
      return sideA ? std::nullopt : OfSeries(chart, series);
    case ChartItemKind::SeriesChanged:
      return OfSeries(chart, series);
    case ChartItemKind::ShapeOnlyA:
    case ChartItemKind::ShapeOnlyB:
    case ChartItemKind::ShapeChanged:
      // One-sided shapes get no check of the side here; the absent side comes out as nullopt
      // through its missing index.
      if (!shape || *shape < 0 || static_cast<std::size_t>(*shape) >= chart.Shapes().size()) return std::nullopt;
      return ObjectDisplayText::OfDecorated(chart.Shapes()[static_cast<std::size_t>(*shape)]);
    case ChartItemKind::DataLabelOnlyA:
    case ChartItemKind::DataLabelOnlyB:
    case ChartItemKind::DataLabelChanged:
      return OfLabel(chart, series, label);
    case ChartItemKind::LabelRangeChanged: {
      const ChartSeries* s = InRange(chart, series);
      if (!s) return std::nullopt;
      return LabelRangeLabel(SeriesNumber(chart, *series)) + " " + Quote(s->LabelRange);
    }
  }
  // Reached only by a kind that no case above handles, since each case returns.
  throw Common::ArgumentOutOfRangeException("item", "未知のグラフ要素の種類");
}

}  // namespace Ruvex::Core::Model
