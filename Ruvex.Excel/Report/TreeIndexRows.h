#pragma once
// The rows of a folder or tree report's index sheet: the header, a folder's
// row and a file's row, each with its cells and formats. Shared by the report
// built whole and the one written while a run goes on, so both give the same
// sheet.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "Ruvex.Core/Comparison/Books/TwoWayMark.h"
#include "Ruvex.Excel/Report/FormatCache.h"
#include "Ruvex.Excel/Report/LocalDateTime.h"
#include "Ruvex.Excel/Report/ReportRow.h"
#include "Ruvex.Excel/Report/ReportSheet.h"
#include "Ruvex.Excel/Report/TreeReportEntry.h"

namespace Ruvex::Excel::Report {

class TreeIndexRows {
 public:
  using OptText = std::optional<std::string>;

  // Rows 1 to 7.
  void AppendHeader(ReportSheet& sheet, LocalDateTime time, const std::string& id, const std::string& workDir,
                    const std::string& topDirA, const std::string& topDirB);
  // Fills an empty row of outline level 0.
  void FolderRow(ReportRow& row, const std::string& idText, const OptText& pathA, const OptText& pathB,
                 const OptText& linkA, const OptText& linkB, const Core::Comparison::TwoWayMark& mark,
                 const OptText& error, const std::vector<char>& virtualSides);
  // Fills an empty row of outline level 1; gives the name of the book sheet
  // the row links to, when the pair differs.
  OptText FileRow(ReportRow& row, const TreeReportEntry& entry, const OptText& folderA, const OptText& folderB,
                  const OptText& outFolderA, const OptText& outFolderB);

  // The last segment of a path after trailing separators, or the whole path
  // when that segment is empty.
  static std::string LastSegment(std::string_view path);
  // parent + "/" + name, or the name alone without a parent.
  static OptText Combine(const OptText& parent, const std::string& name);

 private:
  void Pad(ReportRow& row, bool bottom);
  void Id(ReportRow& row, std::int32_t column, const std::string& text, const OptText& link, const CellFormat& format);
  void FolderSide(ReportRow& row, char letter, std::int32_t x, const std::string& idText, const OptText& path,
                  const OptText& link, const std::vector<char>& virtualSides);
  void FileSide(ReportRow& row, const TreeReportEntry& entry, char letter, std::int32_t x, const OptText& name,
                const OptText& folderPath, const OptText& outFolder, const OptText& outFile,
                const std::string& redPrefix);

  FormatCache formats_;
};

}  // namespace Ruvex::Excel::Report
