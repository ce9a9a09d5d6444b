/*
 * Lays out the rows of the index sheet cell by cell, with formats looked up by a text spec in one
 * cache shared by the whole object. Column numbers count from 0, so 2 is C and 11 is L: side A
 * takes 2 to 5, the result word 6, side B 7 to 10 and the error 11. Folder rows and file rows each
 * go through one helper per side, so A and B follow the same rules. The header has to be appended
 * first, since the report builder freezes and filters at its seventh row.
 */
#include "Ruvex.Excel/Report/TreeIndexRows.h"

#include <algorithm>

#include "Ruvex.Core/Comparison/Books/TwoWayMarks.h"
#include "Ruvex.Excel/Report/ProductNotice.h"
#include "Ruvex.Excel/Report/ReportWorkbook.h"
#include "Ruvex.Excel/Report/TreeReportBuilder.h"
#include "Ruvex.Localization/Loc.h"

namespace Ruvex::Excel::Report {

namespace {

using namespace Ruvex::Core::Comparison;
using Localization::Loc;

bool IndexRowHasSide(const std::vector<char>& sides, char letter) {
  return std::find(sides.begin(), sides.end(), letter) != sides.end();
}

// C to L.
constexpr std::size_t kIndexRowCells = 10;

}  // namespace

std::string TreeIndexRows::LastSegment(std::string_view path) {
  std::string_view trimmed = path;
  while (!trimmed.empty() && (trimmed.back() == '/' || trimmed.back() == '\\')) trimmed.remove_suffix(1);
  // The trimmed path no longer ends in a separator, so the segment is empty only when trimming
  // left nothing: "data/new/" gives "new", while "/" trims to nothing and comes back whole as "/".
  const auto slash = trimmed.find_last_of("/\\");
  const std::string_view segment = slash == std::string_view::npos ? trimmed : trimmed.substr(slash + 1);
  return segment.empty() ? std::string(path) : std::string(segment);
}

// The result is set even without a parent: "old" and "sub" make "old/sub", and "sub" alone stays
// "sub". Whether a folder has no path on a side is therefore for the caller to decide.
TreeIndexRows::OptText TreeIndexRows::Combine(const OptText& parent, const std::string& name) {
  return parent ? *parent + "/" + name : name;
}

// Adds exactly seven rows: time, comparison ID, result folder, folder A, folder B, a spacer and
// the column titles. The builder's frozen rows and filter range count on that number, so a row
// added or dropped here has to be matched there.
void TreeIndexRows::AppendHeader(ReportSheet& sheet, LocalDateTime time, const std::string& id,
                                 const std::string& workDir, const std::string& topDirA, const std::string& topDirB) {
  // Both formats are held while formats_ is asked for more, so a cache entry handed out by
  // reference must not move when others are added.
  const CellFormat& label = formats_("horizontal=right vertical=center");
  const CellFormat& folderLink = formats_("underline color=theme10 vertical=center numFmt=@");
  Pad(sheet.AddRow()
          .Text(3, Loc::Get("Report.Timestamp"), formats_("bold horizontal=right vertical=center"))
          .DateTime(4, time, formats_("bold horizontal=left vertical=center numFmt=yyyy/m/d\\ \\ h:mm"))
          .Link(11, ProductNotice::Text, ProductNotice::HomePage(), formats_("bold horizontal=right vertical=center")),
      false);
  Pad(sheet.AddRow(1)
          .Text(3, Loc::Get("Report.ComparisonId"), label)
          .Text(4, id, formats_("horizontal=left vertical=center numFmt=@")),
      false);
  Pad(sheet.AddRow(1)
          .Text(3, Loc::Get("Report.ResultFolder"), label)
          .PathLink(4, workDir, formats_("underline color=theme10 vertical=center")),
      false);
  Pad(sheet.AddRow(1).Text(3, Loc::Get("Report.CompareFolderA"), label).PathLink(4, topDirA, folderLink), false);
  Pad(sheet.AddRow(1).Text(3, Loc::Get("Report.CompareFolderB"), label).PathLink(4, topDirB, folderLink), false);
  // The spacer has no text of its own; its bottom border closes the block above the column titles.
  Pad(sheet.AddRow(), true);

  // centerContinuous centers a title across the empty cells to its right that have the same
  // alignment. The cells after each title must therefore stay blank: 【A】 spreads over columns 2 to
  // 5 and 【B】 over 7 to 10.
  const CellFormat& middle = formats_(
      "bold color=theme0 fill=theme9~-0.5 top=thin:auto bottom=thin:auto horizontal=centerContinuous vertical=center");
  sheet.AddRow()
      .Text(2, " 【A】 ",
            formats_("bold color=theme0 fill=theme9~-0.5 left=thin:auto top=thin:auto bottom=thin:auto "
                     "horizontal=centerContinuous vertical=center"))
      .Blank(3, middle)
      .Blank(4, middle)
      .Blank(5, middle)
      .Text(6, Loc::Get("Report2.Result"),
            formats_("color=theme0 fill=theme9~-0.5 left=double:theme0 right=double:theme0 top=thin:auto "
                     "bottom=thin:auto horizontal=center vertical=center numFmt=@"))
      .Text(7, "【B】",
            formats_("bold color=theme0 fill=theme9~-0.5 left=thin:theme0 top=thin:auto bottom=thin:auto "
                     "horizontal=centerContinuous vertical=center"))
      .Blank(8, middle)
      .Blank(9, middle)
      .Blank(10, formats_("bold color=theme0 fill=theme9~-0.5 right=thin:auto top=thin:auto bottom=thin:auto "
                          "horizontal=centerContinuous vertical=center"));
}

// The line holds references, often to temporaries made in the caller's argument, so nothing in it
// may be kept after the call returns.
void TreeIndexRows::FolderRow(ReportRow& row, const FolderLine& line) {
  const std::string& idText = line.IdText;
  const std::vector<char>& virtualSides = line.VirtualSides;
  const OptText& error = line.Error;
  row.ReserveCells(kIndexRowCells);
  FolderSide(row, 'A', 2, idText, line.PathA, line.LinkA, virtualSides);
  const std::string word = TreeReportBuilder::Word(line.Mark);
  // The word is empty only when content and naming are both the same. The cell still gets its fill
  // and borders, so the colored band of the folder row has no gap.
  if (!word.empty()) {
    row.Text(6, word,
             formats_("fill=theme9~0.6 left=double:auto right=double:auto top=thin:auto bottom=thin:auto "
                      "horizontal=center vertical=center shrinkToFit=1 numFmt=@"));
  } else {
    row.Blank(6, formats_("fill=theme9~0.6 left=double:auto right=double:auto top=thin:auto bottom=thin:auto "
                          "horizontal=center vertical=center"));
  }
  FolderSide(row, 'B', 7, idText, line.PathB, line.LinkB, virtualSides);
  if (error) {
    row.Text(11, *error, formats_("color=FF0000 numFmt=@"));
  } else {
    row.Blank(11, CellFormat());
  }
}

TreeIndexRows::OptText TreeIndexRows::FileRow(ReportRow& row, const TreeReportEntry& entry, const OptText& folderA,
                                              const OptText& folderB, const OptText& outFolderA,
                                              const OptText& outFolderB) {
  row.ReserveCells(kIndexRowCells);
  const TwoWayMark mark = TreeReportBuilder::Mark(entry);
  // Red covers certain and possible differences alike, and colors the word, the file's ID and its
  // name. A file found on one side only keeps the normal color.
  const bool red = mark.Content == TwoWayContent::Differs || mark.Content == TwoWayContent::MaybeDiffers;
  const std::string redPrefix = red ? "color=FF0000 " : "";

  OptText sheetName;
  // A sheet is named only when the comparison also carries a mark. Folder ID "2" and file number 3
  // give "2-3"; with an empty ID the name is just "3". Sheet names must be unique in a workbook,
  // so ID and number together must not repeat among such files.
  if (entry.PairComparison && TwoWayMarks::Of(*entry.PairComparison).Any()) {
    sheetName = entry.DirId.empty() ? std::to_string(entry.FileNo) : entry.DirId + "-" + std::to_string(entry.FileNo);
  }

  FileSide(row, entry,
           {.Letter = 'A',
            .X = 2,
            .Name = entry.NameA,
            .FolderPath = folderA,
            .OutFolder = outFolderA,
            .OutFile = entry.OutputA,
            .RedPrefix = redPrefix});
  const std::string word = TreeReportBuilder::Word(mark);
  const CellFormat& wordFormat =
      formats_(std::string(sheetName ? "underline " : "") + redPrefix +
               "left=double:auto right=double:auto top=thin:auto bottom=thin:auto horizontal=center vertical=center" +
               (word.empty() ? "" : " shrinkToFit=1") + " numFmt=@");
  // The link is written before its target exists. The caller has to add a sheet under the returned
  // name, or the link leads nowhere.
  if (sheetName) {
    row.LinkInternal(6, word, ReportWorkbook::SheetLocation(*sheetName, "A1"), wordFormat);
  } else {
    row.Text(6, word, wordFormat);
  }
  FileSide(row, entry,
           {.Letter = 'B',
            .X = 7,
            .Name = entry.NameB,
            .FolderPath = folderB,
            .OutFolder = outFolderB,
            .OutFile = entry.OutputB,
            .RedPrefix = redPrefix});
  if (entry.Error) {
    row.Text(11, *entry.Error, formats_("color=FF0000 numFmt=@"));
  } else {
    row.Text(11, "", CellFormat());
  }
  return sheetName;
}

// Fills only the cells still empty, so it has to run after the row's own texts and links are set.
// Column 11 is left alone.
void TreeIndexRows::Pad(ReportRow& row, bool bottom) {
  const std::string b = bottom ? "bottom=thin:auto " : "";
  const CellFormat& underline = formats_("underline " + b + "horizontal=right vertical=center");
  const CellFormat& plain = formats_(b + "vertical=center");
  for (const int column : {2, 4, 7, 9}) row.BlankIfEmpty(column, underline);
  for (const int column : {3, 5, 8, 10}) row.BlankIfEmpty(column, plain);
  row.BlankIfEmpty(6, formats_(b + "horizontal=center vertical=center"));
}

// Callers pass an underlined format, made for a link. Without a link the same text is written with
// the underline taken off, so it does not look clickable.
void TreeIndexRows::Id(ReportRow& row, std::int32_t column, const std::string& text, const OptText& link,
                       const CellFormat& format) {
  if (link) {
    row.Link(column, text, *link, format);
  } else {
    row.Text(column, text, format.WithUnderline(false));
  }
}

// Writes four cells from x on: ID, path and two blanks. An unreadable side is tested before the
// path, so it shows its notice even when a path is known. Letter A with ID "1" shows as 【A1】, and
// with an empty ID as 【A】.
void TreeIndexRows::FolderSide(ReportRow& row, char letter, std::int32_t x, const std::string& idText,
                               const OptText& path, const OptText& link, const std::vector<char>& virtualSides) {
  const CellFormat& idBlank = formats_(
      "fill=theme9~0.6 left=thin:auto top=thin:auto bottom=thin:auto horizontal=right vertical=center numFmt=@");
  const CellFormat& pathFormat = formats_("fill=theme9~0.6 top=thin:auto bottom=thin:auto vertical=center numFmt=@");
  if (IndexRowHasSide(virtualSides, letter)) {
    row.Blank(x, idBlank).Text(x + 1, Loc::Get("Text.No.FolderUnreadable"), pathFormat);
  } else if (path) {
    Id(row, x, "【" + std::string(1, letter) + idText + "】", link,
       formats_("underline fill=theme9~0.6 left=thin:auto top=thin:auto bottom=thin:auto horizontal=right "
                "vertical=center numFmt=@"));
    row.Text(x + 1, *path, pathFormat);
  } else {
    row.Blank(x, idBlank).Text(x + 1, Loc::Get("Text.None"), pathFormat);
  }
  // Only side B draws a right border, as it ends the table; side A ends at the double border of
  // the result column.
  row.Blank(x + 2, formats_("fill=theme9~0.6 top=thin:auto bottom=thin:auto horizontal=right vertical=center"))
      .Blank(x + 3, formats_(std::string("fill=theme9~0.6 ") + (letter == 'B' ? "right=thin:auto " : "") +
                             "top=thin:auto bottom=thin:auto vertical=center"));
}

// Writes four cells from x on: folder ID, folder path, file ID and file name. Either all four are
// filled, or the first three stay blank and the last one says why the side has no file.
void TreeIndexRows::FileSide(ReportRow& row, const TreeReportEntry& entry, const FileCells& cells) {
  const char letter = cells.Letter;
  const std::int32_t x = cells.X;
  const OptText& name = cells.Name;
  const OptText& folderPath = cells.FolderPath;
  const OptText& outFolder = cells.OutFolder;
  const OptText& outFile = cells.OutFile;
  const std::string& redPrefix = cells.RedPrefix;
  const std::string r = letter == 'B' ? "right=thin:auto " : "";
  // Needs no initial value: each branch either sets it or returns before it is read.
  const char* key;
  if (IndexRowHasSide(entry.VirtualSides, letter)) {
    key = "Text.No.FolderUnreadable";
  } else if (name && folderPath) {
    // For side A, folder ID "2" and file number 3, the cells read 【A2】 and 【A2-3】. The first links
    // to the output folder and the second to the file's copy, each only when that path is set.
    const std::string side(1, letter);
    Id(row, x, "【" + side + entry.DirId + "】", outFolder,
       formats_("underline color=theme9~0.6 left=thin:auto top=thin:auto bottom=thin:auto horizontal=right "
                "vertical=center numFmt=@"));
    row.Text(x + 1, *folderPath, formats_("color=theme9~0.6 top=thin:auto bottom=thin:auto vertical=center numFmt=@"));
    Id(row, x + 2, "【" + side + entry.DirId + "-" + std::to_string(entry.FileNo) + "】", outFile,
       formats_("underline " + redPrefix + "top=thin:auto bottom=thin:auto horizontal=right vertical=center numFmt=@"));
    row.Text(x + 3, *name, formats_(redPrefix + r + "top=thin:auto bottom=thin:auto vertical=center numFmt=@"));
    return;
  } else {
    // A known folder means that just the file is missing on this side; without one the folder
    // itself is missing here.
    key = folderPath ? "Text.None" : "Text.No.Folder";
  }
  row.Blank(x, formats_("left=thin:auto top=thin:auto bottom=thin:auto horizontal=right vertical=center numFmt=@"))
      .Blank(x + 1, formats_("top=thin:auto bottom=thin:auto vertical=center numFmt=@"))
      .Blank(x + 2, formats_("top=thin:auto bottom=thin:auto horizontal=right vertical=center numFmt=@"))
      .Text(x + 3, Loc::Get(key), formats_(r + "top=thin:auto bottom=thin:auto vertical=center numFmt=@"));
}

}  // namespace Ruvex::Excel::Report
