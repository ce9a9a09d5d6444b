/*
 * Checks the contexts that hold a folder or folder tree comparison: the pairings of files and
 * subfolders, the edits opened per file pair, and the child contexts per subfolder pair. Pairings
 * and edits refer to files and folders by their position in a listing, so a new listing can give
 * the same file another key. The tests follow edits through a capture and restore, and from an old
 * context into a fresh one, and count what was edited or lost on the way.
 */
#include <gtest/gtest.h>

#include <filesystem>

#include "Ruvex.Core/Matching/Pairings.h"
#include "Ruvex.UseCase/Runners/Folders/FolderComparisonContext.h"
#include "Ruvex.UseCase/Runners/Folders/TreeComparisonContext.h"
#include "Ruvex.UseCase/Runners/Folders/TreeComparisonRunner.h"
#include "Ruvex.UseCase/tests/TestSupport.h"

namespace fs = std::filesystem;
using Ruvex::Core::Comparison::ComparisonOptions;
using Ruvex::Core::Comparison::SheetPairAdjustments;
using Ruvex::Core::Comparison::WeightFactorMap;
using Ruvex::Core::Matching::Correspondence;
using Ruvex::Core::Matching::Pairing;
using Ruvex::Core::Matching::Pairings;
using Ruvex::UseCase::DirInfo;
using Ruvex::UseCase::FolderComparisonContext;
using Ruvex::UseCase::TreeComparisonContext;
using Ruvex::UseCase::TreeComparisonRunner;
using Ruvex::UseCase::Testing::TempFolder;

namespace {

SheetPairAdjustments ContextRowWeight() {
  SheetPairAdjustments adjustments;
  adjustments.Weights.RowFactorsA = WeightFactorMap(std::map<int, double>{{0, 2.0}});
  return adjustments;
}

// A copy of the fixture tree, which tests may change.
std::string CopyFixtureTree(const TempFolder& dir) {
  fs::copy(std::string(RUVEX_FIXTURES_DIR) + "/tree", dir / "tree", fs::copy_options::recursive);
  return dir / "tree";
}

// Lists both sides from disk at the time of the call. A second call after a file was added
// therefore gives an independent context with the new listing.
std::shared_ptr<TreeComparisonContext> PrepareTreeContext(const std::string& root) {
  return std::make_shared<TreeComparisonContext>(TreeComparisonRunner::Enumerate(root + "/A", 0),
                                                 TreeComparisonRunner::Enumerate(root + "/B", 0), ComparisonOptions{});
}

}  // namespace

TEST(TreeContext, PairsFilesAndSubfoldersByName) {
  TempFolder dir;
  const auto root = CopyFixtureTree(dir);
  auto context = PrepareTreeContext(root);
  EXPECT_EQ(context->DirA->SubdirNames(), (std::vector<std::string>{"x", "y"}));
  EXPECT_EQ(context->DirB->SubdirNames(), (std::vector<std::string>{"onlyB", "x", "y"}));
  // B lists onlyB first, so x and y sit at 0 and 1 in A but at 1 and 2 in B. Position 0 of B stays
  // unmatched.
  EXPECT_EQ(Pairings::MatchedSet(context->SubdirPairing), (std::set<std::pair<int, int>>{{0, 1}, {1, 2}}));
  EXPECT_EQ(context->FilePairing, (Pairing{Correspondence{0, 0}}));
  auto& x = context->SubdirChild(0, 1);
  // The child is made once and then handed out again: the same address comes back, so edits made
  // through the reference are kept.
  EXPECT_EQ(&x, &context->SubdirChild(0, 1));
  EXPECT_EQ(x.DirA->FileNames(), (std::vector<std::string>{"x.xlsx"}));
  EXPECT_FALSE(context->FuzzyMatchingFellBackAnywhere());
}

