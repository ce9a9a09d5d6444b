#pragma once
// The book sheets of a folder or tree report written as the pairs finish,
// into an unnamed temporary file, so that a run keeps no comparison until the
// report is saved. What only the save knows stays open in the text: each cell
// format's index (the index sheet, written first, registers its formats
// before these) and the run's time; the save fills them in and hands over the
// very text the sheets would have been written as then.

#include <cstdint>
#include <string>
#include <unordered_map>
#include <vector>

#include "Ruvex.Core/Common/Platform/SpoolFile.h"
#include "Ruvex.Excel/Report/CellFormat.h"
#include "Ruvex.Excel/Report/LocalDateTime.h"
#include "Ruvex.Excel/Report/ReportCell.h"
#include "Ruvex.Excel/Report/ReportSheet.h"
#include "Ruvex.Excel/Report/ReportStyleRegistry.h"
#include "Ruvex.Excel/Report/ReportWorkbook.h"

namespace Ruvex::Excel::Report {

class BookSheetSpool {
 public:
  // The file lives in `folder`, readable by this process only, and vanishes
  // with the spool. Throws std::system_error when it cannot be made.
  explicit BookSheetSpool(const std::string& folder);

  // Writes `sheet` (never the workbook's first) and its links; `timeCell`,
  // one of its number cells, gets the time given to WriteAll. Throws
  // std::system_error when the file cannot be written.
  void Add(const ReportSheet& sheet, const ReportCell* timeCell);
  std::size_t Count() const noexcept { return sizes_.size(); }
  // The one number among a book sheet's frozen header rows: the run's time,
  // for Add. Throws std::logic_error when there is none or more than one.
  static const ReportCell& HeaderTimeCell(const ReportSheet& sheet);

  // Hands each sheet's parts over in order, once.
  void WriteAll(ReportStyleRegistry& registry, LocalDateTime time, const ReportWorkbook::SheetParts& parts);

 private:
  struct PartSizes {
    std::uint64_t Sheet;
    std::uint64_t Links;  // 0: no relationships part
  };
  std::uint32_t FormatId(const CellFormat& format);

  Core::Common::Platform::SpoolFile file_;
  std::vector<PartSizes> sizes_;
  std::vector<CellFormat> formats_;
  std::unordered_map<const void*, std::uint32_t> formatIds_;
};

}  // namespace Ruvex::Excel::Report
