#include "Ruvex.Excel/Report/TreeReportBuilder.h"

#include <algorithm>

#include "Ruvex.Core/Comparison/FolderComparison.h"
#include "Ruvex.Core/Comparison/TwoWayMarks.h"
#include "Ruvex.Excel/OutputNaming.h"
#include "Ruvex.Excel/Report/BookReportBuilder.h"
#include "Ruvex.Excel/Report/FormatCache.h"
#include "Ruvex.Excel/Report/ProductNotice.h"
#include "Ruvex.Localization/Loc.h"

namespace Ruvex::Excel::Report {

namespace {

using namespace Ruvex::Core::Comparison;
using Localization::Loc;
using OptText = std::optional<std::string>;

// Walks the file entries directly inside one folder entry, one at a time, so
// that a mark can stop at its first certain child.
class DirectFileWalk {
 public:
  DirectFileWalk(const std::vector<TreeReportEntry>& entries, int folderIndex)
      : entries_(entries),
        level_(folderIndex < 0 ? 0 : entries.at(static_cast<std::size_t>(folderIndex)).Depth + 1),
        next_(static_cast<std::size_t>(folderIndex + 1)) {}

  const TreeReportEntry* Next() {
    while (next_ < entries_.size()) {
      const TreeReportEntry& entry = entries_[next_++];
      if (entry.Depth < level_) {
        next_ = entries_.size();
        return nullptr;
      }
      if (entry.Depth == level_ && entry.Kind == TreeReportEntryKind::File) return &entry;
    }
    return nullptr;
  }

 private:
  const std::vector<TreeReportEntry>& entries_;
  std::int32_t level_;
  std::size_t next_;
};

TwoWayContent ContentOfDirectFiles(const std::vector<TreeReportEntry>& entries, int folderIndex) {
  DirectFileWalk walk(entries, folderIndex);
  return TwoWayMark::Of([&]() -> std::optional<TwoWayMark> {
    const TreeReportEntry* entry = walk.Next();
    if (!entry) return std::nullopt;
    return TreeReportBuilder::Mark(*entry);
  });
}

std::string LastSegment(std::string_view path) {
  std::string_view trimmed = path;
  while (!trimmed.empty() && (trimmed.back() == '/' || trimmed.back() == '\\')) trimmed.remove_suffix(1);
  const auto slash = trimmed.find_last_of("/\\");
  const std::string_view segment = slash == std::string_view::npos ? trimmed : trimmed.substr(slash + 1);
  return segment.empty() ? std::string(path) : std::string(segment);
}

OptText Combine(const OptText& parent, const std::string& name) {
  return parent ? *parent + "/" + name : name;
}

bool HasSide(const std::vector<char>& sides, char letter) {
  return std::find(sides.begin(), sides.end(), letter) != sides.end();
}

// C to L.
constexpr std::size_t kIndexRowCells = 10;

struct BookSheet {
  std::string Name;
  std::int32_t IndexRow;
  const TreeReportEntry* Entry;
};

class IndexWriter {
 public:
  explicit IndexWriter(ReportSheet& sheet) : sheet_(sheet) {}