TEST(TreeContext, UnreadableSideIsMirroredFromTheOther) {
  // These listings are built by hand from the innermost folder outwards, because a folder takes
  // its children in its constructor.
  auto inner = std::make_shared<DirInfo>("/b/s/t", std::vector<std::string>{}, std::vector<DirInfo::Ptr>{});
  auto subB =
      std::make_shared<DirInfo>("/b/s", std::vector<std::string>{"/b/s/f.xlsx"}, std::vector<DirInfo::Ptr>{inner});
  auto a = std::make_shared<DirInfo>("/a", std::vector<std::string>{},
                                     std::vector<DirInfo::Ptr>{DirInfo::MakeUnreadable("/a/s")});
  auto b = std::make_shared<DirInfo>("/b", std::vector<std::string>{}, std::vector<DirInfo::Ptr>{subB});
  TreeComparisonContext context(a, b, ComparisonOptions{});
  auto& child = context.SubdirChild(0, 0);
  EXPECT_TRUE(child.DirA->Unreadable());
  EXPECT_TRUE(child.DirA->Virtual());
  // The mirrored file gets A's folder and B's file name: /b/s/f.xlsx becomes /a/s/f.xlsx. The two
  // then pair at (0, 0) instead of f.xlsx appearing as a file of B alone.
  EXPECT_EQ(child.DirA->Files(), (std::vector<std::string>{"/a/s/f.xlsx"}));
  EXPECT_EQ(child.FilePairing, (Pairing{Correspondence{0, 0}}));
  // Mirroring goes on downwards: the folder t, known from B alone, also gets a virtual counterpart
  // in A.
  EXPECT_TRUE(child.SubdirChild(0, 0).DirA->Virtual());
  // Both unreadable: both stay empty.
  auto a2 = std::make_shared<DirInfo>("/a", std::vector<std::string>{},
                                      std::vector<DirInfo::Ptr>{DirInfo::MakeUnreadable("/a/s")});
  auto b2 = std::make_shared<DirInfo>("/b", std::vector<std::string>{},
                                      std::vector<DirInfo::Ptr>{DirInfo::MakeUnreadable("/b/s")});
  TreeComparisonContext both(a2, b2, ComparisonOptions{});
  EXPECT_TRUE(both.SubdirChild(0, 0).DirA->Files().empty());
  // Virtual marks a listing mirrored from the other side, not merely an unreadable one; here there
  // was nothing to mirror.
  EXPECT_FALSE(both.SubdirChild(0, 0).DirA->Virtual());
}

TEST(TreeContext, OpeningThingsIsNoManualEditAndRestoreDropsNewChildren) {
  TempFolder dir;
  auto context = PrepareTreeContext(CopyFixtureTree(dir));
  // Taken before any child or file edit is opened, so the restore has to empty both maps again.
  const auto snapshot = context->CaptureEditState();
  auto& x = context->SubdirChild(0, 1);
  x.FileEdit(0, 0, {}, {});
  context->FileEdit(0, 0, {}, {});
  EXPECT_EQ(context->CountManualEdits(), 0);
  x.FileEdits.begin()->second->SetAdjustments(0, 0, ContextRowWeight());
  context->SubdirPairing = Pairings::Disconnect(context->SubdirPairing, 1, 2);
  // One edit is the weight in the file of x, the other the split of y. The count includes the
  // child contexts.
  EXPECT_EQ(context->CountManualEdits(), 2);
  // After this, x must not be used any more, since the map that held its child is emptied.
  context->RestoreEditState(snapshot);
  EXPECT_TRUE(context->SubdirChildren.empty());
  EXPECT_TRUE(context->FileEdits.empty());
  EXPECT_EQ(context->SubdirPairing, context->AutoSubdirPairing);
  EXPECT_EQ(context->CountManualEdits(), 0);
}

