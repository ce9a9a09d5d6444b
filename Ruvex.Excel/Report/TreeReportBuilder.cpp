/*
 * Turns a depth-first list of folder and file entries into a workbook with an index sheet and one
 * sheet per differing book pair. Each entry is reduced to a mark, and the mark to a localized
 * word; a folder's mark is drawn from the files directly inside it. One pass over the entries
 * writes the index rows, tracks the open folders per depth and notes which pairs need a sheet.
 * Building in memory and saving to a path share that pass and differ only in when the book sheets
 * are filled.
 */
#include "Ruvex.Excel/Report/TreeReportBuilder.h"

#include <algorithm>

#include "Ruvex.Core/Comparison/Books/FolderComparison.h"
#include "Ruvex.Core/Comparison/Books/TwoWayMarks.h"
#include "Ruvex.Excel/Painting/OutputNaming.h"
#include "Ruvex.Excel/Report/BookReportBuilder.h"
#include "Ruvex.Excel/Report/TreeIndexRows.h"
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
  // An index of -1 starts at entry 0 and looks for depth 0. A folder at index 4 with depth 1
  // starts at entry 5 and looks for depth 2. An index past the end throws through at().
  DirectFileWalk(const std::vector<TreeReportEntry>& entries, int folderIndex)
      : entries_(entries),
        level_(folderIndex < 0 ? 0 : entries.at(static_cast<std::size_t>(folderIndex)).Depth + 1),
        next_(static_cast<std::size_t>(folderIndex + 1)) {}

  const TreeReportEntry* Next() {
    while (next_ < entries_.size()) {
      const TreeReportEntry& entry = entries_[next_++];
      // A shallower entry means the folder has ended. Moving next_ to the end makes later calls
      // return null too, instead of picking up files of a following folder.
      if (entry.Depth < level_) {
        next_ = entries_.size();
        return nullptr;
      }
      // Subfolders and everything deeper are passed over, but the walk goes on, because files of
      // this folder may follow them.
      if (entry.Depth == level_ && entry.Kind == TreeReportEntryKind::File) return &entry;
    }
    return nullptr;
  }

 private:
  const std::vector<TreeReportEntry>& entries_;
  std::int32_t level_;
  std::size_t next_;
};

// Feeds the files' marks one by one to TwoWayMark::Of, with nullopt as the end. Subfolders are not
// looked at, so a difference deeper down does not show in the mark of the folders above it.
TwoWayContent ContentOfDirectFiles(const std::vector<TreeReportEntry>& entries, int folderIndex) {
  DirectFileWalk walk(entries, folderIndex);
  return TwoWayMark::Of([&]() -> std::optional<TwoWayMark> {
    const TreeReportEntry* entry = walk.Next();
    if (!entry) return std::nullopt;
    return TreeReportBuilder::Mark(*entry);
  });
}

// Entry points into the caller's entries, which must stay alive and unmoved until the sheet is
// filled. IndexRow counts from 1, as in a cell address.
struct BookSheet {
  std::string Name;
  std::int32_t IndexRow;
  const TreeReportEntry* Entry;
};

}  // namespace

// Column numbers count from 1 here, while the row writers count from 0: entry 7 is the result
// column that they call 6. The last range runs to 16384, the highest column an Excel sheet has.
const std::shared_ptr<const std::vector<ReportColumn>>& TreeReportBuilder::Columns() {
  static const auto kColumns = std::make_shared<const std::vector<ReportColumn>>(std::vector<ReportColumn>{
      {1, 1, 2.58203125, false, {}},
      {2, 2, 4.08203125, false, {}},
      {3, 3, 8.08203125, false, {}},
      {4, 4, 2.58203125, false, {}},
      {5, 5, 10.58203125, false, {}},
      {6, 6, 36.58203125, false, {}},
      {7, 7, 18.58203125, false, {}},
      {8, 8, 8.08203125, false, {}},
      {9, 9, 2.58203125, false, {}},
      {10, 10, 10.58203125, false, {}},
      {11, 11, 36.58203125, false, {}},
      {12, 12, 2.58203125, false, {}},
      {13, 13, 2.58203125, false, {}},
      {14, 16384, 2.58203125, false, {}},
  });
  return kColumns;
}

// The pointers lead into the given vector and are good only as long as it is neither changed nor
// destroyed.
std::vector<const TreeReportEntry*> TreeReportBuilder::DirectFiles(const std::vector<TreeReportEntry>& entries,
                                                                   int folderIndex) {
  std::vector<const TreeReportEntry*> files;
  DirectFileWalk walk(entries, folderIndex);
  while (const TreeReportEntry* entry = walk.Next()) files.push_back(entry);
  return files;
}

