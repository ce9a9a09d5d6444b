/*
 * Runs folder and tree comparisons with the comparison of two workbooks replaced by a recording
 * step, so the tests see which pairs are made, how files and folders are numbered, and what is
 * copied and reported. A test gets a context, passes it to Execute with the step as
 * CompareMatched, then checks the names the step saw, the output folder and the result. Most
 * contexts come from Prepare; one is built by hand from DirInfo nodes to get an unreadable folder
 * without changing any permissions.
 */
#include <gtest/gtest.h>

#include <filesystem>

#include "Ruvex.Excel/Errors/WorkbookFileException.h"
#include "Ruvex.Excel/ExcelReader.h"
#include "Ruvex.Localization/Loc.h"
#include "Ruvex.UseCase/Runners/Folders/FolderComparisonRunner.h"
#include "Ruvex.UseCase/Runners/Folders/FolderPairReader.h"
#include "Ruvex.UseCase/Runners/Folders/TreeComparisonRunner.h"
#include "Ruvex.UseCase/Runners/Folders/VirtualPaths.h"
#include "Ruvex.UseCase/tests/TestSupport.h"

namespace fs = std::filesystem;
using Ruvex::UseCase::DirInfo;
using Ruvex::UseCase::FolderComparisonRunner;
using Ruvex::UseCase::FolderPairReader;
using Ruvex::UseCase::LogEntry;
using Ruvex::UseCase::MatchedBook;
using Ruvex::UseCase::ReadFailure;
using Ruvex::UseCase::RunnerEnv;
using Ruvex::UseCase::TreeComparisonContext;
using Ruvex::UseCase::TreeComparisonRunner;
using Ruvex::UseCase::VirtualPaths;
using Ruvex::UseCase::Testing::TempFolder;

namespace {

// The part after the last dash, "bcd9", is the comparison ID that shows up in output file names
// and in the closing log line.
const char* const kRunFolder = "20260102-030405-006-bcd9";

// Stands in for the book comparison: a side that cannot be read (or stands in
// for an unreadable folder) makes the pair unread, as the real step does;
// readable pairs count as compared. The pairs seen are recorded.
struct RecordingPairStep {
  // Execute works on a copy of the step. The shared pointer makes all copies write to one list, so
  // the test can read it from its own object afterwards, and it lets the const call operator
  // append.
  std::shared_ptr<std::vector<std::string>> Seen = std::make_shared<std::vector<std::string>>();

  MatchedBook operator()(const Ruvex::UseCase::MatchedPair& pair) const {
    // A structured binding must name every member of MatchedPair in declaration order, so adding
    // or moving a member there means changing this line too.
    const auto& [pathA, pathB, nameA, nameB, edit, spec, progress, env] = pair;
    // Recording comes before any reading, so pairs that turn out unreadable are in the list as
    // well. An entry is the prefix plus the name, such as "【A-1】" and "Book.xlsx".
    Seen->push_back(spec.PrefixA + nameA);
    std::vector<ReadFailure> failures;
    for (const auto& [side, path] : {std::pair{'A', pathA}, std::pair{'B', pathB}}) {
      // A virtual path stands for a file in a folder that could not be listed. It gets the
      // folder's exception directly, and no attempt is made to open it. The loop then goes on, so
      // both sides can add a failure.
      if (VirtualPaths::Contains(path)) {
        failures.push_back(
            {side, path, std::make_exception_ptr(Ruvex::Excel::FolderUnreadableException(path, nullptr))});
        continue;
      }
      try {
        // The sheet infos are thrown away; only whether reading them throws matters here.
        Ruvex::Excel::ExcelReader::ReadSheetInfos(path);
      } catch (...) {
        failures.push_back({side, path, std::current_exception()});
      }
    }
    // Copy follows WriteOutputs, so an unread pair leaves no plain copies behind when outputs are
    // off.
    if (!failures.empty())
      return FolderPairReader::Unread({.NameA = nameA,
                                       .NameB = nameB,
                                       .UnreadText = FolderPairReader::UnreadText(failures),
                                       .PathA = pathA,
                                       .PathB = pathB,
                                       .Failures = failures,
                                       .ResultFolder = env.WorkDir,
                                       .Spec = spec,
                                       .Copy = env.WriteOutputs});
    // A pair that was read carries just its names, with no error set.
    MatchedBook book;
    book.BookPair.NameA = nameA;
    book.BookPair.NameB = nameB;
    return book;
  }
};

std::string RunFixture(const char* path) { return std::string(RUVEX_FIXTURES_DIR) + "/" + path; }

}  // namespace