TEST(TreeContext, CarryOverKeepsEditsOfPairsStillPairedAndCountsLostPairings) {
  TempFolder dir;
  const auto root = CopyFixtureTree(dir);
  auto old = PrepareTreeContext(root);
  old->FileEdit(0, 0, {}, {})->SetAdjustments(0, 0, ContextRowWeight());
  old->SubdirChild(0, 1).FileEdit(0, 0, {}, {})->SetAdjustments(0, 0, ContextRowWeight());
  old->SubdirPairing = Pairings::Disconnect(old->SubdirPairing, 1, 2);  // y split by hand
  // The new file sorts before top.xlsx and moves it from position 0 to 1 in A, so the old edit's
  // key (0, 0) no longer fits.
  fs::copy_file(root + "/A/top.xlsx", root + "/A/added.xlsx");
  auto fresh = PrepareTreeContext(root);
  EXPECT_FALSE(fresh->StructureEquals(*old));
  // The manual subfolder pairing is lost; both file edits survive.
  EXPECT_EQ(fresh->CarryOverEditsFrom(*old, false, {}), 1);
  EXPECT_EQ(fresh->SubdirPairing, fresh->AutoSubdirPairing);
  ASSERT_EQ(fresh->FileEdits.size(), 1u);
  EXPECT_EQ(fresh->FileEdits.begin()->first, std::make_pair(1, 0));  // added.xlsx comes first now
  EXPECT_FALSE(fresh->FileEdits.begin()->second->Adjustments().empty());
  // No subfolder was added, so x is still the pair (0, 1), and its file edit arrives in the fresh
  // child.
  EXPECT_EQ(fresh->SubdirChild(0, 1).FileEdits.size(), 1u);
  // The two carried weights are counted; the split of y is not, because the fresh context uses its
  // automatic subfolder pairing.
  EXPECT_EQ(fresh->CountManualEdits(), 2);
}

TEST(FolderContext, CarryOverFollowsPathsAndCountsSplitPairs) {
  // The fixture folders are used in place, since this test changes the order of the listings and
  // not the files.
  const std::string a = std::string(RUVEX_FIXTURES_DIR) + "/folders/A";
  const std::string b = std::string(RUVEX_FIXTURES_DIR) + "/folders/B";
  const std::vector<std::string> filesA{a + "/Book.xlsx", a + "/Same.xlsx"};
  const std::vector<std::string> filesB{b + "/Book.xlsx", b + "/Same.xlsx"};
  const Pairing straight{Correspondence{0, 0}, Correspondence{1, 1}};
  FolderComparisonContext old(a, b, filesA, filesB, ComparisonOptions{}, straight, false);
  old.FileEdit(0, 0, {}, {})->SetAdjustments(0, 0, ContextRowWeight());
  old.FileEdit(1, 1, {}, {})->SetAdjustments(0, 0, ContextRowWeight());
  // The new listing puts Same first; Book's pair is split in the new pairing.
  const std::vector<std::string> newA{a + "/Same.xlsx", a + "/Book.xlsx"};
  const std::vector<std::string> newB{b + "/Same.xlsx", b + "/Book.xlsx"};
  const Pairing newPairing{Correspondence{0, 0}, Correspondence{1, -1}, Correspondence{-1, 1}};
  FolderComparisonContext fresh(a, b, newA, newB, ComparisonOptions{}, newPairing, false);
  // Same moves from (1, 1) to (0, 0) and is still paired, so its edit follows. Both Book files are
  // still listed, but apart, so that edit is dropped and counted as the one loss.
  EXPECT_EQ(fresh.CarryOverEditsFrom(old, newPairing, false, {}), 1);
  ASSERT_EQ(fresh.FileEdits.size(), 1u);
  EXPECT_EQ(fresh.FileEdits.begin()->first, std::make_pair(0, 0));
  // The old context also had an edit at (0, 0), that of Book. The path proves that the one found
  // here belongs to Same.
  EXPECT_EQ(fresh.FileEdits.begin()->second->SrcA(), a + "/Same.xlsx");
  EXPECT_FALSE(fresh.FileEdits.begin()->second->Adjustments().empty());
  EXPECT_EQ(fresh.RefreshFileEdits({}), 0);
}