// The order of the tests decides: an error outranks a finished comparison, and a comparison
// outranks Diff. Names are compared exactly, so "Book.xlsx" and "book.xlsx" count as a different
// name, and only when both sides have one.
TwoWayMark TreeReportBuilder::Mark(const TreeReportEntry& entry) {
  const bool names = entry.NameA && entry.NameB && *entry.NameA != *entry.NameB;
  const TwoWayNaming naming = names ? TwoWayNaming::NameDiffers : TwoWayNaming::Same;
  if (entry.Error) return {TwoWayContent::MaybeDiffers, naming};
  if (entry.PairComparison) {
    return TwoWayMarks::Of(BookPairComparison{entry.NameA, entry.NameB, entry.PairComparison, std::nullopt, {}});
  }
  switch (entry.Diff) {
    case TreeReportDiff::OnlyA:
      return {TwoWayContent::OnlyA, TwoWayNaming::Same};
    case TreeReportDiff::OnlyB:
      return {TwoWayContent::OnlyB, TwoWayNaming::Same};
    case TreeReportDiff::Different:
      return {TwoWayContent::Differs, naming};
    case TreeReportDiff::Same:
    case TreeReportDiff::Failed:
      break;
  }
  return {TwoWayContent::Same, naming};
}

// Every content value needs a case that sets the key or returns, because the lookup follows the
// switch.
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
    case TwoWayContent::OnlyA:
      key = "Mark2.OnlyA";
      break;
    case TwoWayContent::OnlyB:
      key = "Mark2.OnlyB";
      break;
    case TwoWayContent::Moved:
      key = "Mark2.Moved";
      break;
  }
  std::string word = Localization::Loc::Get(key);
  // A possible difference shares the word of a certain one, so the question mark is all that tells
  // them apart.
  if (mark.Content == TwoWayContent::MaybeDiffers) word += "?";
  return word;
}

ReportWorkbook TreeReportBuilder::Build(const std::vector<TreeReportEntry>& entries, const TreeReportSpec& spec) {
  return BuildIndexAndBooks(entries, spec, false);
}

// The workbook keeps pointers into the entries until it is written, which holds here because
// saving ends before this call returns.
void TreeReportBuilder::Save(const std::string& path, const std::vector<TreeReportEntry>& entries,
                             const TreeReportSpec& spec) {
  BuildIndexAndBooks(entries, spec, true).Save(path);
}