TEST(FolderRun, OneSidedFilesCopiedUnreadPairsReportedAndTheRunGoesOn) {
  Ruvex::Localization::Loc::SetLanguage("en");
  TempFolder dir;
  const std::string out = dir / kRunFolder;
  const auto context = FolderComparisonRunner::Prepare(RunFixture("folders/A"), RunFixture("folders/B"), {});
  std::vector<LogEntry> log;
  RecordingPairStep step;
  const auto result = FolderComparisonRunner::Execute(context.get(), &context->AutoPairing, out,
                                                      {.Colors = &Ruvex::Excel::PaintColors::Default(),
                                                       .Log = [&](const LogEntry& e) { log.push_back(e); },
                                                       .ShowLegend = true,
                                                       .CompareMatched = step});
  // Similar names pair too (OnlyA with OnlyB, Sales 2024 with Sales 2025).
  EXPECT_EQ(*step.Seen, (std::vector<std::string>{"【A-1】Book.xlsx", "【A-2】Broken.xlsx", "【A-3】OnlyA.xlsx",
                                                  "【A-4】Sales 2024.xlsx", "【A-5】Same.xlsx"}));
  const std::string rootA = out + "/【A】A";
  const std::string rootB = out + "/【B】B";
  EXPECT_EQ(result.OutputRootA, rootA);
  EXPECT_EQ(result.OutputRootB, rootB);
  // The unreadable pair: both plain copies, only the readable side linked.
  EXPECT_TRUE(fs::exists(rootA + "/【bcd9】【A-2】Broken.xlsx"));
  EXPECT_TRUE(fs::exists(rootB + "/【bcd9】【B-2】Broken.xlsx"));
  // Five pairs are required before index 1 is used below.
  ASSERT_EQ(result.Comparison.BookPairs.size(), 5u);
  const auto& broken = (*result.Comparison.BookPairs)[1];
  ASSERT_TRUE(broken.Error);
  EXPECT_TRUE(broken.Error->starts_with("Could not read A: ")) << *broken.Error;
  // RunFixture("") is the fixtures folder with a trailing slash, so this makes sure the message
  // does not give away the full input path.
  EXPECT_EQ(broken.Error->find(RunFixture("")), std::string::npos);
  ASSERT_TRUE(result.ReportPath);
  EXPECT_TRUE(fs::exists(*result.ReportPath));
  EXPECT_EQ(fs::path(*result.ReportPath).parent_path(), fs::path(out));
  // No lock file, csv or subfolder file was copied anywhere.
  for (const auto& e : fs::recursive_directory_iterator(out)) {
    const auto name = e.path().filename().string();
    EXPECT_EQ(name.find("~$"), std::string::npos);
    EXPECT_EQ(name.find("notes"), std::string::npos);
    EXPECT_EQ(name.find("Inner"), std::string::npos);
  }
  // At least three entries also keep log[0] and log.back() valid.
  ASSERT_GE(log.size(), 3u);
  EXPECT_EQ(log[0].Text, "Starting folder comparison.");
  EXPECT_EQ(log.back().Text, "Done. Comparison ID: bcd9");
}

