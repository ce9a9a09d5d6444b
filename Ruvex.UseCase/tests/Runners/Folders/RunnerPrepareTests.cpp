/*
 * Checks what the folder and tree runners settle before any workbook is compared: which files pair
 * up, which folders are refused, and whether a prepared context still fits the disk. Prepare lists
 * both sides and yields a context with file names and an automatic pairing, whose entries index
 * into those names. StructureUnchanged later holds that context against the folders as they are
 * then. Tests that alter folders work on a temporary copy, so the shared fixtures stay as they
 * were.
 */
#include <gtest/gtest.h>

#include <filesystem>

#include "Ruvex.Core/Common/UserSideException.h"
#include "Ruvex.Excel/Errors/WorkbookFileException.h"
#include "Ruvex.Localization/Loc.h"
#include "Ruvex.UseCase/Runners/Folders/FolderComparisonRunner.h"
#include "Ruvex.UseCase/Runners/Folders/TreeComparisonRunner.h"
#include "Ruvex.UseCase/tests/TestSupport.h"

namespace fs = std::filesystem;
using Ruvex::Core::Comparison::ComparisonOptions;
using Ruvex::Core::Matching::Correspondence;
using Ruvex::Core::Matching::Pairing;
using Ruvex::UseCase::FolderComparisonRunner;
using Ruvex::UseCase::TreeComparisonRunner;
using Ruvex::UseCase::Testing::TempFolder;

namespace {

std::string PrepareFixture(const char* path) { return std::string(RUVEX_FIXTURES_DIR) + "/" + path; }

}  // namespace

TEST(FolderPrepare, PairsByExactAndSimilarNames) {
  const auto context = FolderComparisonRunner::Prepare(PrepareFixture("folders/A"), PrepareFixture("folders/B"), {});
  // Compared as a vector, so the order of the names counts as well as their presence.
  EXPECT_EQ(context->FileNamesA,
            (std::vector<std::string>{"Book.xlsx", "Broken.xlsx", "OnlyA.xlsx", "Sales 2024.xlsx", "Same.xlsx"}));
  EXPECT_EQ(context->FileNamesB,
            (std::vector<std::string>{"Book.xlsx", "Broken.xlsx", "OnlyB.xlsx", "Sales 2025.xlsx", "Same.xlsx"}));
  // Collected as name pairs in a set, so the checks do not depend on the order of the pairing.
  // IsMatched comes first because only a matched entry is sure to have an index on both sides.
  std::set<std::pair<std::string, std::string>> matched;
  for (const auto& c : context->AutoPairing)
    if (c.IsMatched()) matched.insert({context->FileNamesA[c.A], context->FileNamesB[c.B]});
  EXPECT_TRUE(matched.contains({"Sales 2024.xlsx", "Sales 2025.xlsx"}));
  EXPECT_TRUE(matched.contains({"Book.xlsx", "Book.xlsx"}));
  EXPECT_TRUE(matched.contains({"Same.xlsx", "Same.xlsx"}));
  EXPECT_FALSE(context->FuzzyMatchingFellBack);

  // With fuzzy matching off, a matched pair must have equal names. "Sales 2024.xlsx" and "Sales
  // 2025.xlsx", paired above, may therefore no longer meet.
  ComparisonOptions exact;
  exact.EnableFuzzyNameMatching = false;
  const auto strict = FolderComparisonRunner::Prepare(PrepareFixture("folders/A"), PrepareFixture("folders/B"), exact);
  for (const auto& c : strict->AutoPairing) {
    if (c.IsMatched()) {
      EXPECT_EQ(strict->FileNamesA[c.A], strict->FileNamesB[c.B]);
    }
  }
}

