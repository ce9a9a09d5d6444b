#pragma once
// The report of a three-way folder or tree comparison written while the run
// goes on: each index row goes to a temporary file as its entry comes, and
// each file's book sheet to another as soon as its comparison is known, so
// that a run over thousands of file triples keeps neither rows nor
// comparisons in memory. Save assembles the same workbook
// ThreeWayTreeReportBuilder::Save gives for the same entries. A folder's row
// waits (in memory) until every entry below it has come, since its mark sums
// up the files directly inside it.

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "Ruvex.Core/Comparison/ThreeWay/ThreeWayMarkTally.h"
#include "Ruvex.Excel/Report/BookSheetSpool.h"
#include "Ruvex.Excel/Report/LocalDateTime.h"
#include "Ruvex.Excel/Report/ReportRowSpool.h"
#include "Ruvex.Excel/Report/ThreeWayIndexRows.h"
#include "Ruvex.Excel/Report/ThreeWayTreeReportBuilder.h"
#include "Ruvex.Excel/Report/ThreeWayTreeReportEntry.h"

namespace Ruvex::Excel::Report {

class ThreeWayTreeReportStream {
 public:
  // The temporary files go into spec.WorkDir, the run's result folder, which
  // must exist. The output folders are the ones the save will find; the
  // time is the save's.
  explicit ThreeWayTreeReportStream(const ThreeWayTreeReportSpec& spec);

  // Entries come in depth-first order (std::out_of_range otherwise). Gives
  // the entry's position, counting from 0.
  std::size_t Add(const ThreeWayTreeReportEntry& entry);
  // The folder entry at `position`, which may still change until an entry
  // at its depth or above comes (std::logic_error after that).
  ThreeWayTreeReportEntry& OpenFolder(std::size_t position);

  // Writes the workbook to `path`, which must not exist.
  void Save(const std::string& path, LocalDateTime time);

 private:
  using Paths = ThreeWayIndexRows::Paths;
  struct PendingFolder {
    std::size_t Position;
    std::size_t Slot;
    ThreeWayTreeReportEntry Entry;
    Paths Shown;
    Core::Comparison::ThreeWay::ThreeWayMarkTally Files;  // of the files directly inside
  };
  // The index rows before the entries': the header and the root row.
  static constexpr std::int32_t kHeadRows = 9;

  void CloseFoldersFrom(std::int32_t depth);

  ThreeWayTreeReportSpec spec_;
  std::shared_ptr<ReportRowSpool> spool_;
  ThreeWayIndexRows rows_;
  std::vector<Paths> paths_, outs_;  // per depth: the shown folder paths and the output folders
  std::vector<PendingFolder> open_;
  Core::Comparison::ThreeWay::ThreeWayMarkTally rootFiles_;
  std::size_t added_ = 0;
  std::string indexName_;
  std::vector<std::string> bookNames_;
  std::optional<BookSheetSpool> books_;  // made with the first book sheet
};

}  // namespace Ruvex::Excel::Report
