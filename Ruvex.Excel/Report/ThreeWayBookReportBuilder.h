#pragma once
// The report sheet of one three-way workbook comparison: a frozen header with
// the time, the comparison ID, links to the result folder and the three
// workbooks and a conflict box, a legend of the colours and notations, then
// the body (ThreeWayReportBody) with A on the left, the origin in the middle
// and B on the right. Used stand-alone and, with a back link, as one sheet of
// a three-way folder or tree report.

#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "Ruvex.Core/Comparison/ThreeWay/ThreeWayBookComparison.h"
#include "Ruvex.Core/Comparison/ThreeWay/ThreeWayMark.h"
#include "Ruvex.Core/Comparison/ThreeWay/ThreeWayTreeComparison.h"
#include "Ruvex.Excel/Report/LocalDateTime.h"
#include "Ruvex.Excel/Report/ReportColumn.h"
#include "Ruvex.Excel/Report/ReportSheet.h"
#include "Ruvex.Excel/Report/ReportWorkbook.h"

namespace Ruvex::Excel::Report {

// What one three-way book sheet shows besides the comparison itself.
struct ThreeWayBookSheetSpec {
  using OptText = std::optional<std::string>;
  OptText SourceO, SourceA, SourceB;  // absent: the book is not there
  std::string WorkDir;                // the result folder
  LocalDateTime Time;
  OptText BackLocation;  // a sheet of a folder report links back to its index row
  OptText BackText;
  std::optional<Core::Comparison::ThreeWay::ThreeWayMissing> Missing;
  Core::Comparison::ThreeWay::ThreeWayMark BookMark;
};

class ThreeWayBookReportBuilder {
 public:
  using OptText = std::optional<std::string>;

  // A new workbook whose first sheet holds the report. ArgumentNullException
  // naming "comparison" for a null one; workDir must be a result folder.
  static ReportWorkbook Build(const Core::Comparison::ThreeWay::ThreeWayBookComparison::Ptr& comparison,
                              const OptText& srcO, const OptText& srcA, const OptText& srcB, std::string_view workDir,
                              LocalDateTime time);
  // Fills `sheet`. ArgumentException naming "outputDir" when WorkDir is no
  // result folder, before anything is written.
  static void BuildSheet(ReportSheet& sheet, const Core::Comparison::ThreeWay::ThreeWayBookComparison& comparison,
                         const ThreeWayBookSheetSpec& spec);

  // The twelve column spans of every three-way book sheet.
  static const std::shared_ptr<const std::vector<ReportColumn>>& Columns();

 private:
  static void AppendLegend(ReportSheet& sheet);
};

}  // namespace Ruvex::Excel::Report