  void AppendHeader(LocalDateTime time, const std::string& id, const std::string& workDir, const std::string& topDirA,
                    const std::string& topDirB) {
    const CellFormat& label = formats_("horizontal=right vertical=center");
    const CellFormat& folderLink = formats_("underline color=theme10 vertical=center numFmt=@");
    Pad(sheet_.AddRow()
            .Text(3, Loc::Get("Report.Timestamp"), formats_("bold horizontal=right vertical=center"))
            .DateTime(4, time, formats_("bold horizontal=left vertical=center numFmt=yyyy/m/d\\ \\ h:mm"))
            .Link(11, ProductNotice::Text, ProductNotice::HomePage, formats_("bold horizontal=right vertical=center")),
        false);
    Pad(sheet_.AddRow(1)
            .Text(3, Loc::Get("Report.ComparisonId"), label)
            .Text(4, id, formats_("horizontal=left vertical=center numFmt=@")),
        false);
    Pad(sheet_.AddRow(1)
            .Text(3, Loc::Get("Report.ResultFolder"), label)
            .PathLink(4, workDir, formats_("underline color=theme10 vertical=center")),
        false);
    Pad(sheet_.AddRow(1).Text(3, Loc::Get("Report.CompareFolderA"), label).PathLink(4, topDirA, folderLink), false);
    Pad(sheet_.AddRow(1).Text(3, Loc::Get("Report.CompareFolderB"), label).PathLink(4, topDirB, folderLink), false);
    Pad(sheet_.AddRow(), true);

    const CellFormat& middle = formats_(
        "bold color=theme0 fill=theme9~-0.5 top=thin:auto bottom=thin:auto horizontal=centerContinuous vertical=center");
    sheet_.AddRow()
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

  void FolderRow(const std::string& idText, const OptText& pathA, const OptText& pathB, const OptText& linkA,
                 const OptText& linkB, const TwoWayMark& mark, const OptText& error,
                 const std::vector<char>& virtualSides) {
    ReportRow& row = sheet_.AddRow();
    row.ReserveCells(kIndexRowCells);
    FolderSide(row, 'A', 2, idText, pathA, linkA, virtualSides);
    const std::string word = TreeReportBuilder::Word(mark);
    if (!word.empty()) {
      row.Text(6, word,
               formats_("fill=theme9~0.6 left=double:auto right=double:auto top=thin:auto bottom=thin:auto "
                        "horizontal=center vertical=center shrinkToFit=1 numFmt=@"));
    } else {
      row.Blank(6, formats_("fill=theme9~0.6 left=double:auto right=double:auto top=thin:auto bottom=thin:auto "
                            "horizontal=center vertical=center"));
    }
    FolderSide(row, 'B', 7, idText, pathB, linkB, virtualSides);
    if (error) {
      row.Text(11, *error, formats_("color=FF0000 numFmt=@"));
    } else {
      row.Blank(11, CellFormat());
    }
  }

  void FileRow(const TreeReportEntry& entry, const OptText& folderA, const OptText& folderB, const OptText& outFolderA,
               const OptText& outFolderB, std::vector<BookSheet>& bookSheets) {
    ReportRow& row = sheet_.AddRow(1);
    row.ReserveCells(kIndexRowCells);
    const auto rowNumber = static_cast<std::int32_t>(sheet_.Rows.size());
    const TwoWayMark mark = TreeReportBuilder::Mark(entry);
    const bool red = mark.Content == TwoWayContent::Differs || mark.Content == TwoWayContent::MaybeDiffers;
    const std::string redPrefix = red ? "color=FF0000 " : "";

    OptText sheetName;
    if (entry.PairComparison && TwoWayMarks::Of(*entry.PairComparison).Any()) {
      sheetName = entry.DirId.empty() ? std::to_string(entry.FileNo) : entry.DirId + "-" + std::to_string(entry.FileNo);
      bookSheets.push_back({*sheetName, rowNumber, &entry});
    }

    FileSide(row, entry, 'A', 2, entry.NameA, folderA, outFolderA, entry.OutputA, redPrefix);
    const std::string word = TreeReportBuilder::Word(mark);
    const CellFormat& wordFormat =
        formats_(std::string(sheetName ? "underline " : "") + redPrefix +
                 "left=double:auto right=double:auto top=thin:auto bottom=thin:auto horizontal=center vertical=center" +
                 (word.empty() ? "" : " shrinkToFit=1") + " numFmt=@");
    if (sheetName) {
      row.LinkInternal(6, word, ReportWorkbook::SheetLocation(*sheetName, "A1"), wordFormat);
    } else {
      row.Text(6, word, wordFormat);
    }
    FileSide(row, entry, 'B', 7, entry.NameB, folderB, outFolderB, entry.OutputB, redPrefix);
    if (entry.Error) {
      row.Text(11, *entry.Error, formats_("color=FF0000 numFmt=@"));
    } else {
      row.Text(11, "", CellFormat());
    }
  }

 private:
  void Pad(ReportRow& row, bool bottom) {
    const std::string b = bottom ? "bottom=thin:auto " : "";
    const CellFormat& underline = formats_("underline " + b + "horizontal=right vertical=center");
    const CellFormat& plain = formats_(b + "vertical=center");
    for (const int column : {2, 4, 7, 9}) row.BlankIfEmpty(column, underline);
    for (const int column : {3, 5, 8, 10}) row.BlankIfEmpty(column, plain);
    row.BlankIfEmpty(6, formats_(b + "horizontal=center vertical=center"));
  }

  void Id(ReportRow& row, std::int32_t column, const std::string& text, const OptText& link, const CellFormat& format) {
    if (link) {
      row.Link(column, text, *link, format);
    } else {
      row.Text(column, text, format.WithUnderline(false));
    }
  }

  void FolderSide(ReportRow& row, char letter, std::int32_t x, const std::string& idText, const OptText& path,
                  const OptText& link, const std::vector<char>& virtualSides) {
    const CellFormat& idBlank = formats_(
        "fill=theme9~0.6 left=thin:auto top=thin:auto bottom=thin:auto horizontal=right vertical=center numFmt=@");
    const CellFormat& pathFormat = formats_("fill=theme9~0.6 top=thin:auto bottom=thin:auto vertical=center numFmt=@");
    if (HasSide(virtualSides, letter)) {
      row.Blank(x, idBlank).Text(x + 1, Loc::Get("Text.No.FolderUnreadable"), pathFormat);
    } else if (path) {
      Id(row, x, "【" + std::string(1, letter) + idText + "】", link,
         formats_("underline fill=theme9~0.6 left=thin:auto top=thin:auto bottom=thin:auto horizontal=right "
                  "vertical=center numFmt=@"));
      row.Text(x + 1, *path, pathFormat);
    } else {
      row.Blank(x, idBlank).Text(x + 1, Loc::Get("Text.None"), pathFormat);
    }
    row.Blank(x + 2, formats_("fill=theme9~0.6 top=thin:auto bottom=thin:auto horizontal=right vertical=center"))
        .Blank(x + 3, formats_(std::string("fill=theme9~0.6 ") + (letter == 'B' ? "right=thin:auto " : "") +
                               "top=thin:auto bottom=thin:auto vertical=center"));
  }

  void FileSide(ReportRow& row, const TreeReportEntry& entry, char letter, std::int32_t x, const OptText& name,
                const OptText& folderPath, const OptText& outFolder, const OptText& outFile,
                const std::string& redPrefix) {
    const std::string r = letter == 'B' ? "right=thin:auto " : "";
    const char* key;
    if (HasSide(entry.VirtualSides, letter)) {
      key = "Text.No.FolderUnreadable";
    } else if (name && folderPath) {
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
      key = folderPath ? "Text.None" : "Text.No.Folder";
    }
    row.Blank(x, formats_("left=thin:auto top=thin:auto bottom=thin:auto horizontal=right vertical=center numFmt=@"))
        .Blank(x + 1, formats_("top=thin:auto bottom=thin:auto vertical=center numFmt=@"))
        .Blank(x + 2, formats_("top=thin:auto bottom=thin:auto horizontal=right vertical=center numFmt=@"))
        .Text(x + 3, Loc::Get(key), formats_(r + "top=thin:auto bottom=thin:auto vertical=center numFmt=@"));
  }

  ReportSheet& sheet_;
  FormatCache formats_;
};

}  // namespace

const std::shared_ptr<const std::vector<ReportColumn>>& TreeReportBuilder::Columns() {
  static const auto kColumns = std::make_shared<const std::vector<ReportColumn>>(std::vector<ReportColumn>{
      {1, 1, 2.58203125, false, {}},    {2, 2, 4.08203125, false, {}},   {3, 3, 8.08203125, false, {}},
      {4, 4, 2.58203125, false, {}},    {5, 5, 10.58203125, false, {}},  {6, 6, 36.58203125, false, {}},
      {7, 7, 18.58203125, false, {}},   {8, 8, 8.08203125, false, {}},   {9, 9, 2.58203125, false, {}},
      {10, 10, 10.58203125, false, {}}, {11, 11, 36.58203125, false, {}}, {12, 12, 2.58203125, false, {}},
      {13, 13, 2.58203125, false, {}},  {14, 16384, 2.58203125, false, {}},
  });
  return kColumns;
}

std::vector<const TreeReportEntry*> TreeReportBuilder::DirectFiles(const std::vector<TreeReportEntry>& entries,
                                                                   int folderIndex) {
  std::vector<const TreeReportEntry*> files;
  DirectFileWalk walk(entries, folderIndex);
  while (const TreeReportEntry* entry = walk.Next()) files.push_back(entry);
  return files;
}

TwoWayMark TreeReportBuilder::Mark(const TreeReportEntry& entry) {
  const bool names = entry.NameA && entry.NameB && *entry.NameA != *entry.NameB;
  const TwoWayNaming naming = names ? TwoWayNaming::NameDiffers : TwoWayNaming::Same;
  if (entry.Error) return {TwoWayContent::MaybeDiffers, naming};
  if (entry.PairComparison) {
    return TwoWayMarks::Of(BookPairComparison{entry.NameA, entry.NameB, entry.PairComparison, std::nullopt, {}});
  }
  switch (entry.Diff) {
    case TreeReportDiff::OnlyA: return {TwoWayContent::OnlyA, TwoWayNaming::Same};
    case TreeReportDiff::OnlyB: return {TwoWayContent::OnlyB, TwoWayNaming::Same};
    case TreeReportDiff::Different: return {TwoWayContent::Differs, naming};
    case TreeReportDiff::Same:
    case TreeReportDiff::Failed: break;
  }
  return {TwoWayContent::Same, naming};
}

std::string TreeReportBuilder::Word(const TwoWayMark& mark) {
  const char* key = nullptr;
  switch (mark.Content) {
    case TwoWayContent::Same:
      if (mark.Naming == TwoWayNaming::Same) return {};
      key = mark.Naming == TwoWayNaming::PathDiffers ? "Mark2.PathDiffers" : "Mark2.NameDiffers";
      break;
    case TwoWayContent::Differs:
    case TwoWayContent::MaybeDiffers:
      key = mark.Naming == TwoWayNaming::NameDiffers   ? "Mark2.DiffersAndName"
            : mark.Naming == TwoWayNaming::PathDiffers ? "Mark2.DiffersAndPath"
                                                       : "Mark2.Differs";
      break;
    case TwoWayContent::OnlyA: key = "Mark2.OnlyA"; break;
    case TwoWayContent::OnlyB: key = "Mark2.OnlyB"; break;
    case TwoWayContent::Moved: key = "Mark2.Moved"; break;
  }
  std::string word = Localization::Loc::Get(key);
  if (mark.Content == TwoWayContent::MaybeDiffers) word += "?";
  return word;
}

ReportWorkbook TreeReportBuilder::Build(const std::vector<TreeReportEntry>& entries, std::string_view topDirA,
                                        std::string_view topDirB, std::string_view workDir, LocalDateTime time,
                                        bool tree, const std::optional<std::string>& outputDirA,
                                        const std::optional<std::string>& outputDirB) {
  return BuildIndexAndBooks(entries, topDirA, topDirB, workDir, time, tree, outputDirA, outputDirB, false);
}

void TreeReportBuilder::Save(const std::string& path, const std::vector<TreeReportEntry>& entries,
                             std::string_view topDirA, std::string_view topDirB, std::string_view workDir,
                             LocalDateTime time, bool tree, const std::optional<std::string>& outputDirA,
                             const std::optional<std::string>& outputDirB) {
  BuildIndexAndBooks(entries, topDirA, topDirB, workDir, time, tree, outputDirA, outputDirB, true).Save(path);
}

ReportWorkbook TreeReportBuilder::BuildIndexAndBooks(const std::vector<TreeReportEntry>& entries,
                                                     std::string_view topDirA, std::string_view topDirB,
                                                     std::string_view workDir, LocalDateTime time, bool tree,
                                                     const std::optional<std::string>& outputDirA,
                                                     const std::optional<std::string>& outputDirB,
                                                     bool fillBooksWhenSaved) {
  const std::string id = OutputNaming::IdOf(workDir);
  const std::string dirA = ReportRow::FullPath(topDirA);
  const std::string dirB = ReportRow::FullPath(topDirB);
  const std::string work(workDir);

  ReportWorkbook wb;
  ReportSheet& index = wb.Sheets()[0];
  index.Name = Loc::Get("Report.IndexSheetName");
  index.Columns = Columns();
  index.FrozenRows = 7;
  index.FitToPage = true;
  index.Scale = 56;
  index.MergedCells = std::vector<std::string>{"E1:F1"};

  IndexWriter writer(index);
  writer.AppendHeader(time, id, work, dirA, dirB);

  const std::string shownA = LastSegment(dirA);
  const std::string shownB = LastSegment(dirB);
  const OptText linkA = outputDirA ? outputDirA : OptText(work);
  const OptText linkB = outputDirB ? outputDirB : OptText(work);
  writer.FolderRow(tree ? "1" : "", shownA, shownB, linkA, linkB,
                   {ContentOfDirectFiles(entries, -1), TwoWayNaming::Same}, std::nullopt, {});

  // Per depth level: the shown folder paths and the output folders.
  std::vector<OptText> pathsA{shownA}, pathsB{shownB}, outsA{linkA}, outsB{linkB};
  std::vector<BookSheet> bookSheets;
  for (std::size_t i = 0; i < entries.size(); ++i) {
    const TreeReportEntry& entry = entries[i];
    const auto depth = static_cast<std::size_t>(entry.Depth);
    if (entry.Depth < 0) throw std::out_of_range("entries: a negative depth");
    if (entry.Kind == TreeReportEntryKind::File) {
      writer.FileRow(entry, pathsA.at(depth), pathsB.at(depth), outsA.at(depth), outsB.at(depth), bookSheets);
      continue;
    }
    if (pathsA.size() < depth + 1) throw std::out_of_range("entries: a folder below a missing level");
    for (auto* stack : {&pathsA, &pathsB, &outsA, &outsB}) stack->resize(depth + 1);
    pathsA.push_back(entry.NameA ? Combine(pathsA[depth], *entry.NameA) : OptText{});
    pathsB.push_back(entry.NameB ? Combine(pathsB[depth], *entry.NameB) : OptText{});
    outsA.push_back(entry.OutputA);
    outsB.push_back(entry.OutputB);

    TwoWayMark mark;
    if (entry.NameA && entry.NameB) {
      mark = {ContentOfDirectFiles(entries, static_cast<int>(i)),
              *entry.NameA != *entry.NameB ? TwoWayNaming::NameDiffers : TwoWayNaming::Same};
    } else {
      mark = {entry.NameA ? TwoWayContent::OnlyA : TwoWayContent::OnlyB, TwoWayNaming::Same};
    }
    if (entry.Error && mark.Content == TwoWayContent::Same) mark.Content = TwoWayContent::MaybeDiffers;
    writer.FolderRow(entry.DirId, pathsA.back(), pathsB.back(), entry.OutputA, entry.OutputB, mark, entry.Error,
                     entry.VirtualSides);
  }
  const auto rows = static_cast<std::int64_t>(index.Rows.size());
  index.AutoFilter = "B7:L" + std::to_string(std::max<std::int64_t>(7, rows));

  const std::string indexName = index.Name;
  std::vector<std::string> names;
  names.reserve(bookSheets.size());
  for (const BookSheet& book : bookSheets) names.push_back(book.Name);
  auto fill = [books = std::move(bookSheets), indexName, work, time](std::size_t i, ReportSheet& sheet) {
    const BookSheet& book = books[i];
    BookReportBuilder::BuildInto(sheet, *book.Entry->PairComparison, book.Entry->SrcA.value_or(""),
                                 book.Entry->SrcB.value_or(""), work, time,
                                 ReportWorkbook::SheetLocation(indexName, "A" + std::to_string(book.IndexRow)));
  };
  if (fillBooksWhenSaved) {
    wb.SetSheetsFilledWhenSaved(std::move(names), std::move(fill));
  } else {
    for (std::size_t i = 0; i < names.size(); ++i) fill(i, wb.AddSheet(names[i]));
  }
  return wb;
}

}  // namespace Ruvex::Excel::Report