TEST(FolderRun, OneSidedFilesAreCopiedAfterThePairsInDisplayOrder) {
  TempFolder dir;
  const std::string out = dir / kRunFolder;
  // With fuzzy matching off, OnlyA and OnlyB, and the two Sales files, stay apart. That leaves
  // three pairs, two files only on A and two only on B, which makes the seven entries checked
  // below.
  Ruvex::Core::Comparison::ComparisonOptions exact;
  exact.EnableFuzzyNameMatching = false;
  const auto context = FolderComparisonRunner::Prepare(RunFixture("folders/A"), RunFixture("folders/B"), exact);
  RecordingPairStep step;
  const auto result = FolderComparisonRunner::Execute(
      context.get(), &context->AutoPairing, out,
      {.Colors = &Ruvex::Excel::PaintColors::Default(), .ShowLegend = true, .CompareMatched = step});
  // Numbers follow the display order, not the order of the work. OnlyA and Sales 2024 hold 3 and 4
  // although the step does not see them, so Same.xlsx is still 5, and the files only on B take 6
  // and 7.
  EXPECT_EQ(*step.Seen, (std::vector<std::string>{"【A-1】Book.xlsx", "【A-2】Broken.xlsx", "【A-5】Same.xlsx"}));
  EXPECT_TRUE(fs::exists(out + "/【A】A/【bcd9】【A-3】OnlyA.xlsx"));
  EXPECT_TRUE(fs::exists(out + "/【A】A/【bcd9】【A-4】Sales 2024.xlsx"));
  EXPECT_TRUE(fs::exists(out + "/【B】B/【bcd9】【B-6】OnlyB.xlsx"));
  EXPECT_TRUE(fs::exists(out + "/【B】B/【bcd9】【B-7】Sales 2025.xlsx"));
  ASSERT_EQ(result.Comparison.BookPairs.size(), 7u);
  // Index 6 is the entry numbered 7, Sales 2025.xlsx.
  EXPECT_TRUE((*result.Comparison.BookPairs)[6].IsOnlyB());
}

TEST(FolderRun, OutputsOffCreateNothing) {
  TempFolder dir;
  const std::string out = dir / kRunFolder;
  const auto context = FolderComparisonRunner::Prepare(RunFixture("folders/A"), RunFixture("folders/B"), {});
  std::vector<double> progress;
  // Execute gets a pointer to this sink, so it has to live until the call returns.
  Ruvex::Core::Common::ProgressFunction sink([&](double v) { progress.push_back(v); });
  const auto result = FolderComparisonRunner::Execute(context.get(), &context->AutoPairing, out,
                                                      {.Colors = &Ruvex::Excel::PaintColors::Default(),
                                                       .Progress = &sink,
                                                       .WriteOutputs = false,
                                                       .ShowLegend = true,
                                                       .CompareMatched = RecordingPairStep{}});
  // Not even the run folder itself may be created.
  EXPECT_FALSE(fs::exists(out));
  EXPECT_TRUE(result.OutputPaths.empty());
  EXPECT_EQ(result.ReportPath, std::nullopt);
  EXPECT_EQ(result.OutputRootA, std::nullopt);
  // Calling back() on an empty vector is undefined, so an empty list must stop the test first.
  ASSERT_FALSE(progress.empty());
  EXPECT_EQ(progress.back(), 1.0);
  // Progress may repeat a value but must not go backwards.
  EXPECT_TRUE(std::is_sorted(progress.begin(), progress.end()));
}

