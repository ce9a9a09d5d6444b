/*
 * Turns a depth-first run of comparison entries into an index sheet and one book sheet for each
 * file that gets one. A file's row is spooled at once, while a folder's row takes a placeholder
 * that is filled when the next entry at its depth or above closes it. The path and output stacks
 * hold at index d what entries of depth d belong to, with the top folders at index 0. Save closes
 * what is still open and joins the spools into a workbook; it has to be the last call, as it gives
 * the sheet names away.
 */
#include "Ruvex.Excel/Report/TreeReportStream.h"

#include <algorithm>
#include <stdexcept>

#include "Ruvex.Excel/Painting/OutputNaming.h"
#include "Ruvex.Excel/Report/BookReportBuilder.h"
#include "Ruvex.Excel/Report/ReportWorkbook.h"
#include "Ruvex.Excel/Report/TreeReportBuilder.h"
#include "Ruvex.Localization/Loc.h"

namespace Ruvex::Excel::Report {

namespace {

using namespace Ruvex::Core::Comparison;

// As TwoWayMark::Of over the marks seen so far.
TwoWayContent ContentOfSeen(bool any, bool certain) {
  // A certain difference outweighs the merely possible ones; with neither flag set, as in a folder
  // without direct files, the result is Same.
  if (certain) return TwoWayContent::Differs;
  return any ? TwoWayContent::MaybeDiffers : TwoWayContent::Same;
}

}  // namespace

// The links and the spool read workDir_, so it must stay declared before them in the class. A
// missing output folder falls back to the work folder as link target.
TreeReportStream::TreeReportStream(std::string_view topDirA, std::string_view topDirB, std::string_view workDir,
                                   bool tree, const std::optional<std::string>& outputDirA,
                                   const std::optional<std::string>& outputDirB)
    : workDir_(workDir),
      id_(OutputNaming::IdOf(workDir)),
      dirA_(ReportRow::FullPath(topDirA)),
      dirB_(ReportRow::FullPath(topDirB)),
      tree_(tree),
      linkA_(outputDirA ? outputDirA : TreeIndexRows::OptText(workDir_)),
      linkB_(outputDirB ? outputDirB : TreeIndexRows::OptText(workDir_)),
      spool_(std::make_shared<ReportRowSpool>(workDir_)),
      indexName_(Localization::Loc::Get("Report.IndexSheetName")) {
  pathsA_.push_back(TreeIndexRows::LastSegment(dirA_));
  pathsB_.push_back(TreeIndexRows::LastSegment(dirB_));
  outsA_.push_back(linkA_);
  outsB_.push_back(linkB_);
}

// Depths in open_ rise strictly towards the back, so popping stops at the first shallower folder.
// With folders open at depths 0, 1 and 2, an entry of depth 1 closes 2, then 1, and leaves 0.
void TreeReportStream::CloseFoldersFrom(std::int32_t depth) {
  while (!open_.empty() && open_.back().Entry.Depth >= depth) {
    PendingFolder& folder = open_.back();
    const TreeReportEntry& entry = folder.Entry;
    TwoWayMark mark;
    if (entry.NameA && entry.NameB) {
      mark = {ContentOfSeen(folder.AnyFile, folder.CertainFile),
              *entry.NameA != *entry.NameB ? TwoWayNaming::NameDiffers : TwoWayNaming::Same};
    } else {
      mark = {entry.NameA ? TwoWayContent::OnlyA : TwoWayContent::OnlyB, TwoWayNaming::Same};
    }
    // An error keeps a folder from showing as Same, but a stronger mark such as Differs or OnlyA
    // stays.
    if (entry.Error && mark.Content == TwoWayContent::Same) mark.Content = TwoWayContent::MaybeDiffers;
    ReportRow row;
    rows_.FolderRow(row, {.IdText = entry.DirId,
                          .PathA = folder.PathA,
                          .PathB = folder.PathB,
                          .LinkA = entry.OutputA,
                          .LinkB = entry.OutputB,
                          .Mark = mark,
                          .Error = entry.Error,
                          .VirtualSides = entry.VirtualSides});
    // The reserved slot puts the row above its contents, although it is written after them.
    spool_->Fill(folder.Slot, std::move(row));
    open_.pop_back();
  }
}

std::size_t TreeReportStream::Add(const TreeReportEntry& entry) {
  if (entry.Depth < 0) throw std::out_of_range("entries: a negative depth");
  const auto depth = static_cast<std::size_t>(entry.Depth);
  CloseFoldersFrom(entry.Depth);
  if (entry.Kind == TreeReportEntryKind::File) {
    // A file deeper than the stacks reach throws here: after one folder of depth 0 they hold two
    // levels, so depth 2 fails.
    const auto& a = pathsA_.at(depth);
    const auto& b = pathsB_.at(depth);
    const auto& outA = outsA_.at(depth);
    const auto& outB = outsB_.at(depth);
    scratch_ = ReportRow(1);
    const auto sheetName = rows_.FileRow(scratch_, entry, a, b, outA, outB);
    // Appended before the book sheet is built, so that the count used in the back link includes
    // this row: the first entry, after 8 head rows, gets A9.
    spool_->Append(scratch_);
    if (sheetName) {
      if (!entry.PairComparison) throw std::invalid_argument("entries: a differing file without its comparison");
      if (!books_) books_.emplace(workDir_);
      ReportSheet sheet(*sheetName);
      // The time is the save's: the spool leaves it open.
      BookReportBuilder::BuildInto({.Sheet = sheet,
                                    .Comparison = *entry.PairComparison,
                                    .SrcA = entry.SrcA.value_or(""),
                                    .SrcB = entry.SrcB.value_or(""),
                                    .WorkDir = workDir_,
                                    .Time = LocalDateTime{},
                                    .BackLocation = ReportWorkbook::SheetLocation(
                                        indexName_, "A" + std::to_string(kHeadRows + spool_->Count()))});
      books_->Add(sheet, &BookSheetSpool::HeaderTimeCell(sheet));
      bookNames_.push_back(*sheetName);
    }
    // The file counts for the root row or the folder directly above it.
    bool* any = nullptr;
    bool* certain = nullptr;
    // Files in deeper subfolders do not count for folders further up.
    if (entry.Depth == 0) {
      any = &rootAny_;
      certain = &rootCertain_;
    } else if (!open_.empty() && open_.back().Entry.Depth == entry.Depth - 1) {
      any = &open_.back().AnyFile;
      certain = &open_.back().CertainFile;
    }
    if (any) {
      const TwoWayMark mark = TreeReportBuilder::Mark(entry);
      *any = *any || mark.Any();
      *certain = *certain || mark.Certain();
    }
    return added_++;
  }
  // A folder joins its path to level `depth`, so that level must exist: depth 1 straight after
  // construction is refused.
  if (pathsA_.size() < depth + 1) throw std::out_of_range("entries: a folder below a missing level");
  // Drops what earlier folders left at this level and below, so that the pushes land at index
  // depth + 1.
  for (auto* stack : {&pathsA_, &pathsB_, &outsA_, &outsB_}) stack->resize(depth + 1);
  pathsA_.push_back(entry.NameA ? TreeIndexRows::Combine(pathsA_[depth], *entry.NameA) : TreeIndexRows::OptText{});
  pathsB_.push_back(entry.NameB ? TreeIndexRows::Combine(pathsB_[depth], *entry.NameB) : TreeIndexRows::OptText{});
  outsA_.push_back(entry.OutputA);
  outsB_.push_back(entry.OutputB);
  TreeReportEntry kept = entry;
  // The copy waits until the folder closes, and a folder's row needs no comparison.
  kept.PairComparison = nullptr;
  open_.push_back({added_, spool_->AppendPlaceholder(), std::move(kept), pathsA_.back(), pathsB_.back()});
  return added_++;
}

// Positions of files and of closed folders throw too. The reference points into a vector that Add
// changes, so it must be fetched anew after each Add.
TreeReportEntry& TreeReportStream::OpenFolder(std::size_t position) {
  for (auto& folder : open_)
    if (folder.Position == position) return folder.Entry;
  throw std::logic_error("the folder's index row is already written");
}

void TreeReportStream::Save(const std::string& path, LocalDateTime time) {
  // Each folder still open has depth 0 or more, so this fills the last placeholders before the
  // spool is used.
  CloseFoldersFrom(0);
  ReportWorkbook wb;
  ReportSheet& index = wb.Sheets()[0];
  index.Name = indexName_;
  index.Columns = TreeReportBuilder::Columns();
  index.FrozenRows = 7;
  index.FitToPage = true;
  index.Scale = 56;
  index.MergedCells = std::vector<std::string>{"E1:F1"};
  rows_.AppendHeader(index, time, id_, workDir_, dirA_, dirB_);
  rows_.FolderRow(index.AddRow(), {.IdText = tree_ ? "1" : "",
                                   .PathA = pathsA_.front(),
                                   .PathB = pathsB_.front(),
                                   .LinkA = linkA_,
                                   .LinkB = linkB_,
                                   .Mark = {ContentOfSeen(rootAny_, rootCertain_), TwoWayNaming::Same},
                                   .Error = std::nullopt,
                                   .VirtualSides = {}});
  index.Spool = spool_;
  const auto rows = static_cast<std::int64_t>(index.RowCount());
  index.AutoFilter = "B7:L" + std::to_string(std::max<std::int64_t>(7, rows));

  if (books_) {
    wb.SetSheetsWrittenWhenSaved(std::move(bookNames_),
                                 [&](ReportStyleRegistry& styles, const ReportWorkbook::SheetParts& parts) {
                                   books_->WriteAll(styles, time, parts);
                                 });
  }
  wb.Save(path);
}

}  // namespace Ruvex::Excel::Report
