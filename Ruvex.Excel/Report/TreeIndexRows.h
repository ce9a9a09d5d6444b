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
  // One folder's row: its ID, its shown path and the folder it links to on
  // each side, its mark, its error and the sides where it could not be read.
  struct FolderLine {
    const std::string& IdText;
    const OptText& PathA;
    const OptText& PathB;
    const OptText& LinkA;
    const OptText& LinkB;
    const Core::Comparison::TwoWayMark& Mark;
    const OptText& Error;
    const std::vector<char>& VirtualSides;
  };
  // Fills an empty row of outline level 0.
  void FolderRow(ReportRow& row, const FolderLine& line);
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
  // One side of a file's row: its letter and first column, the file's name,
  // its folder, the output folder and painted copy it links to, and the
  // format prefix that shows a difference in red.
  struct FileCells {
    char Letter;
    std::int32_t X;
    const OptText& Name;
    const OptText& FolderPath;
    const OptText& OutFolder;
    const OptText& OutFile;
    const std::string& RedPrefix;
  };
  void FileSide(ReportRow& row, const TreeReportEntry& entry, const FileCells& cells);

  FormatCache formats_;
};

}  // namespace Ruvex::Excel::Report
