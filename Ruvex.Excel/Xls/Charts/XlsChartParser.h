#pragma once
// Turns the records of one legacy chart substream into the chart the package
// reader gives for the same chart: title, axis titles, series (name, values,
// categories as formula text or cached literals, data labels), the chart's
// name and anchor and the shapes drawn on it. ClassifySeries tells real series
// from the SERIES records of trendlines and error bars and orders the real
// ones for display; the legacy chart painter finds the series it colours
// through it.

#include <functional>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "Ruvex.Core/Model/SheetChart.h"
#include "Ruvex.Excel/Xls/Drawing/XlsSheetDrawing.h"
#include "Ruvex.Excel/Xls/Formula/Ptg.h"

namespace Ruvex::Excel::Xls {

class XlsChartParser {
 public:
  struct XlsSeriesSlot {
    // Real series: position in display order; auxiliary: -1.
    int Index = -1;
    // Auxiliary series: the Index of the series it belongs to, or -1.
    int Parent = -1;
    // Real series: the formatting number of its whole-series DATAFORMAT.
    std::optional<int> Number;

    bool IsAuxiliary() const noexcept { return Index < 0; }
    std::string ToString() const;
    friend bool operator==(const XlsSeriesSlot&, const XlsSeriesSlot&) = default;
  };
  using RawRecord = std::pair<int, std::string_view>;  // (sid, body)
  using FormulaText = std::function<std::string(const std::vector<Ptg>& tokens)>;

  struct ChartPlace {
    int AnchorRow = 0;
    int AnchorColumn = 0;
    std::optional<std::string> Name;
  };

  // One slot per SERIES record, in record order.
  static std::vector<XlsSeriesSlot> ClassifySeries(const std::vector<RawRecord>& records);
  static Core::Model::SheetChart Parse(const std::vector<XlsChartRecord>& records, const ChartPlace& place,
                                       const FormulaText& formulaText, std::vector<Core::Model::SheetObject> shapes);
};

}  // namespace Ruvex::Excel::Xls
