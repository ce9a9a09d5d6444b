/*
 * Turns the fixture workbooks into inputs for the report builders. Each comparison reads both
 * files afresh, pairs their sheets automatically and compares them. The entries of the folder and
 * tree runs are written out by hand instead of being found on disk, with a real comparison
 * attached to the one differing file; they have to be kept in step with tree_a and tree_b. Row
 * numbers expected by the tests follow from the order of these entries, so adding or moving one
 * shifts those expectations.
 */
#pragma once
// Reports of the fixture workbooks (tests/fixtures/report): the book pair
// read, compared and reported, and the folder trees reported as the folder
// and tree runners would list them.

#include <chrono>
#include <filesystem>
#include <string>
#include <vector>

#include "Ruvex.Core/Comparison/Books/BookComparator.h"
#include "Ruvex.Excel/ExcelReader.h"
#include "Ruvex.Excel/Report/BookReportBuilder.h"
#include "Ruvex.Excel/Report/TreeReportBuilder.h"

namespace Ruvex::Excel::Report::Testing {

inline std::string ReportFixture(const std::string& name) {
  return std::string(RUVEX_FIXTURES_DIR) + "/report/" + name;
}

// A local time without a zone, so reports show 12:34 on every machine. It agrees with the
// 20260101-123400 in the work directories the tests pass.
inline const LocalDateTime kFixtureTime =
    std::chrono::local_days{std::chrono::year{2026} / 1 / 1} + std::chrono::hours{12} + std::chrono::minutes{34};

inline Core::Comparison::BookComparison::Ptr CompareFixtureBooks(const std::string& a, const std::string& b) {
  BookReadDiagnostics diagnostics = BookReadDiagnostics::Empty();
  bool date1904 = false;
  const auto sheetsA = ExcelReader::ReadSheets(ReportFixture(a), false, std::nullopt, diagnostics, date1904);
  const auto sheetsB = ExcelReader::ReadSheets(ReportFixture(b), false, std::nullopt, diagnostics, date1904);
  // One set of default options serves both pairing and comparing, so the two steps follow the same
  // rules.
  const Core::Comparison::ComparisonOptions options;
  const auto pairing = Core::Comparison::BookComparator::AutoPairSheets(sheetsA, sheetsB, options);
  return Core::Comparison::BookComparator::Compare(
      {.A = sheetsA, .B = sheetsB, .Pairing = pairing, .Options = options});
}

// Files before subfolders, each folder's entries right below it.
inline std::vector<TreeReportEntry> FixtureTreeEntries(const std::string& workDir, bool tree) {
  using OptText = std::optional<std::string>;
  const std::string outA = workDir + "/A", outB = workDir + "/B";
  const auto file = [&](int depth, OptText a, OptText b, TreeReportDiff diff, std::string dirId, int no,
                        Core::Comparison::BookComparison::Ptr pair, const std::string& folder) {
    // The folder is empty or starts with a slash: "tree_b", "/sub" and "added.xlsx" give
    // tree_b/sub/added.xlsx among the fixtures. A side without the file gets no path.
    const auto src = [&](const char* side, const OptText& name) -> OptText {
      return name ? OptText(ReportFixture(std::string(side) + folder + "/" + *name)) : std::nullopt;
    };
    const auto copy = [&](const std::string& out, const char* mark, const OptText& name) -> OptText {
      return name ? OptText(out + "/【b4kz】" + mark + *name) : std::nullopt;
    };
    return TreeReportEntry{.Depth = depth,
                           .Kind = TreeReportEntryKind::File,
                           .NameA = a,
                           .NameB = b,
                           .Diff = diff,
                           .DirId = std::move(dirId),
                           .FileNo = no,
                           .OutputA = copy(outA, "【A】", a),
                           .OutputB = copy(outB, "【B】", b),
                           .PairComparison = std::move(pair),
                           .SrcA = src("tree_a", a),
                           .SrcB = src("tree_b", b)};
  };
  const auto folder = [&](int depth, OptText a, OptText b, std::string dirId) {
    // Same says only that both sides have the folder, not that their contents agree.
    const auto diff = a && b ? TreeReportDiff::Same : a ? TreeReportDiff::OnlyA : TreeReportDiff::OnlyB;
    // Both paths are built before the entry, because the initializer moves dirId into DirId ahead
    // of OutputA and OutputB; used there, it would no longer hold the number. Folder 3 named sub
    // becomes /A/【A3】sub below the work directory.
    const OptText oa = a ? OptText(outA + "/【A" + dirId + "】" + *a) : std::nullopt;
    const OptText ob = b ? OptText(outB + "/【B" + dirId + "】" + *b) : std::nullopt;
    return TreeReportEntry{.Depth = depth,
                           .Kind = TreeReportEntryKind::Folder,
                           .NameA = a,
                           .NameB = b,
                           .Diff = diff,
                           .DirId = std::move(dirId),
                           .OutputA = oa,
                           .OutputB = ob};
  };
  const auto changed = CompareFixtureBooks("tree_a/changed.xlsx", "tree_b/changed.xlsx");
  const std::string top = tree ? "1" : "";
  std::vector<TreeReportEntry> entries{
      file(0, "changed.xlsx", "changed.xlsx", TreeReportDiff::Different, top, 1, changed, ""),
      file(0, "same.xlsx", "same.xlsx", TreeReportDiff::Same, top, 2, nullptr, ""),
  };
  if (!tree) return entries;
  // The top folder is number 1, so the subfolders start at 2. A folder has the depth of the files
  // beside it, its own files are one deeper, and file numbers restart at 1 in each folder.
  entries.push_back(folder(0, std::nullopt, "only b", "2"));
  entries.push_back(file(1, std::nullopt, "new.xlsx", TreeReportDiff::OnlyB, "2", 1, nullptr, "/only b"));
  entries.push_back(folder(0, "sub", "sub", "3"));
  entries.push_back(file(1, std::nullopt, "added.xlsx", TreeReportDiff::OnlyB, "3", 1, nullptr, "/sub"));
  entries.push_back(file(1, "inner.xlsx", "inner.xlsx", TreeReportDiff::Same, "3", 2, nullptr, "/sub"));
  return entries;
}

}  // namespace Ruvex::Excel::Report::Testing