ReportWorkbook TreeReportBuilder::BuildIndexAndBooks(const std::vector<TreeReportEntry>& entries,
                                                     const TreeReportSpec& spec, bool fillBooksWhenSaved) {
  const std::string_view workDir = spec.WorkDir;
  const LocalDateTime time = spec.Time;
  const bool tree = spec.Tree;
  const std::optional<std::string>& outputDirA = spec.OutputA;
  const std::optional<std::string>& outputDirB = spec.OutputB;
  const std::string id = OutputNaming::IdOf(workDir);
  const std::string dirA = ReportRow::FullPath(spec.TopA);
  const std::string dirB = ReportRow::FullPath(spec.TopB);
  const std::string work(workDir);

  ReportWorkbook wb;
  // Relies on a new workbook already having its first sheet, which becomes the index.
  ReportSheet& index = wb.Sheets()[0];
  index.Name = Loc::Get("Report.IndexSheetName");
  index.Columns = Columns();
  // Has to equal the number of rows the header writes.
  index.FrozenRows = 7;
  index.FitToPage = true;
  index.Scale = 56;
  index.MergedCells = std::vector<std::string>{"E1:F1"};

  TreeIndexRows writer;
  writer.AppendHeader(index, time, id, work, dirA, dirB);

  const std::string shownA = TreeIndexRows::LastSegment(dirA);
  const std::string shownB = TreeIndexRows::LastSegment(dirB);
  const OptText linkA = outputDirA ? outputDirA : OptText(work);
  const OptText linkB = outputDirB ? outputDirB : OptText(work);
  // The top folders' own names are not compared: the naming is fixed to the same, and only files
  // at depth 0 shape this mark.
  writer.FolderRow(index.AddRow(), {.IdText = tree ? "1" : "",
                                    .PathA = shownA,
                                    .PathB = shownB,
                                    .LinkA = linkA,
                                    .LinkB = linkB,
                                    .Mark = {ContentOfDirectFiles(entries, -1), TwoWayNaming::Same},
                                    .Error = std::nullopt,
                                    .VirtualSides = {}});

  // Per depth level: the shown folder paths and the output folders.
  std::vector<OptText> pathsA{shownA}, pathsB{shownB}, outsA{linkA}, outsB{linkB};
  std::vector<BookSheet> bookSheets;
  for (std::size_t i = 0; i < entries.size(); ++i) {
    const TreeReportEntry& entry = entries[i];
    const auto depth = static_cast<std::size_t>(entry.Depth);
    // Must come before depth is used, since a Depth of -1 has become a huge unsigned number there.
    if (entry.Depth < 0) throw std::out_of_range("entries: a negative depth");
    if (entry.Kind == TreeReportEntryKind::File) {
      // Level 0 of each list is the top folder, so a file at depth 0 reads level 0 and one at
      // depth 2 the folder two levels down. at() throws when that level was never opened.
      const auto& a = pathsA.at(depth);
      const auto& b = pathsB.at(depth);
      const auto& outA = outsA.at(depth);
      const auto& outB = outsB.at(depth);
      const auto sheetName = writer.FileRow(index.AddRow(1), entry, a, b, outA, outB);
      // The row has just been added, so the row count is its number. After seven header rows and
      // the root row, a file that comes first is row 9.
      if (sheetName) bookSheets.push_back({*sheetName, static_cast<std::int32_t>(index.Rows.size()), &entry});
      continue;
    }
    if (pathsA.size() < depth + 1) throw std::out_of_range("entries: a folder below a missing level");
    // Closes folders at this depth or deeper before the new one is added. With three levels open,
    // a folder at depth 0 cuts the lists to one level and then adds its own. The check above
    // ensures that this only shortens them.
    for (auto* stack : {&pathsA, &pathsB, &outsA, &outsB}) stack->resize(depth + 1);
    // A folder without a name on this side gets an absent path, which makes the rows of its files
    // say that the folder is missing.
    pathsA.push_back(entry.NameA ? TreeIndexRows::Combine(pathsA[depth], *entry.NameA) : OptText{});
    pathsB.push_back(entry.NameB ? TreeIndexRows::Combine(pathsB[depth], *entry.NameB) : OptText{});
    outsA.push_back(entry.OutputA);
    outsB.push_back(entry.OutputB);

    TwoWayMark mark;
    if (entry.NameA && entry.NameB) {
      mark = {ContentOfDirectFiles(entries, static_cast<int>(i)),
              *entry.NameA != *entry.NameB ? TwoWayNaming::NameDiffers : TwoWayNaming::Same};
    } else {
      mark = {entry.NameA ? TwoWayContent::OnlyA : TwoWayContent::OnlyB, TwoWayNaming::Same};
    }
    // An error only weakens "same" to a possible difference; a certain difference or a one-sided
    // folder keeps its mark.
    if (entry.Error && mark.Content == TwoWayContent::Same) mark.Content = TwoWayContent::MaybeDiffers;
    writer.FolderRow(index.AddRow(), {.IdText = entry.DirId,
                                      .PathA = pathsA.back(),
                                      .PathB = pathsB.back(),
                                      .LinkA = entry.OutputA,
                                      .LinkB = entry.OutputB,
                                      .Mark = mark,
                                      .Error = entry.Error,
                                      .VirtualSides = entry.VirtualSides});
  }
  // Row 7 holds the titles and row 8 the top folders, so three entries give "B7:L11".
  const auto rows = static_cast<std::int64_t>(index.Rows.size());
  index.AutoFilter = "B7:L" + std::to_string(std::max<std::int64_t>(7, rows));

  const std::string indexName = index.Name;
  std::vector<std::string> names;
  names.reserve(bookSheets.size());
  // The names must be copied before the list is moved into fill below, and in the same order, as
  // fill finds its book by the sheet's position.
  for (const BookSheet& book : bookSheets) names.push_back(book.Name);
  // May run after this function has returned, so it owns copies of the texts. The entries
  // themselves are reached only by pointer.
  auto fill = [books = std::move(bookSheets), indexName, work, time](std::size_t i, ReportSheet& sheet) {
    const BookSheet& book = books[i];
    // PairComparison can be dereferenced because a book is listed only when FileRow found one.
    BookReportBuilder::BuildInto(
        {.Sheet = sheet,
         .Comparison = *book.Entry->PairComparison,
         .SrcA = book.Entry->SrcA.value_or(""),
         .SrcB = book.Entry->SrcB.value_or(""),
         .WorkDir = work,
         .Time = time,
         .BackLocation = ReportWorkbook::SheetLocation(indexName, "A" + std::to_string(book.IndexRow))});
  };
  if (fillBooksWhenSaved) {
    wb.SetSheetsFilledWhenSaved(std::move(names), std::move(fill));
  } else {
    for (std::size_t i = 0; i < names.size(); ++i) fill(i, wb.AddSheet(names[i]));
  }
  return wb;
}

}  // namespace Ruvex::Excel::Report
