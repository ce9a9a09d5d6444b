#pragma once
// The report of a three-way folder or tree comparison: an index sheet that
// lists every folder and workbook file with its O, A and B sides, what A and
// what B changed, a conflict mark and a note, then one three-way book sheet
// per file with a comparison to show, each linking back to its index row.

#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "Ruvex.Core/Comparison/ThreeWay/ThreeWayMark.h"
#include "Ruvex.Excel/Report/LocalDateTime.h"
#include "Ruvex.Excel/Report/ReportColumn.h"
#include "Ruvex.Excel/Report/ReportWorkbook.h"
#include "Ruvex.Excel/Report/ThreeWayTreeReportEntry.h"

namespace Ruvex::Excel::Report {

// The folders a three-way folder report names: the three compared top
// folders, the result folder, and the output folder of each side (absent
// when that side has none).
struct ThreeWayTreeReportSpec {
  using OptText = std::optional<std::string>;
  std::string TopO, TopA, TopB;
  std::string WorkDir;
  LocalDateTime Time;
  OptText OutputO, OutputA, OutputB;
  bool Tree = false;  // a tree comparison: the root row carries the ID "1"
};

class ThreeWayTreeReportBuilder {
 public:
  using Entries = std::vector<ThreeWayTreeReportEntry>;

  // Entries in depth-first order (std::out_of_range otherwise). Book sheets
  // are filled right away.
  static ReportWorkbook Build(const Entries& entries, const ThreeWayTreeReportSpec& spec);
  // Build and ReportWorkbook::Save in one, each book sheet built only while
  // it is written, so that a report never holds more than one of them.
  static void Save(const std::string& path, const Entries& entries, const ThreeWayTreeReportSpec& spec);

  // The mark of a folder row from the marks of the files directly in it; the
  // root's differing top-folder names are no renaming.
  static Core::Comparison::ThreeWay::ThreeWayMark FolderMark(const ThreeWayTreeReportEntry& folder,
                                                             const std::vector<const ThreeWayTreeReportEntry*>& files);
  // The file entries directly inside the folder entry at `folderIndex` (-1:
  // directly under the top folders).
  static std::vector<const ThreeWayTreeReportEntry*> DirectFiles(const Entries& entries, int folderIndex);

  // "Changed" ("?" when uncertain) for a side that only changed content, the
  // operation word, "Renamed", or the word and "renamed" joined.
  static std::string UnitWords(const Core::Comparison::ThreeWay::MarkSide& side, bool uncertain);

  static const std::shared_ptr<const std::vector<ReportColumn>>& Columns();

 private:
  static ReportWorkbook BuildIndexAndBooks(const Entries& entries, const ThreeWayTreeReportSpec& spec,
                                           bool fillBooksWhenSaved);
};

}  // namespace Ruvex::Excel::Report
