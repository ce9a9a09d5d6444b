#pragma once
// The report of a two-way folder or folder-tree comparison: an index sheet
// listing every compared folder and workbook file with both sides, its result
// word and its error, then one two-way book sheet per differing book pair,
// each with a link back to its index row.

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "Ruvex.Core/Comparison/Books/TwoWayMark.h"
#include "Ruvex.Excel/Report/LocalDateTime.h"
#include "Ruvex.Excel/Report/ReportColumn.h"
#include "Ruvex.Excel/Report/ReportWorkbook.h"
#include "Ruvex.Excel/Report/TreeReportEntry.h"

namespace Ruvex::Excel::Report {

// The top folders of a two-way folder or tree report, its result folder, when
// it was made and where the painted copies went (absent: the result folder).
struct TreeReportSpec {
  using OptText = std::optional<std::string>;
  std::string TopA, TopB;
  std::string WorkDir;
  LocalDateTime Time;
  OptText OutputA, OutputB;
  bool Tree = false;  // a tree comparison: the root row carries the ID "1"
};

class TreeReportBuilder {
 public:
  // Entries must come in depth-first order (std::out_of_range otherwise).
  static ReportWorkbook Build(const std::vector<TreeReportEntry>& entries, const TreeReportSpec& spec);

  // Build and ReportWorkbook::Save in one, with each book sheet built only
  // while it is written, so that a report of thousands of differing books
  // never holds more than one of them. Gives the very same file.
  static void Save(const std::string& path, const std::vector<TreeReportEntry>& entries, const TreeReportSpec& spec);

  static Core::Comparison::TwoWayMark Mark(const TreeReportEntry& entry);
  // "" for a mark that shows nothing.
  static std::string Word(const Core::Comparison::TwoWayMark& mark);
  // The file entries directly inside the folder entry at `folderIndex` (-1:
  // directly under the top folders); subfolders and their contents are skipped.
  static std::vector<const TreeReportEntry*> DirectFiles(const std::vector<TreeReportEntry>& entries, int folderIndex);

  static const std::shared_ptr<const std::vector<ReportColumn>>& Columns();

 private:
  static ReportWorkbook BuildIndexAndBooks(const std::vector<TreeReportEntry>& entries, const TreeReportSpec& spec,
                                           bool fillBooksWhenSaved);
};

}  // namespace Ruvex::Excel::Report
