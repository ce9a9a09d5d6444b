/*
 * Exercises the editable state of one workbook pair: how its sheets are paired, whether that
 * pairing was confirmed, and the adjustments stored per sheet pair. The edits are created from
 * fixture workbooks, changed, and then judged by HasManualEdits, Refresh, or a capture and
 * restore. Adjustments are keyed by sheet positions (A, B). A changed file can therefore shift or
 * remove a key's meaning, and the entries are carried over by sheet name and kept just where the
 * new pairing still joins both sheets.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <thread>

#include "Ruvex.Core/Matching/Pairings.h"
#include "Ruvex.UseCase/Runners/AdjustmentCarryOver.h"
#include "Ruvex.UseCase/Runners/FileSheetEdit.h"
#include "Ruvex.UseCase/tests/TestSupport.h"

namespace fs = std::filesystem;
using Ruvex::Core::Comparison::ComparisonOptions;
using Ruvex::Core::Comparison::SheetPairAdjustments;
using Ruvex::Core::Comparison::WeightFactorMap;
using Ruvex::Core::Matching::Correspondence;
using Ruvex::Core::Matching::Pairing;
using Ruvex::UseCase::AdjustmentCarryOver;
using Ruvex::UseCase::FileEditMap;
using Ruvex::UseCase::FileEditStates;
using Ruvex::UseCase::FileSheetEdit;
using Ruvex::UseCase::SourceRefresh;
using Ruvex::UseCase::Testing::TempFolder;

namespace {

std::string SheetFixture(const char* name) { return std::string(RUVEX_FIXTURES_DIR) + "/sheets/" + name; }

SheetPairAdjustments RowWeight(double factor) {
  SheetPairAdjustments adjustments;
  adjustments.Weights.RowFactorsA = WeightFactorMap(std::map<int, double>{{0, factor}});
  return adjustments;
}

// Puts `source` at `target` with a surely newer modification time.
void ReplaceWorkbook(const std::string& source, const std::string& target) {
  // The copy must come first: the time is read back from the fresh target and then moved on by
  // five seconds, so a quick replacement still differs from the time of the earlier read.
  fs::copy_file(source, target, fs::copy_options::overwrite_existing);
  fs::last_write_time(target, fs::last_write_time(target) + std::chrono::seconds(5));
}

}  // namespace

TEST(FileSheetEdit, AutomaticPairingIsNoManualEditEvenWhenConfirmed) {
  const ComparisonOptions options;
  auto edit = FileSheetEdit::Create(SheetFixture("two.xlsx"), SheetFixture("renamed.xlsx"), options, {}, {});
  EXPECT_EQ(edit->SheetNamesA(), (std::vector<std::string>{"Data", "Notes"}));
  EXPECT_EQ(edit->SheetPairing(), edit->AutoSheetPairing());
  EXPECT_FALSE(edit->HasManualEdits(options));
  // Confirming sets a flag of its own; HasManualEdits looks at the pairing itself, which still
  // equals the automatic one.
  edit->ConfirmPairing(edit->AutoSheetPairing());
  EXPECT_TRUE(edit->PairingConfirmed());
  EXPECT_FALSE(edit->HasManualEdits(options));
  // Splitting the pair (0, 0) makes the pairing differ from the automatic one, and that is what
  // counts as an edit.
  edit->ConfirmPairing(Ruvex::Core::Matching::Pairings::Disconnect(edit->SheetPairing(), 0, 0));
  EXPECT_TRUE(edit->HasManualEdits(options));
  // Under the other fuzzy setting the reference pairing is made afresh.
  ComparisonOptions exact;
  exact.EnableFuzzyNameMatching = false;
  auto untouched = FileSheetEdit::Create(SheetFixture("two.xlsx"), SheetFixture("similar.xlsx"), options, {}, {});
  EXPECT_NE(untouched->AutoSheetPairing(),
            FileSheetEdit::AutoPairing(untouched->SheetNamesA(), untouched->SheetKindsA(), untouched->SheetNamesB(),
                                       untouched->SheetKindsB(), exact)
                .first);
  // Nobody touched this edit, yet its pairing came from fuzzy matching and differs from what exact
  // matching gives. The answer thus depends on the options passed in, not just on the edit.
  EXPECT_TRUE(untouched->HasManualEdits(exact));
}

TEST(FileSheetEdit, EmptyAdjustmentsRemoveTheEntry) {
  const ComparisonOptions options;
  auto edit = FileSheetEdit::Create(SheetFixture("two.xlsx"), SheetFixture("two.xlsx"), options, {}, {});
  // Asking for a pair without an entry gives empty adjustments instead of failing.
  EXPECT_TRUE(edit->AdjustmentsFor(0, 0).IsEmpty());
  edit->SetAdjustments(0, 0, RowWeight(2));
  EXPECT_TRUE(edit->HasManualEdits(options));
  EXPECT_EQ(edit->AdjustmentsFor(0, 0).ToString(), RowWeight(2).ToString());
  // Storing empty adjustments erases the key, so an empty map keeps meaning that no sheet pair is
  // adjusted.
  edit->SetAdjustments(0, 0, SheetPairAdjustments{});
  EXPECT_TRUE(edit->Adjustments().empty());
  // SetAdjustments accepts any positions given here, matched or not. The workbook is compared with
  // itself, so sheet 1 pairs with 1, and the key (1, 0) stays until pruning.
  edit->SetAdjustments(1, 0, RowWeight(3));  // not a matched pair: pruning removes it
  edit->PruneAdjustmentsToPairing();
  EXPECT_TRUE(edit->Adjustments().empty());
}

TEST(FileSheetEdit, RefreshReadsOnlyChangedFilesAndCarriesAdjustmentsByName) {
  TempFolder dir;
  const std::string a = dir / "a.xlsx";
  const std::string b = dir / "b.xlsx";
  fs::copy_file(SheetFixture("two.xlsx"), a);
  fs::copy_file(SheetFixture("two.xlsx"), b);
  const ComparisonOptions options;
  auto edit = FileSheetEdit::Create(a, b, options, {}, {});
  edit->ConfirmPairing(edit->SheetPairing());
  edit->SetAdjustments(0, 0, RowWeight(2));
  edit->SetAdjustments(1, 1, RowWeight(3));
  EXPECT_EQ(edit->Refresh(options, {}, {}), SourceRefresh::Unchanged);

  ReplaceWorkbook(SheetFixture("two.xlsx"), b);
  // The file is newer but lists the same sheet names, so the confirmation and both adjustments
  // survive.
  EXPECT_EQ(edit->Refresh(options, {}, {}), SourceRefresh::SameSheets);
  EXPECT_TRUE(edit->PairingConfirmed());
  EXPECT_EQ(edit->Adjustments().size(), 2u);

  ReplaceWorkbook(SheetFixture("renamed.xlsx"), b);
  // Now Notes has become Remarks in B. The key (1, 1) stood for Notes on both sides and finds no
  // such name in B, while (0, 0) still means Data on both sides.
  EXPECT_EQ(edit->Refresh(options, {}, {}), SourceRefresh::SheetsChanged);
  EXPECT_FALSE(edit->PairingConfirmed());
  EXPECT_EQ(edit->SheetNamesB(), (std::vector<std::string>{"Data", "Remarks"}));
  // Data still pairs with Data; Notes lost its partner's name.
  ASSERT_EQ(edit->Adjustments().size(), 1u);
  EXPECT_EQ(edit->AdjustmentsFor(0, 0).ToString(), RowWeight(2).ToString());

  // A failing read leaves the edit as it was.
  fs::remove(b);
  // A folder under the workbook's name exists but cannot be read as a workbook, so the refresh
  // throws.
  fs::create_directory(b);
  const auto before = edit->CaptureState();
  EXPECT_ANY_THROW(edit->Refresh(options, {}, {}));
  EXPECT_EQ(*edit->CaptureState().SheetPairing, *before.SheetPairing);
  EXPECT_EQ(edit->SheetNamesB(), (std::vector<std::string>{"Data", "Remarks"}));
}

TEST(FileSheetEdit, CarryOverFollowsTheLaterOfTwoEqualNames) {
  const std::vector<std::string> oldA{"Data"}, oldB{"Data"}, newA{"Data", "Data"}, newB{"Data"};
  // The key (5, 0) points past the single old A sheet, so it has no name to follow and is dropped.
  Ruvex::Core::Comparison::SheetPairAdjustmentsMap old{{{0, 0}, RowWeight(2)}, {{5, 0}, RowWeight(9)}};
  const Pairing pairing{Correspondence{0, -1}, Correspondence{1, 0}};
  const auto moved = AdjustmentCarryOver::BySheetName(old, oldA, oldB, newA, newB, pairing);
  ASSERT_EQ(moved.size(), 1u);
  // Both new A sheets are called Data; the later one, position 1, takes the name, and (1, 0) is a
  // pair of the new pairing.
  EXPECT_EQ(moved.begin()->first, std::make_pair(1, 0));
  // Not paired with each other any more: dropped.
  EXPECT_TRUE(AdjustmentCarryOver::BySheetName(old, oldA, oldB, newA, newB,
                                               Pairing{Correspondence{0, 0}, Correspondence{1, -1}})
                  .empty());
}

TEST(FileSheetEdit, RestoreDropsEditsOpenedAfterTheCapture) {
  const ComparisonOptions options;
  FileEditMap edits;
  edits[{0, 0}] = FileSheetEdit::Create(SheetFixture("two.xlsx"), SheetFixture("two.xlsx"), options, {}, {});
  const auto states = FileEditStates::Capture(edits);
  edits[{0, 0}]->SetAdjustments(0, 0, RowWeight(2));
  // Splits the first pair into two one-sided entries, so the restore has a changed pairing, a
  // confirmation and an adjustment to undo.
  edits[{0, 0}]->ConfirmPairing(Pairing{Correspondence{0, -1}, Correspondence{1, 1}, Correspondence{-1, 0}});
  edits[{1, 1}] = FileSheetEdit::Create(SheetFixture("two.xlsx"), SheetFixture("renamed.xlsx"), options, {}, {});
  // The captured edit gets its old state back, and the key (1, 1), absent from the capture, is
  // removed.
  FileEditStates::Restore(edits, states);
  ASSERT_EQ(edits.size(), 1u);
  const auto& kept = *edits.begin()->second;
  EXPECT_TRUE(kept.Adjustments().empty());
  EXPECT_FALSE(kept.PairingConfirmed());
  EXPECT_EQ(kept.SheetPairing(), kept.AutoSheetPairing());
}
