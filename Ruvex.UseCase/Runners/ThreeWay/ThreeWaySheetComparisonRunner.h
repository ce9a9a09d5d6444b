#pragma once
// Compares one chosen worksheet of each of three workbooks (the base O and
// two derived A and B) in one call: reads only the sheets it needs (a
// workbook named by two sides is read once), composes O against A and O
// against B, and paints and reports through the three-way book runner's
// step, around a one-sheet book comparison. Always writes its outputs.

#include <optional>
#include <string>
#include <vector>

#include "Ruvex.Core/Comparison/ComparisonOptions.h"
#include "Ruvex.Core/Comparison/ThreeWay/ThreeWayBookComparison.h"
#include "Ruvex.Core/Comparison/ThreeWay/ThreeWayUnitComparison.h"
#include "Ruvex.Excel/Errors/BookReadDiagnostics.h"
#include "Ruvex.UseCase/Runners/ThreeWay/ThreeWayRunSettings.h"
#include "Ruvex.UseCase/Runners/ThreeWayPainted.h"

namespace Ruvex::UseCase {

// The workbook and the sheet of each side.
struct ThreeWaySheets {
  std::string SrcO, SheetO;
  std::string SrcA, SheetA;
  std::string SrcB, SheetB;
};

struct ThreeWaySheetComparisonResult {
  Core::Comparison::ThreeWay::ThreeWayUnitComparison Comparison;
  Excel::BookReadDiagnostics ReadDiagnostics = Excel::BookReadDiagnostics::Empty();
  std::vector<std::string> OutputPaths;
  std::string ReportPath;
  ThreeWayPainted Painted;
  // The one-sheet book the copies were painted and the report written from.
  Core::Comparison::ThreeWay::ThreeWayBookComparison::Ptr Book;

  friend bool operator==(const ThreeWaySheetComparisonResult&, const ThreeWaySheetComparisonResult&) = default;
};

class ThreeWaySheetComparisonRunner {
 public:
  // Throws ArgumentNullException naming "srcO", "sheetO", "srcA", "sheetA",
  // "srcB", "sheetB", "outputDir" for an empty one; refuses a sheet compared
  // with itself; a missing sheet is SheetNotFoundException listing the book's sheets.
  static ThreeWaySheetComparisonResult Run(const ThreeWaySheets& sheets,
                                           const Core::Comparison::ComparisonOptions& options,
                                           const std::string& outputDir, const ThreeWayRunSettings& settings);
};

}  // namespace Ruvex::UseCase
