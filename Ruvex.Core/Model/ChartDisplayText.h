#pragma once
// The short, localised texts of charts and chart items that every presentation
// of a result shows: title, axis titles, series, data labels, label ranges,
// shapes inside a chart, and the display numbers of series.

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "Ruvex.Core/Comparison/Objects/ChartItemDiff.h"
#include "Ruvex.Core/Model/SheetChart.h"

namespace Ruvex::Core::Model {

class ChartDisplayText {
 public:
  using OptText = std::optional<std::string>;
  using QuoteFn = std::function<std::string(const OptText&)>;

  static std::string TitleLabel();
  static std::string AxisTitlesLabel();

  // The 0-based display number of each series: its stored number while not
  // yet taken, else the smallest free number, in series order.
  static std::vector<int> SeriesNumbers(const SheetChart& chart);
  // The index itself when it is outside the series list.
  static int SeriesNumber(const SheetChart& chart, int index);

  static std::string SeriesLabel(int number);
  static std::string DataLabelLabel(int seriesNumber, int point);
  static std::string LabelRangeLabel(int seriesNumber);
  // Throws ArgumentNullException("quote") for an empty quote function.
  static std::string SeriesFields(const ChartSeries& series, const QuoteFn& quote);
  static std::string OfChart(const SheetChart& chart);
  // The item as shown on one side of the chart pair; nullopt when it has nothing there.
  static OptText OfItem(const Comparison::ChartItemDiff& item, const SheetChart& chart, bool sideA);
  // "'text'", or the "none" text for an absent one.
  static std::string Quote(const OptText& text);
  static const ChartSeries* InRange(const SheetChart& chart, std::optional<int> index);
  static OptText OfSeries(const SheetChart& chart, std::optional<int> index);
  static OptText OfLabel(const SheetChart& chart, std::optional<int> seriesIndex, std::optional<int> labelIndex);
};

}  // namespace Ruvex::Core::Model
