#pragma once
// The report sheet of one two-way workbook comparison: a frozen header with
// the time, the comparison ID and links to the result folder and both
// workbooks, then the body of differences (TwoWayReportBody). Also the shown
// texts of cells and defined names that the other report sheets reuse.

#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "Ruvex.Core/Comparison/Books/BookComparison.h"
#include "Ruvex.Core/Model/Cell.h"
#include "Ruvex.Core/Model/DefinedName.h"
#include "Ruvex.Excel/Report/LocalDateTime.h"
#include "Ruvex.Excel/Report/ReportColumn.h"
#include "Ruvex.Excel/Report/ReportSheet.h"
#include "Ruvex.Excel/Report/ReportWorkbook.h"

namespace Ruvex::Excel::Report {

class BookReportBuilder {
 public:
  // A new workbook whose first sheet, still named "result", holds the report.
  static ReportWorkbook Build(const Core::Comparison::BookComparison& comparison, std::string_view srcA,
                              std::string_view srcB, std::string_view workDir, LocalDateTime time);

  // The sheet to fill with the report of one comparison, and the back link
  // its header opens with, when there is one.
  struct FillRequest {
    ReportSheet& Sheet;
    const Core::Comparison::BookComparison& Comparison;
    std::string_view SrcA;
    std::string_view SrcB;
    std::string_view WorkDir;
    LocalDateTime Time;
    std::optional<std::string> BackLocation = std::nullopt;
    std::optional<std::string> BackText = std::nullopt;
  };

  // Fills `Sheet`. `WorkDir` must be a result folder (ArgumentException naming
  // "outputDir" otherwise, before anything is written). With a back location
  // the header opens with a link to it, showing `BackText` or "◀ Back to list".
  static void BuildInto(const FillRequest& request);

  // The shown value: its A1 formula or value, then its link and tooltip.
  static std::string DataString(const Core::Model::Cell& cell);
  static std::string NameValue(const Core::Model::DefinedName& name);
  static std::optional<std::string> StrikeFor(const Core::Model::Cell& cell);

  // The eight column spans every two-way book sheet shares.
  static const std::shared_ptr<const std::vector<ReportColumn>>& Columns();
};

}  // namespace Ruvex::Excel::Report
