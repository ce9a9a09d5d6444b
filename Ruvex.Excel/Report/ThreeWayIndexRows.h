#pragma once
// The rows of a three-way folder or tree report's index sheet: the header, a
// folder's row and a file's row, with the formats they share parsed once.
// Shared by the report built whole and the one written while a run goes on,
// so both give the same sheet.

#include <array>
#include <cstdint>
#include <optional>
#include <string>

#include "Ruvex.Core/Comparison/ThreeWay/ThreeWayMark.h"
#include "Ruvex.Excel/Report/FormatCache.h"
#include "Ruvex.Excel/Report/ReportRow.h"
#include "Ruvex.Excel/Report/ReportSheet.h"
#include "Ruvex.Excel/Report/ThreeWayTreeReportBuilder.h"
#include "Ruvex.Excel/Report/ThreeWayTreeReportEntry.h"

namespace Ruvex::Excel::Report {

class ThreeWayIndexRows {
 public:
  using OptText = std::optional<std::string>;
  using Paths = std::array<OptText, 3>;  // O, A, B
  using ThreeWayMark = Core::Comparison::ThreeWay::ThreeWayMark;

  // The three top folders as the index shows them: full paths.
  static Paths Tops(const ThreeWayTreeReportSpec& spec);
  // The root row's entry: the top folders' last segments, the output folders.
  static ThreeWayTreeReportEntry RootEntry(const ThreeWayTreeReportSpec& spec);
  // Names and lays out the index sheet, then adds rows 1 to 8.
  void StartSheet(ReportSheet& index, const ThreeWayTreeReportSpec& spec);
  // Fills an empty row of outline level 0.
  void FolderRow(ReportRow& row, const ThreeWayTreeReportEntry& entry, const Paths& paths, const ThreeWayMark& mark);
  // Fills an empty row of outline level 1; gives the name of the entry's book
  // sheet when it has one.
  OptText FileRow(ReportRow& row, const ThreeWayTreeReportEntry& entry, const Paths& folders, const Paths& outFolders);

 private:
  void AppendHeader(ReportSheet& sheet, const ThreeWayTreeReportSpec& spec, const std::string& id, const Paths& tops);
  // A side's first column and its edges: O is set apart by double lines.
  struct SideColumns {
    char Letter;
    std::int32_t X;
    const char* LeftEdge;
    const char* RightStyle;
  };
  static constexpr SideColumns kSides[3] = {
      {'O', 7, "left=double:auto ", "double"},
      {'A', 2, "left=thin:auto ", "thin"},
      {'B', 12, "left=thin:auto ", "thin"},
  };

  void Pad(ReportRow& row, bool bottom);
  void Id(ReportRow& row, std::int32_t column, const std::string& text, const OptText& link, const CellFormat& format);
  // The change cell of one side: its words and fill, the book sheet it
  // links to when painted, and its left and right border styles.
  struct ChangeCell {
    ReportRow& Row;
    std::int32_t Column;
    const std::string& Words;
    const std::string& Fill;
    const OptText& SheetName;
    const char* Left;
    const char* Right;
    bool Painted;
  };
  void Change(const ChangeCell& cell);

  FormatCache formats_;
};

}  // namespace Ruvex::Excel::Report
