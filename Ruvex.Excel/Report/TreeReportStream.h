#pragma once
// The report of a folder or tree comparison written while the run goes on:
// each index row goes to a temporary file as its entry comes, so that a run
// over thousands of files keeps no rows in memory, and Save assembles the
// same workbook TreeReportBuilder::Save gives for the same entries. A folder's
// row waits (in memory) until every entry below it has come, since its mark
// sums up the files directly inside it. A differing pair's book sheet is
// written to another temporary file as it comes; only its name is kept.

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "Ruvex.Excel/Report/BookSheetSpool.h"
#include "Ruvex.Excel/Report/LocalDateTime.h"
#include "Ruvex.Excel/Report/ReportRowSpool.h"
#include "Ruvex.Excel/Report/TreeIndexRows.h"
#include "Ruvex.Excel/Report/TreeReportEntry.h"

namespace Ruvex::Excel::Report {

class TreeReportStream {
 public:
  // The temporary file goes into `workDir`, the run's result folder, which
  // must exist. Arguments as for TreeReportBuilder::Build.
  TreeReportStream(std::string_view topDirA, std::string_view topDirB, std::string_view workDir, bool tree,
                   const std::optional<std::string>& outputDirA, const std::optional<std::string>& outputDirB);

  // Entries come in depth-first order (std::out_of_range otherwise). Gives
  // the entry's position, counting from 0.
  std::size_t Add(const TreeReportEntry& entry);
  // The folder entry at `position`, which may still change until an entry
  // at its depth or above comes (std::logic_error after that).
  TreeReportEntry& OpenFolder(std::size_t position);

  // Writes the workbook to `path`, which must not exist.
  void Save(const std::string& path, LocalDateTime time);

 private:
  struct PendingFolder {
    std::size_t Position;
    std::size_t Slot;
    TreeReportEntry Entry;
    TreeIndexRows::OptText PathA, PathB;
    bool AnyFile = false;      // a direct file shows something
    bool CertainFile = false;  // a direct file surely differs
  };
  // The index rows before the entries': the header and the root row.
  static constexpr std::int32_t kHeadRows = 8;

  void CloseFoldersFrom(std::int32_t depth);

  std::string workDir_;
  std::string id_;
  std::string dirA_, dirB_;
  bool tree_;
  TreeIndexRows::OptText linkA_, linkB_;
  std::shared_ptr<ReportRowSpool> spool_;
  TreeIndexRows rows_;
  ReportRow scratch_;
  std::vector<TreeIndexRows::OptText> pathsA_, pathsB_, outsA_, outsB_;
  std::vector<PendingFolder> open_;
  bool rootAny_ = false, rootCertain_ = false;
  std::size_t added_ = 0;
  std::string indexName_;
  std::vector<std::string> bookNames_;
  std::optional<BookSheetSpool> books_;  // made with the first book sheet
};

}  // namespace Ruvex::Excel::Report
