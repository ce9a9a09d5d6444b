// The chart members of ExcelReader: the charts of a package sheet and the
// sheet that a chart sheet becomes.
#include "Ruvex.Excel/ExcelReader.h"
#include "Ruvex.Core/Common/CaughtFailures.h"
#include "Ruvex.Excel/Ooxml/ChartPartReader.h"
#include "Ruvex.Excel/Ooxml/DrawingNamespaces.h"

namespace Ruvex::Excel {

using Core::Model::Sheet;
using Core::Model::SheetChart;

// Null is kept for failure alone: a sheet without charts gets a non-null empty list, so
// BuildChartSheet and BuildSheet can tell "none" from "unreadable" by a null test.
ExcelReader::ChartList ExcelReader::TryReadCharts(const Formats::ZipArchive& archive, const std::string& sheetPart,
                                                  LazyChartExNames* chartExNames) {
  try {
    // Shapes drawn on top of a chart go through the same walker as sheet shapes, but in the chart
    // drawing namespace and without cell anchors, so their row and column stay 0.
    const ChartPartReader::UserShapesReader userShapes = [&](const std::string& part) {
      return ReadObjectsIn(archive, part, DrawingNamespaces::Cdr, false);
    };
    ChartPartReader::ChartExNameProvider names;
    // Passing a callback puts off the call to Get until the chart reader asks for the names. With
    // a null chartExNames the provider stays empty.
    if (chartExNames) names = [chartExNames] { return &chartExNames->Get(); };
    auto charts = ChartPartReader::Read(archive, sheetPart, userShapes, names);
    // Most sheets have none; a run over thousands of books keeps every list.
    static const auto kNoCharts = std::make_shared<const std::vector<SheetChart>>();
    if (charts.empty()) return kNoCharts;
    return std::make_shared<const std::vector<SheetChart>>(std::move(charts));
  } catch (...) {
    Core::Common::CaughtFailures::Report(std::current_exception(), "Excel.ReadCharts");
    return nullptr;
  }
}

ExcelReader::SheetPtr ExcelReader::BuildChartSheet(const Formats::ZipArchive& archive, const std::string& sheetName,
                                                   const std::string& sheetPart, LazyChartExNames* chartExNames) {
  ChartList charts = TryReadCharts(archive, sheetPart, chartExNames);
  auto sheet = std::make_shared<Sheet>(sheetName, std::vector<Core::Model::Cell>{},
                                       std::make_shared<const std::vector<Core::Model::SheetObject>>());
  sheet->SetKind(Core::Model::SheetKind::ChartSheet);
  // The null test has to come before the move on the next line, because a moved-from pointer is
  // null and would mark readable charts as unreadable.
  sheet->SetChartsUnreadable(charts == nullptr);
  sheet->SetCharts(std::move(charts));
  return sheet;
}

}  // namespace Ruvex::Excel
