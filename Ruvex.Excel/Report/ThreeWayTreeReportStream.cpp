/*
 * Builds the index and book sheets entry by entry through spools. Add first closes the folders the
 * new entry lies outside of, then spools a file's row and book sheet, or reserves a slot for a
 * folder and puts it on the stack of open folders. Files add their marks to the folder directly
 * above, whose row fills its slot when it closes. Save closes what is left, writes the header and
 * root row, and joins the spools into one workbook.
 */
#include "Ruvex.Excel/Report/ThreeWayTreeReportStream.h"

#include <algorithm>
#include <stdexcept>

#include "Ruvex.Core/Comparison/ThreeWay/ThreeWayMarks.h"
#include "Ruvex.Excel/Painting/OutputNaming.h"
#include "Ruvex.Excel/Report/ThreeWayBookReportBuilder.h"
#include "Ruvex.Excel/Report/TreeIndexRows.h"
#include "Ruvex.Localization/Loc.h"

namespace Ruvex::Excel::Report {

using Core::Comparison::ThreeWay::ThreeWayMarks;

// The first level of both path lists stands for the top folders. The index name is fetched now
// because back links are made before the index sheet exists; it has to match that sheet's name in
// Save.
ThreeWayTreeReportStream::ThreeWayTreeReportStream(const ThreeWayTreeReportSpec& spec)
    : spec_(spec),
      spool_(std::make_shared<ReportRowSpool>(spec.WorkDir)),
      indexName_(Localization::Loc::Get("Report.IndexSheetName")) {
  const ThreeWayTreeReportEntry root = ThreeWayIndexRows::RootEntry(spec_);
  paths_.push_back({root.NameO, root.NameA, root.NameB});
  outs_.push_back({spec_.OutputO, spec_.OutputA, spec_.OutputB});
}

// Open folders lie on the stack with rising depths, so the deepest closes first and the loop can
// stop at the first one above `depth`. With folders open at depths 0, 1 and 2, a new entry at
// depth 1 closes 2 and 1 and leaves 0.
void ThreeWayTreeReportStream::CloseFoldersFrom(std::int32_t depth) {
  while (!open_.empty() && open_.back().Entry.Depth >= depth) {
    PendingFolder& folder = open_.back();
    const ThreeWayTreeReportEntry& entry = folder.Entry;
    ReportRow row;
    rows_.FolderRow(row, entry, folder.Shown,
                    ThreeWayMarks::OfFolderRow(entry.NameO, entry.NameA, entry.NameB, folder.Files.Marks(), true));
    spool_->Fill(folder.Slot, std::move(row));
    open_.pop_back();
  }
}

std::size_t ThreeWayTreeReportStream::Add(const ThreeWayTreeReportEntry& entry) {
  if (entry.Depth < 0) throw std::out_of_range("entries: a negative depth");
  const auto depth = static_cast<std::size_t>(entry.Depth);
  CloseFoldersFrom(entry.Depth);
  if (entry.Kind == TreeReportEntryKind::File) {
    ReportRow row(1);
    const auto sheetName = rows_.FileRow(row, entry, paths_.at(depth), outs_.at(depth));
    // Must come before the back link is made, which counts this row: for a file as the very first
    // entry, 9 + 1 gives A10.
    spool_->Append(row);
    if (sheetName) {
      if (!books_) books_.emplace(spec_.WorkDir);
      ReportSheet sheet(*sheetName);
      // The time is the save's: the spool leaves it open.
      ThreeWayBookReportBuilder::BuildSheet(
          sheet, *entry.Detail,
          ThreeWayBookSheetSpec{.SourceO = entry.SrcO,
                                .SourceA = entry.SrcA,
                                .SourceB = entry.SrcB,
                                .WorkDir = spec_.WorkDir,
                                .Time = LocalDateTime{},
                                .BackLocation = ReportWorkbook::SheetLocation(
                                    indexName_, "A" + std::to_string(kHeadRows + spool_->Count())),
                                .Missing = entry.Missing,
                                .BookMark = entry.Mark ? *entry.Mark : ThreeWayMarks::Of(*entry.Detail)});
      // Names the header cell whose time WriteAll is given at the save. The sheet itself lasts
      // only to the end of this block.
      books_->Add(sheet, &BookSheetSpool::HeaderTimeCell(sheet));
      bookNames_.push_back(*sheetName);
    }
    // The file counts for the root row or the folder directly above it.
    if (entry.Mark) {
      // A file at depth 2 counts only for the open folder at depth 1, not for the one at depth 0
      // or the root.
      if (entry.Depth == 0)
        rootFiles_.Add(*entry.Mark);
      else if (!open_.empty() && open_.back().Entry.Depth == entry.Depth - 1)
        open_.back().Files.Add(*entry.Mark);
    }
    return added_++;
  }
  if (paths_.size() < depth + 1) throw std::out_of_range("entries: a folder below a missing level");
  // Closing folders leaves these lists alone, so levels from an earlier branch are cut here.
  paths_.resize(depth + 1);
  outs_.resize(depth + 1);
  const Paths& parent = paths_[depth];
  const ThreeWayIndexRows::OptText names[3] = {entry.NameO, entry.NameA, entry.NameB};
  Paths shown;
  for (std::size_t s = 0; s < 3; ++s)
    if (names[s]) shown[s] = TreeIndexRows::Combine(parent[s], *names[s]);
  paths_.push_back(shown);
  outs_.push_back({entry.OutputO, entry.OutputA, entry.OutputB});
  ThreeWayTreeReportEntry kept = entry;
  // A waiting folder must not keep a comparison in memory.
  kept.Detail = nullptr;
  open_.push_back({added_, spool_->AppendPlaceholder(), std::move(kept), shown, {}});
  return added_++;
}

// Only open folders are searched, so a file's position throws as well. The reference is good until
// the next Add, which may remove or move the stored folders; ask again after that.
ThreeWayTreeReportEntry& ThreeWayTreeReportStream::OpenFolder(std::size_t position) {
  for (auto& folder : open_)
    if (folder.Position == position) return folder.Entry;
  throw std::logic_error("the folder's index row is already written");
}

void ThreeWayTreeReportStream::Save(const std::string& path, LocalDateTime time) {
  // Depths are never negative, so this closes every folder and fills the last reserved slots
  // before the spool is attached.
  CloseFoldersFrom(0);
  ReportWorkbook wb;
  ReportSheet& index = wb.Sheets()[0];
  ThreeWayTreeReportSpec spec = spec_;
  spec.Time = time;
  rows_.StartSheet(index, spec);
  const ThreeWayTreeReportEntry root = ThreeWayIndexRows::RootEntry(spec_);
  // The root row can be made only now, when all files at depth 0 are tallied.
  rows_.FolderRow(index.AddRow(), root, {root.NameO, root.NameA, root.NameB},
                  ThreeWayMarks::OfFolderRow(root.NameO, root.NameA, root.NameB, rootFiles_.Marks(), false));
  index.Spool = spool_;
  const auto rows = static_cast<std::int64_t>(index.RowCount());
  index.AutoFilter = "B8:R" + std::to_string(std::max<std::int64_t>(8, rows));
  if (books_) {
    // The callback holds references to this stream and to `time`, so it must run inside the Save
    // call below. The names are moved out, which makes this the stream's final step.
    wb.SetSheetsWrittenWhenSaved(std::move(bookNames_),
                                 [&](ReportStyleRegistry& styles, const ReportWorkbook::SheetParts& parts) {
                                   books_->WriteAll(styles, time, parts);
                                 });
  }
  wb.Save(path);
}

}  // namespace Ruvex::Excel::Report