TEST(FolderPrepare, RefusesOneFolderTwiceAndUnreadableFolders) {
  Ruvex::Localization::Loc::SetLanguage("en");
  try {
    // The second path reaches the same folder by a detour and ends in a slash, so comparing the
    // two strings would not be enough to notice it.
    FolderComparisonRunner::Prepare(PrepareFixture("folders/A"), PrepareFixture("folders/../folders/A/"), {});
    FAIL() << "no refusal";
  } catch (const Ruvex::Core::Common::UserSideException& e) {
    EXPECT_STREQ(e.what(), "Cannot compare a folder with itself.");
  }
  EXPECT_THROW(TreeComparisonRunner::Prepare(PrepareFixture("tree/A"), PrepareFixture("tree/A"), {}),
               Ruvex::Core::Common::UserSideException);
  // A folder that does not exist and an empty path are told apart: the first is reported as an
  // unreadable folder, the second as an invalid argument.
  EXPECT_THROW(FolderComparisonRunner::Prepare(PrepareFixture("none"), PrepareFixture("folders/B"), {}),
               Ruvex::Excel::FolderUnreadableException);
  EXPECT_THROW(FolderComparisonRunner::Prepare("", PrepareFixture("folders/B"), {}), std::invalid_argument);
}

TEST(FolderPrepare, StructureUnchangedUntilAFileComesOrTheFolderGoes) {
  TempFolder dir;
  fs::copy(PrepareFixture("folders"), dir / "f", fs::copy_options::recursive);
  const auto context = FolderComparisonRunner::Prepare(dir / "f/A", dir / "f/B", {});
  EXPECT_TRUE(FolderComparisonRunner::StructureUnchanged(dir / "f/A", dir / "f/B", context.get()));
  // One more file on side B is enough to make the structure differ, although everything that was
  // paired before is still there.
  fs::copy_file(dir / "f/B/Same.xlsx", dir / "f/B/Other.xlsx");
  EXPECT_FALSE(FolderComparisonRunner::StructureUnchanged(dir / "f/A", dir / "f/B", context.get()));
  fs::remove_all(dir / "f/A");
  // A folder that is gone is not answered with false: the check throws the same exception type as
  // Prepare does for a missing folder.
  EXPECT_THROW(FolderComparisonRunner::StructureUnchanged(dir / "f/A", dir / "f/B", context.get()),
               Ruvex::Excel::FolderUnreadableException);
}

TEST(TreePrepare, WholeTreeWeightAndStructure) {
  TempFolder dir;
  fs::copy(PrepareFixture("tree"), dir / "t", fs::copy_options::recursive);
  const auto context = TreeComparisonRunner::Prepare(dir / "t/A", dir / "t/B", {});
  // The expected weight adds both sides of the four files that have a partner, over all levels.
  // Whole byte counts of this size add up exactly in a double, so the result can be compared with
  // EXPECT_EQ whatever the order of adding.
  double expected = 0;
  for (const char* f : {"top.xlsx", "x/x.xlsx", "x/x1/deep.xlsx", "y/y.xlsx"})
    expected +=
        FolderComparisonRunner::FileBytes(dir / "t/A/" + f) + FolderComparisonRunner::FileBytes(dir / "t/B/" + f);
  EXPECT_EQ(TreeComparisonRunner::SumMatchedBytes(*context), expected);
  EXPECT_EQ(context->SubdirChildren.size(), 2u);  // x and y; onlyB has no partner
  EXPECT_TRUE(TreeComparisonRunner::StructureUnchanged(dir / "t/A", dir / "t/B", context.get()));
  // An empty folder three levels down, with no workbook in it, already counts as a change, so the
  // check has to walk the whole tree and look at folders as well as files.
  fs::create_directory(dir / "t/B/x/x1/new");
  EXPECT_FALSE(TreeComparisonRunner::StructureUnchanged(dir / "t/A", dir / "t/B", context.get()));
}

TEST(TreePrepare, UnreadFolderTextPerSide) {
  Ruvex::Localization::Loc::SetLanguage("en");
  // No unread side gives no text at all, not an empty string. With both sides the messages follow
  // in the order A, B, parted by two spaces.
  EXPECT_EQ(TreeComparisonRunner::UnreadFolderText({}), std::nullopt);
  EXPECT_EQ(TreeComparisonRunner::UnreadFolderText({'A', 'B'}),
            "Could not read A: The folder cannot be accessed  Could not read B: The folder cannot be accessed");
}
