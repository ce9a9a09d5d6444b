/*
 * Writes the rows of the index sheet of a three-way folder or tree report, with A on the left, O
 * in the middle, B on the right and a change column on either side of O. StartSheet sets up the
 * sheet and its heading block; FolderRow and FileRow then fill rows that the caller supplies.
 * Arrays of three follow the order O, A, B, so one index selects a side's path, name, output and
 * column group. Both row methods leave the choice of fill and link in the change columns to
 * Change, and the linking of identifiers to Id.
 */
#include "Ruvex.Excel/Report/ThreeWayIndexRows.h"

#include <algorithm>

#include "Ruvex.Excel/Painting/OutputNaming.h"
#include "Ruvex.Excel/Report/ProductNotice.h"
#include "Ruvex.Excel/Report/ReportWorkbook.h"
#include "Ruvex.Excel/Report/TreeIndexRows.h"
#include "Ruvex.Localization/Loc.h"

namespace Ruvex::Excel::Report {

using Localization::Loc;
using OptText = ThreeWayIndexRows::OptText;

namespace {

bool HasSideLetter(const std::vector<char>& sides, char letter) {
  return std::find(sides.begin(), sides.end(), letter) != sides.end();
}

}  // namespace

// Fills just the cells not yet written, so it has to run after the row's own cells; run first, it
// would find the whole row empty. Columns 16 and 17 are left alone. With `bottom` set, the lower
// borders draw the line above the table heading.
void ThreeWayIndexRows::Pad(ReportRow& row, bool bottom) {
  const std::string b = bottom ? " bottom=thin:auto" : "";
  const CellFormat& id = formats_("underline" + b + " horizontal=right vertical=center");
  const CellFormat& plain = formats_((bottom ? "bottom=thin:auto " : "") + std::string("vertical=center"));
  const CellFormat& change =
      formats_((bottom ? "bottom=thin:auto " : "") + std::string("horizontal=center vertical=center"));
  for (const int column : {2, 4, 7, 9, 12, 14}) row.BlankIfEmpty(column, id);
  for (const int column : {3, 5, 8, 10, 13, 15}) row.BlankIfEmpty(column, plain);
  for (const int column : {6, 11}) row.BlankIfEmpty(column, change);
}

// Callers pass an underlined format meant for a link. Without a link the underline is taken off,
// so that plain text does not look clickable.
void ThreeWayIndexRows::Id(ReportRow& row, std::int32_t column, const std::string& text, const OptText& link,
                           const CellFormat& format) {
  if (link) {
    row.Link(column, text, *link, format);
  } else {
    row.Text(column, text, format.WithUnderline(false));
  }
}

void ThreeWayIndexRows::Change(const ChangeCell& cell) {
  const auto& [row, column, words, fill, sheetName, left, right, painted] = cell;
  // The fill string doubles as the marker of a folder row: FolderRow passes exactly this value, so
  // the two must change together. A folder cell keeps its fill whatever `painted` says, while a
  // file cell needs `painted` to be true.
  const bool folder = fill == "fill=C6E0B4";
  const std::string fillPart = folder || painted ? fill : "";
  const CellFormat& format =
      formats_(std::string(sheetName && painted ? "underline " : "") + fillPart + (fillPart.empty() ? "" : " ") +
               "left=" + left + ":auto right=" + right +
               ":auto top=thin:auto bottom=thin:auto horizontal=center vertical=center shrinkToFit=1 numFmt=@");
  // A link needs both a detail sheet and a painted cell. The target is built from the sheet's
  // name, 2-5 giving '2-5'!A1, so the detail sheet has to be written under the name FileRow
  // returns.
  if (sheetName && painted) {
    row.LinkInternal(column, words, ReportWorkbook::SheetLocation(*sheetName, "A1"), format);
  } else if (folder && words.empty()) {
    row.Blank(column, format);
  } else {
    row.Text(column, words, format);
  }
}

ThreeWayIndexRows::Paths ThreeWayIndexRows::Tops(const ThreeWayTreeReportSpec& spec) {
  return {ReportRow::FullPath(spec.TopO), ReportRow::FullPath(spec.TopA), ReportRow::FullPath(spec.TopB)};
}

// A tree comparison numbers its top folder 1, so FolderRow writes 【A1】 for it; otherwise DirId is
// empty and the identifier is 【A】. The paths from Tops are dereferenced without a test, so
// FullPath must yield a value for the three top folders.
ThreeWayTreeReportEntry ThreeWayIndexRows::RootEntry(const ThreeWayTreeReportSpec& spec) {
  const Paths tops = Tops(spec);
  return {.Depth = -1,
          .Kind = TreeReportEntryKind::Folder,
          .DirId = spec.Tree ? "1" : "",
          .NameO = TreeIndexRows::LastSegment(*tops[0]),
          .NameA = TreeIndexRows::LastSegment(*tops[1]),
          .NameB = TreeIndexRows::LastSegment(*tops[2]),
          .OutputO = spec.OutputO,
          .OutputA = spec.OutputA,
          .OutputB = spec.OutputB};
}

void ThreeWayIndexRows::StartSheet(ReportSheet& index, const ThreeWayTreeReportSpec& spec) {
  index.Name = Loc::Get("Report.IndexSheetName");
  index.Columns = ThreeWayTreeReportBuilder::Columns();
  // Must equal the number of rows AppendHeader adds: time, ID, result folder, three compared
  // folders, a spacer and the table heading. It also relies on the sheet having no rows yet.
  index.FrozenRows = 8;
  index.FitToPage = true;
  index.Scale = 45;
  // E1 is the time cell, which AppendHeader writes to column 4 of the first row.
  index.MergedCells = std::vector<std::string>{"E1:F1"};
  AppendHeader(index, spec, OutputNaming::IdOf(spec.WorkDir), Tops(spec));
}

void ThreeWayIndexRows::AppendHeader(ReportSheet& sheet, const ThreeWayTreeReportSpec& spec, const std::string& id,
                                     const Paths& tops) {
  const CellFormat& label = formats_("horizontal=right vertical=center");
  const CellFormat& folderLink = formats_("underline color=theme10 vertical=center numFmt=@");
  // The cells are chained inside the argument, so they are in place before Pad looks for gaps.
  Pad(sheet.AddRow()
          .Text(3, Loc::Get("Report.Timestamp"), formats_("bold horizontal=right vertical=center"))
          .DateTime(4, spec.Time, formats_("bold horizontal=left vertical=center numFmt=yyyy/m/d\\ \\ h:mm"))
          .Link(16, ProductNotice::Text, ProductNotice::HomePage(), formats_("bold horizontal=right vertical=center")),
      false);
  Pad(sheet.AddRow(1)
          .Text(3, Loc::Get("Report.ComparisonId"), label)
          .Text(4, id, formats_("horizontal=left vertical=center numFmt=@")),
      false);
  Pad(sheet.AddRow(1)
          .Text(3, Loc::Get("Report.ResultFolder"), label)
          .PathLink(4, spec.WorkDir, formats_("underline color=theme10 vertical=center")),
      false);
  const char* keys[] = {"Report.CompareFolderO", "Report.CompareFolderA", "Report.CompareFolderB"};
  for (int i = 0; i < 3; ++i) {
    Pad(sheet.AddRow(1).Text(3, Loc::Get(keys[i]), label).PathLink(4, tops[static_cast<std::size_t>(i)], folderLink),
        false);
  }
  Pad(sheet.AddRow(), true);

  const std::string head = "fill=theme9~-0.5 top=thin:auto bottom=thin:auto";
  const CellFormat& middle = formats_("bold color=theme0 " + head + " horizontal=centerContinuous vertical=center");
  // This row needs no Pad because it writes columns 2 to 15 itself. A side's title stands in the
  // first of its four cells, and centerContinuous spreads it over the blanks that follow. Double
  // lines separate the O group from the change columns 6 and 11.
  sheet.AddRow()
      .Text(2, " 【A】 ",
            formats_("bold color=theme0 fill=theme9~-0.5 left=thin:auto top=thin:auto bottom=thin:auto "
                     "horizontal=centerContinuous vertical=center"))
      .Blank(3, middle)
      .Blank(4, middle)
      .Blank(5, formats_("bold color=theme0 fill=theme9~-0.5 right=thin:theme0 top=thin:auto bottom=thin:auto "
                         "horizontal=centerContinuous vertical=center"))
      .Text(6, Loc::Get("Report3.Tree.ChangeA"),
            formats_("color=theme0 fill=theme9~-0.5 left=thin:theme0 right=double:theme0 top=thin:auto "
                     "bottom=thin:auto horizontal=centerContinuous vertical=center"))
      .Text(7, " 【O】 ",
            formats_("bold color=theme0 fill=theme9~-0.5 left=double:theme0 top=thin:auto bottom=thin:auto "
                     "horizontal=centerContinuous vertical=center"))
      .Blank(8, middle)
      .Blank(9, formats_("bold " + head + " horizontal=centerContinuous vertical=center"))
      .Blank(10, formats_("bold fill=theme9~-0.5 right=double:theme0 top=thin:auto bottom=thin:auto "
                          "horizontal=centerContinuous vertical=center"))
      .Text(11, Loc::Get("Report3.Tree.ChangeB"),
            formats_("color=theme0 fill=theme9~-0.5 left=double:theme0 right=thin:theme0 top=thin:auto "
                     "bottom=thin:auto horizontal=centerContinuous vertical=center"))
      .Text(12, "【B】",
            formats_("bold color=theme0 fill=theme9~-0.5 left=thin:theme0 top=thin:auto bottom=thin:auto "
                     "horizontal=centerContinuous vertical=center"))
      .Blank(13, middle)
      .Blank(14, middle)
      .Blank(15, formats_("bold color=theme0 fill=theme9~-0.5 right=thin:auto top=thin:auto bottom=thin:auto "
                          "horizontal=centerContinuous vertical=center"));
}

void ThreeWayIndexRows::FolderRow(ReportRow& row, const ThreeWayTreeReportEntry& entry, const Paths& paths,
                                  const ThreeWayMark& mark) {
  const OptText links[3] = {entry.OutputO, entry.OutputA, entry.OutputB};
  for (std::size_t i = 0; i < 3; ++i) {
    const SideColumns& s = kSides[i];
    const std::string left = s.LeftEdge;
    const CellFormat& idBlank =
        formats_(left + "fill=theme9~0.6 top=thin:auto bottom=thin:auto horizontal=right vertical=center numFmt=@");
    const CellFormat& pathFormat = formats_("fill=theme9~0.6 top=thin:auto bottom=thin:auto vertical=center numFmt=@");
    // Tested before the path, so an unreadable folder is shown as such even when its path is
    // known. In the normal case the identifier joins side letter and DirId: DirId 2 on side A
    // gives 【A2】, linked to that side's output if there is one.
    if (HasSideLetter(entry.VirtualSides, s.Letter)) {
      row.Blank(s.X, idBlank).Text(s.X + 1, Loc::Get("Text.No.FolderUnreadable"), pathFormat);
    } else if (paths[i]) {
      Id(row, s.X, "【" + std::string(1, s.Letter) + entry.DirId + "】", links[i],
         formats_("underline " + left +
                  "fill=theme9~0.6 top=thin:auto bottom=thin:auto horizontal=right vertical=center numFmt=@"));
      row.Text(s.X + 1, *paths[i], pathFormat);
    } else {
      row.Blank(s.X, idBlank).Text(s.X + 1, Loc::Get("Text.None"), pathFormat);
    }
    row.Blank(s.X + 2, formats_("fill=theme9~0.6 top=thin:auto bottom=thin:auto horizontal=right vertical=center"))
        .Blank(s.X + 3, formats_(std::string("right=") + s.RightStyle +
                                 ":auto fill=theme9~0.6 top=thin:auto bottom=thin:auto vertical=center"));
  }
  // Without a sheet name this cell cannot become a link. The double border is on the side facing
  // O, as in the heading; for column 11 left and right are swapped.
  Change({.Row = row,
          .Column = 6,
          .Words = ThreeWayTreeReportBuilder::UnitWords(mark.A, mark.AUncertain),
          .Fill = "fill=C6E0B4",
          .SheetName = std::nullopt,
          .Left = "thin",
          .Right = "double",
          .Painted = true});
  Change({.Row = row,
          .Column = 11,
          .Words = ThreeWayTreeReportBuilder::UnitWords(mark.B, mark.BUncertain),
          .Fill = "fill=C6E0B4",
          .SheetName = std::nullopt,
          .Left = "double",
          .Right = "thin",
          .Painted = true});
  // Written even without a conflict, as empty text, so that its left border still closes the
  // table.
  row.Text(16, mark.IsConflict() ? Loc::Get("Report3.Tree.HasConflicts") : std::string(),
           formats_("bold color=FF0000 left=thin:auto horizontal=center vertical=center shrinkToFit=1 numFmt=@"));
  if (entry.Note) {
    row.Text(17, *entry.Note, formats_("color=FF0000 vertical=center numFmt=@"));
  } else {
    row.Blank(17, formats_("vertical=center"));
  }
}

OptText ThreeWayIndexRows::FileRow(ReportRow& row, const ThreeWayTreeReportEntry& entry, const Paths& folders,
                                   const Paths& outFolders) {
  const ThreeWayMark mark = entry.Mark.value_or(ThreeWayMark{});
  OptText sheetName;
  // This name serves the change cells as link target and the caller as return value. DirId 2 with
  // file 5 gives 2-5; an empty DirId gives 5. Without Detail it stays empty and the change cells
  // are plain text.
  if (entry.Detail) {
    sheetName = entry.DirId.empty() ? std::to_string(entry.FileNo) : entry.DirId + "-" + std::to_string(entry.FileNo);
  }
  // Two or more unread books count as an unverified origin even if O is not among them, and that
  // removes the links of the three file identifiers. With A alone unread, O and B stay linked;
  // with A and B unread, none is.
  const bool oUnverified = HasSideLetter(entry.UnreadSides, 'O') || entry.UnreadSides.size() > 1;
  // A note without an unread book puts both sides in doubt: `uncertain` is then true for either
  // letter, and the conflict column shows its heading with a question mark even where the mark
  // holds no conflict.
  const bool noteOnly = entry.Note && entry.UnreadSides.empty();
  const auto uncertain = [&](char letter) { return HasSideLetter(entry.UnreadSides, letter) || noteOnly; };
  const OptText names[3] = {entry.NameO, entry.NameA, entry.NameB};
  const OptText outputs[3] = {entry.OutputO, entry.OutputA, entry.OutputB};

  for (std::size_t i = 0; i < 3; ++i) {
    const SideColumns& s = kSides[i];
    const std::string left = s.LeftEdge;
    const std::string letter(1, s.Letter);
    const bool unreadableFolder = HasSideLetter(entry.VirtualSides, s.Letter);
    // Repeats the folder's identifier and path beside the file, in the tint FolderRow uses as its
    // fill. The link goes to the folder's output, not the file's. If the folder or the file is
    // absent on this side, bordered blanks keep the grid whole.
    if (folders[i] && names[i] && !unreadableFolder) {
      Id(row, s.X, "【" + letter + entry.DirId + "】", outFolders[i],
         formats_("underline color=theme9~0.6 " + left +
                  "top=thin:auto bottom=thin:auto horizontal=right vertical=center numFmt=@"));
      row.Text(s.X + 1, *folders[i],
               formats_("color=theme9~0.6 top=thin:auto bottom=thin:auto vertical=center numFmt=@"));
    } else {
      row.Blank(s.X, formats_(left + "top=thin:auto bottom=thin:auto horizontal=right vertical=center numFmt=@"))
          .Blank(s.X + 1, formats_("top=thin:auto bottom=thin:auto vertical=center numFmt=@"));
    }
    const CellFormat& end = formats_(std::string("right=") + s.RightStyle +
                                     ":auto top=thin:auto bottom=thin:auto vertical=center numFmt=@");
    const CellFormat& idBlank = formats_("top=thin:auto bottom=thin:auto horizontal=right vertical=center numFmt=@");
    // An unreadable folder again takes precedence over a name. Without a name the text depends on
    // the folder: Text.None if the folder is there but the file is not, Text.No.Folder if the
    // folder itself is absent.
    if (unreadableFolder) {
      row.Blank(s.X + 2, idBlank).Text(s.X + 3, Loc::Get("Text.No.FolderUnreadable"), end);
    } else if (names[i]) {
      // An unverified origin or an unreadable book is no copy to open.
      const bool linked = !oUnverified && !HasSideLetter(entry.UnreadSides, s.Letter);
      Id(row, s.X + 2, "【" + letter + entry.DirId + "-" + std::to_string(entry.FileNo) + "】",
         linked ? outputs[i] : std::nullopt,
         formats_("underline top=thin:auto bottom=thin:auto horizontal=right vertical=center numFmt=@"));
      row.Text(s.X + 3, *names[i], end);
    } else {
      row.Blank(s.X + 2, idBlank).Text(s.X + 3, Loc::Get(folders[i] ? "Text.None" : "Text.No.Folder"), end);
    }
  }
  // Painted follows the mark, so a side without a change gets neither fill nor link, even when the
  // file has a detail sheet. Doubt in the words can come from the entry (unread book or bare note)
  // or from the mark.
  Change({.Row = row,
          .Column = 6,
          .Words = ThreeWayTreeReportBuilder::UnitWords(mark.A, uncertain('A') || mark.AUncertain),
          .Fill = "fill=FFDCDC",
          .SheetName = sheetName,
          .Left = "thin",
          .Right = "double",
          .Painted = mark.A.Any()});
  Change({.Row = row,
          .Column = 11,
          .Words = ThreeWayTreeReportBuilder::UnitWords(mark.B, uncertain('B') || mark.BUncertain),
          .Fill = "fill=DCE9FA",
          .SheetName = sheetName,
          .Left = "double",
          .Right = "thin",
          .Painted = mark.B.Any()});
  std::string conflict;
  // A conflict in the mark comes first, and its question mark depends on the mark's own
  // uncertainty flags. The bare-note case is reached when the mark holds no conflict; otherwise
  // the text stays empty, but the cell is still written.
  if (mark.IsConflict()) {
    conflict =
        Loc::Get("Report3.ConflictHeading") + (mark.AUncertain || mark.BUncertain || mark.RelationUncertain ? "?" : "");
  } else if (noteOnly) {
    conflict = Loc::Get("Report3.ConflictHeading") + "?";
  }
  row.Text(16, conflict,
           formats_("bold color=FF0000 left=thin:auto horizontal=center vertical=center shrinkToFit=1 numFmt=@"));
  row.Text(17, entry.Note, formats_("color=FF0000 vertical=center numFmt=@"));
  return sheetName;
}

}  // namespace Ruvex::Excel::Report
