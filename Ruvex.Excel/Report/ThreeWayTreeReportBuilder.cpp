/*
 * Turns a finished list of entries into a workbook in one pass: each entry becomes an index row,
 * and each file row that yields a sheet name also queues a book sheet. The full list is at hand,
 * so a folder's mark is worked out by looking ahead to its files before its row is written. Two
 * stacks indexed by depth carry the folder paths and output folders down to the entries below. The
 * book sheets come last, filled at once for Build or during the save for Save, through the same
 * filler.
 */
#include "Ruvex.Excel/Report/ThreeWayTreeReportBuilder.h"

#include <algorithm>

#include "Ruvex.Core/Comparison/ThreeWay/ThreeWayMarks.h"
#include "Ruvex.Excel/Painting/OutputNaming.h"
#include "Ruvex.Excel/Report/ThreeWayBookReportBuilder.h"
#include "Ruvex.Excel/Report/ThreeWayIndexRows.h"
#include "Ruvex.Excel/Report/ThreeWayReportBody.h"
#include "Ruvex.Excel/Report/TreeIndexRows.h"
#include "Ruvex.Localization/Loc.h"

namespace Ruvex::Excel::Report {

namespace {

using Core::Comparison::ThreeWay::MarkSide;
using Core::Comparison::ThreeWay::ThreeWayMark;
using Core::Comparison::ThreeWay::ThreeWayMarks;
using Localization::Loc;
using OptText = std::optional<std::string>;
using Paths = std::array<OptText, 3>;  // O, A, B

// A book sheet still to be filled. Entry points into the caller's entries, so that vector must
// stay alive and unchanged until the filler has run; IndexRow counts from 1, as cell addresses do.
struct ThreeWayBookSheet {
  std::string Name;
  std::int32_t IndexRow;
  const ThreeWayTreeReportEntry* Entry;
};

}  // namespace

std::string ThreeWayTreeReportBuilder::UnitWords(const MarkSide& side, bool uncertain) {
  // A side that did nothing shows only its doubt.
  if (!side.Any()) return uncertain ? Loc::Get("Report3.Op.Changed") + "?" : std::string();
  // Op has no word for a rename, so a side that was only renamed comes back empty and gets the
  // single word below. With another change too, both words go into one localized pattern, the
  // operation first.
  const std::string word = ThreeWayReportBody::Op(side, uncertain);
  if (!side.Renamed) return word;
  if (word.empty()) return Loc::Get("Report3.Op.Renamed");
  return Loc::Format("Mark.Op.And", word, Loc::Get("Mark.Op.Renamed"));
}

const std::shared_ptr<const std::vector<ReportColumn>>& ThreeWayTreeReportBuilder::Columns() {
  // Built at the first call and shared by every later one, hence const. The last entry runs from
  // column 18 to 16384, the last column an Excel sheet has.
  static const auto kColumns = std::make_shared<const std::vector<ReportColumn>>(std::vector<ReportColumn>{
      {1, 1, 2.58203125, false, {}},
      {2, 2, 4.08203125, false, {}},
      {3, 3, 7.58203125, false, {}},
      {4, 4, 2.58203125, false, {}},
      {5, 5, 9.08203125, false, {}},
      {6, 6, 23.08203125, false, {}},
      {7, 7, 14.58203125, false, {}},
      {8, 8, 7.58203125, false, {}},
      {9, 9, 2.58203125, false, {}},
      {10, 10, 9.08203125, false, {}},
      {11, 11, 24.58203125, false, {}},
      {12, 12, 14.58203125, false, {}},
      {13, 13, 7.58203125, false, {}},
      {14, 14, 2.58203125, false, {}},
      {15, 15, 9.08203125, false, {}},
      {16, 16, 23.08203125, false, {}},
      {17, 17, 9.58203125, false, {}},
      {18, 16384, 2.58203125, false, {}},
  });
  return kColumns;
}

// Relies on depth-first order: a folder's contents follow it directly and end at the first entry
// above their level. For a folder of depth 1 the level is 2: files at depth 2 are taken, deeper
// entries are passed over, and an entry at depth 1 or 0 ends the scan. With -1 the scan starts at
// entry 0 with level 0.
std::vector<const ThreeWayTreeReportEntry*> ThreeWayTreeReportBuilder::DirectFiles(const Entries& entries,
                                                                                   int folderIndex) {
  std::vector<const ThreeWayTreeReportEntry*> files;
  const std::int32_t level = folderIndex < 0 ? 0 : entries.at(static_cast<std::size_t>(folderIndex)).Depth + 1;
  for (std::size_t i = static_cast<std::size_t>(folderIndex + 1); i < entries.size(); ++i) {
    const ThreeWayTreeReportEntry& entry = entries[i];
    if (entry.Depth < level) break;
    if (entry.Depth == level && entry.Kind == TreeReportEntryKind::File) files.push_back(&entry);
  }
  return files;
}

// Files without a mark add nothing. Listed folders have a depth of 0 or more, so they pass true at
// the end and a difference in their names can count as a rename; a negative depth switches that
// off.
ThreeWayMark ThreeWayTreeReportBuilder::FolderMark(const ThreeWayTreeReportEntry& folder,
                                                   const std::vector<const ThreeWayTreeReportEntry*>& files) {
  std::vector<ThreeWayMark> marks;
  for (const ThreeWayTreeReportEntry* file : files) {
    if (file->Mark) marks.push_back(*file->Mark);
  }
  return ThreeWayMarks::OfFolderRow(folder.NameO, folder.NameA, folder.NameB, marks, folder.Depth >= 0);
}

ReportWorkbook ThreeWayTreeReportBuilder::Build(const Entries& entries, const ThreeWayTreeReportSpec& spec) {
  return BuildIndexAndBooks(entries, spec, false);
}

void ThreeWayTreeReportBuilder::Save(const std::string& path, const Entries& entries,
                                     const ThreeWayTreeReportSpec& spec) {
  // The workbook is saved within this one expression, so the entries its filler points to are
  // still alive when the sheets are built.
  BuildIndexAndBooks(entries, spec, true).Save(path);
}

ReportWorkbook ThreeWayTreeReportBuilder::BuildIndexAndBooks(const Entries& entries, const ThreeWayTreeReportSpec& spec,
                                                             bool fillBooksWhenSaved) {
  ReportWorkbook wb;
  ReportSheet& index = wb.Sheets()[0];
  ThreeWayIndexRows writer;
  writer.StartSheet(index, spec);
  const ThreeWayTreeReportEntry root = ThreeWayIndexRows::RootEntry(spec);
  writer.FolderRow(index.AddRow(), root, {root.NameO, root.NameA, root.NameB},
                   FolderMark(root, DirectFiles(entries, -1)));

  // Per depth level: the shown folder paths and the output folders.
  std::vector<Paths> paths{{root.NameO, root.NameA, root.NameB}};
  // The element at index d belongs to the folder that holds the entries of depth d, so index 0 is
  // the top folders.
  std::vector<Paths> outs{{spec.OutputO, spec.OutputA, spec.OutputB}};
  std::vector<ThreeWayBookSheet> books;
  for (std::size_t i = 0; i < entries.size(); ++i) {
    const ThreeWayTreeReportEntry& entry = entries[i];
    // Checked before the cast, which would turn -1 into a huge index.
    if (entry.Depth < 0) throw std::out_of_range("entries: a negative depth");
    const auto depth = static_cast<std::size_t>(entry.Depth);
    if (entry.Kind == TreeReportEntryKind::File) {
      const auto sheetName = writer.FileRow(index.AddRow(1), entry, paths.at(depth), outs.at(depth));
      // Read after the row was added, so the row count is this file's own row number, the target
      // of the sheet's back link.
      if (sheetName) books.push_back({*sheetName, static_cast<std::int32_t>(index.Rows.size()), &entry});
      continue;
    }
    // A folder at depth d needs its parent at index d. After a folder at depth 0 there are two
    // levels, so depth 1 is accepted and depth 2 throws.
    if (paths.size() < depth + 1) throw std::out_of_range("entries: a folder below a missing level");
    // Only ever shrinks, given the check above: it drops the levels left by an earlier sibling and
    // its subfolders, so that the new folder lands at index depth + 1.
    paths.resize(depth + 1);
    outs.resize(depth + 1);
    // This reference must not be used after the push_back below, which may move the elements.
    const Paths& parent = paths[depth];
    const OptText names[3] = {entry.NameO, entry.NameA, entry.NameB};
    Paths shown;
    for (std::size_t s = 0; s < 3; ++s) {
      // A side without the folder keeps an absent path.
      if (names[s]) shown[s] = TreeIndexRows::Combine(parent[s], *names[s]);
    }
    paths.push_back(shown);
    outs.push_back({entry.OutputO, entry.OutputA, entry.OutputB});
    writer.FolderRow(index.AddRow(), entry, shown, FolderMark(entry, DirectFiles(entries, static_cast<int>(i))));
  }
  const auto rows = static_cast<std::int64_t>(index.Rows.size());
  // The range starts at row 8 and never ends above it; an index of 12 rows gives B8:R12.
  index.AutoFilter = "B8:R" + std::to_string(std::max<std::int64_t>(8, rows));

  std::vector<std::string> names;
  names.reserve(books.size());
  for (const ThreeWayBookSheet& book : books) names.push_back(book.Name);
  // The filler may run after this function has returned, so it owns the book list and copies of
  // the index name and the spec. The names are collected first because the list is moved away
  // here. Each queued entry must have a Detail, which is dereferenced unchecked; its Mark may be
  // absent and is then derived from Detail.
  auto fill = [books = std::move(books), indexName = index.Name, spec](std::size_t i, ReportSheet& sheet) {
    const ThreeWayBookSheet& book = books[i];
    const ThreeWayTreeReportEntry& entry = *book.Entry;
    ThreeWayBookReportBuilder::BuildSheet(
        sheet, *entry.Detail,
        ThreeWayBookSheetSpec{
            .SourceO = entry.SrcO,
            .SourceA = entry.SrcA,
            .SourceB = entry.SrcB,
            .WorkDir = spec.WorkDir,
            .Time = spec.Time,
            .BackLocation = ReportWorkbook::SheetLocation(indexName, "A" + std::to_string(book.IndexRow)),
            .Missing = entry.Missing,
            .BookMark = entry.Mark ? *entry.Mark : ThreeWayMarks::Of(*entry.Detail)});
  };
  if (fillBooksWhenSaved) {
    wb.SetSheetsFilledWhenSaved(std::move(names), std::move(fill));
  } else {
    for (std::size_t i = 0; i < names.size(); ++i) fill(i, wb.AddSheet(names[i]));
  }
  return wb;
}

}  // namespace Ruvex::Excel::Report