TEST(TreeRun, FolderIdsOneSidedSubtreesAndLinksNotEntered) {
  TempFolder dir;
  // The fixture tree is copied first, so that a link can be added without changing the fixtures.
  fs::copy(RunFixture("tree"), dir / "t", fs::copy_options::recursive);
  fs::create_directory_symlink(dir / "t/B/onlyB", dir / "t/A/onlyB");  // never entered: onlyB stays B-only
  const std::string out = dir / kRunFolder;
  auto context = TreeComparisonRunner::Prepare(dir / "t/A", dir / "t/B", {});
  RecordingPairStep step;
  const auto result = TreeComparisonRunner::Execute(
      context.get(), out,
      {.Colors = &Ruvex::Excel::PaintColors::Default(), .ShowLegend = true, .CompareMatched = step});
  // The first number is the folder, the second the file inside it. Folders are numbered depth
  // first: the root is 1, x is 2, x/x1 is 3 and y is 4, so "【A3-1】" is the first file of x1.
  EXPECT_EQ(*step.Seen,
            (std::vector<std::string>{"【A1-1】top.xlsx", "【A2-1】x.xlsx", "【A3-1】deep.xlsx", "【A4-1】y.xlsx"}));
  const std::string rootB = out + "/【B1】B";
  EXPECT_TRUE(fs::is_directory(out + "/【A1】A/【A2】x/【A3】x1"));
  EXPECT_TRUE(fs::is_directory(out + "/【A1】A/【A4】y"));
  // The B-only subtree: its own numbered root, files copied, IDs continuing.
  EXPECT_TRUE(fs::exists(rootB + "/【B5】onlyB/【bcd9】【B5-1】b.xlsx"));
  EXPECT_TRUE(fs::exists(rootB + "/【B5】onlyB/【B6】inner/【bcd9】【B6-1】b2.xlsx"));
  // Side A holds only the link, so no numbered folder may appear for it there.
  EXPECT_FALSE(fs::exists(out + "/【A1】A/【A5】onlyB"));
  // Only the direct children of the root are counted here: x, y and onlyB. x1 sits below x.
  ASSERT_EQ(result.Comparison.DirPairs.size(), 3u);
  EXPECT_TRUE((*result.Comparison.DirPairs)[2].IsOnlyB());
  ASSERT_TRUE(result.ReportPath);
  EXPECT_TRUE(fs::exists(*result.ReportPath));
}

TEST(TreeRun, UnreadableSubfolderIsMirroredWithItsNotice) {
  Ruvex::Localization::Loc::SetLanguage("en");
  TempFolder dir;
  fs::copy(RunFixture("tree"), dir / "t", fs::copy_options::recursive);
  const std::string out = dir / kRunFolder;
  // Side A's "y" could not be listed.
  auto realB = TreeComparisonRunner::Enumerate(dir / "t/B", 0);
  auto realA = TreeComparisonRunner::Enumerate(dir / "t/A", 0);
  // This is a copy of the child list, so replacing an entry leaves realA as it was. A new root is
  // built from the changed list below.
  std::vector<DirInfo::Ptr> subsA = realA->Subdirs();
  // Index 1 is "y", after "x". The new node keeps the path but no longer carries the files that
  // were found.
  subsA[1] = DirInfo::MakeUnreadable(subsA[1]->Path());
  auto a = std::make_shared<DirInfo>(realA->Path(), realA->Files(), subsA);
  // The context is built directly from the nodes because Prepare takes paths and would list the
  // readable folder on disk.
  TreeComparisonContext context(a, realB, {});
  RecordingPairStep step;
  const auto result = TreeComparisonRunner::Execute(
      &context, out, {.Colors = &Ruvex::Excel::PaintColors::Default(), .ShowLegend = true, .CompareMatched = step});
  ASSERT_EQ(result.Comparison.DirPairs.size(), 3u);
  const auto& y = (*result.Comparison.DirPairs)[1];
  // The folder and the file pair inside it carry the same text. The folder still has a comparison,
  // because A's side is mirrored from B.
  EXPECT_EQ(y.Error, "Could not read A: The folder cannot be accessed");
  ASSERT_TRUE(y.Comparison);
  const auto& pair = (*y.Comparison->BookPairs)[0];
  EXPECT_EQ(pair.Error, "Could not read A: The folder cannot be accessed");
  // The stand-in A file was never copied; the real B file was.
  EXPECT_FALSE(fs::exists(out + "/【A1】A/【A4】y/【bcd9】【A4-1】y.xlsx"));
  // Folder y keeps number 4 on both sides, so the unreadable side does not shift the IDs.
  EXPECT_TRUE(fs::exists(out + "/【B1】B/【B4】y/【bcd9】【B4-1】y.xlsx"));
  EXPECT_EQ(result.ReadDiagnostics.IsEmpty(), false);
}
