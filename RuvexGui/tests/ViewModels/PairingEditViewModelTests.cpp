// The pairing editor's model in its three situations: rows in the pairing's
// order, canonical order after a connect or an unpair, the kind rules of
// chart sheets, password state and prompts, the nested file edit and the
// alignment editor reached through the adjust port.

#include <gtest/gtest.h>

#include <map>
#include <set>
#include <string>
#include <vector>

#include "Ruvex.Core/Common/ArgumentErrors.h"
#include "Ruvex.Core/Comparison/Pins/PinMap.h"
#include "Ruvex.Localization/Loc.h"
#include "Ruvex.UseCase/Runners/FileSheetEdit.h"
#include "Ruvex.UseCase/Runners/Folders/FolderComparisonContext.h"
#include "RuvexGui/ViewModels/PairingEditViewModel.h"
#include "RuvexGui/tests/Support/GuiTestSupport.h"
#include "RuvexGui/tests/Support/PairingFixtures.h"
#include "RuvexGui/tests/Support/TestSheets.h"

namespace Ruvex::Gui {
namespace {

using Testing::M;
using Testing::OA;
using Testing::OB;
using Testing::PlainBook;

using Core::Comparison::SheetPairAdjustments;
using Core::Matching::Pairing;
using Core::Model::SheetKind;

// Flattens each row to its pair of sheet indexes, with -1 for an absent side, so that order and
// matching are checked in one comparison. A row that holds only B sheet 0 becomes {-1, 0}.
std::vector<std::pair<int, int>> Shape(const PairingEditViewModel& vm) {
  std::vector<std::pair<int, int>> shape;
  for (const auto& row : vm.Rows()) shape.emplace_back(row.AIndex.value_or(-1), row.BIndex.value_or(-1));
  return shape;
}

// Builds the common starting point: three sheets a side, with "Data" matched from A 0 to B 1 and
// the chart sheets at A 1 and B 0. The pairing starts with a B-only row, so it is deliberately not
// in canonical order and any reordering shows. Each kinds list has as many entries as its names.
// The adjust port, password port and folder are left unset, and the tests that need them add them.
PairingEditViewModel::Params SheetParams() {
  PairingEditViewModel::Params p;
  p.NamesA = {"Data", "Chart1", "Notes"};
  p.NamesB = {"Chart2", "Data", "Summary"};
  p.InitialPairing = {OB(0), M(0, 1), OA(1), OA(2), OB(2)};
  p.KindsA = {SheetKind::Worksheet, SheetKind::ChartSheet, SheetKind::Worksheet};
  p.KindsB = {SheetKind::ChartSheet, SheetKind::Worksheet, SheetKind::Worksheet};
  p.HeaderPathA = "/books/a.xlsx";
  p.HeaderPathB = "/books/b.xlsx";
  return p;
}

// A password port whose user answers from a script and whose encrypted files are named.
struct ScriptedUser {
  // Matched as exact path strings by the probe, so an entry has to be spelled like the path given
  // to the model.
  std::set<std::string> Encrypted;
  // One answer per prompt, in the order asked; nullopt means that the user gave no password. A
  // prompt beyond the end of the script throws from at().
  std::vector<std::optional<std::string>> Answers;
  std::vector<std::string> Prompts;
  // The callbacks capture this, so the user object must outlive the port and stay where it is. The
  // proving callback does nothing, which accepts whatever password the script gives.
  std::shared_ptr<FilePasswordPort> Port() {
    return std::make_shared<FilePasswordPort>(FilePasswordPort::Params{
        .Passwords = nullptr,
        .Prompt =
            [this](const std::string& path, bool retry) {
              // The prompt is recorded before the answer is looked up, so size() - 1 is the index
              // of the current prompt: the first prompt reads answer 0.
              Prompts.push_back(path + (retry ? " (retry)" : ""));
              return Answers.at(Prompts.size() - 1);
            },
        .Prove = [](const std::string&, const std::string&) {},
        .Probe = [this](const std::string& path) { return Encrypted.contains(path); },
    });
  }
};

TEST(PairingEditViewModel, RowsFollowThePairingAndEditsGiveCanonicalOrder) {
  PairingEditViewModel vm(SheetParams());
  // The rows keep the order they were given, with a B-only row first and another last; nothing is
  // sorted until an edit is made.
  EXPECT_EQ(Shape(vm), (std::vector<std::pair<int, int>>{{-1, 0}, {0, 1}, {1, -1}, {2, -1}, {-1, 2}}));
  EXPECT_EQ(vm.Rows()[1].NameA, "Data");
  EXPECT_EQ(vm.Rows()[1].NameB, "Data");
  int rebuilt = 0;
  // The comparison adds 1 for a "Rows" notification and 0 for others, so the counter gives the
  // number of rebuilds.
  vm.SubscribeChanged([&rebuilt](std::string_view name) { rebuilt += name == "Rows"; });

  // The arguments are sheet indexes, not row positions: A 2 and B 2 become one row. The edit also
  // brings the whole list into canonical order, A items first, so the B-only row 0 moves from the
  // front to the end.
  vm.Connect(2, 2);
  EXPECT_EQ(Shape(vm), (std::vector<std::pair<int, int>>{{0, 1}, {1, -1}, {2, 2}, {-1, 0}}));
  // Unpair: nothing for one-sided rows; a matched row splits, B after all A items.
  const auto onlyA = vm.Rows()[1];
  vm.Unpair(&onlyA);
  vm.Unpair(nullptr);
  // The row is copied out of the list, because the call replaces the rows while it still has the
  // pointer.
  const auto matched = vm.Rows()[0];
  vm.Unpair(&matched);
  EXPECT_EQ(Shape(vm), (std::vector<std::pair<int, int>>{{0, -1}, {1, -1}, {2, 2}, {-1, 0}, {-1, 1}}));
  // Connect and the split of the matched row count one each; the calls with a one-sided row and
  // with null announce nothing.
  EXPECT_EQ(rebuilt, 2);
  EXPECT_EQ(vm.CurrentPairing(), (Pairing{OA(0), OA(1), M(2, 2), OB(0), OB(1)}));
  // Errors of the pairing operations change nothing.
  EXPECT_THROW(vm.Connect(7, 0), Core::Common::ArgumentOutOfRangeException);
  // Both indexes exist here, but A 0 and B 0 stand in separate rows, so there is no match to take
  // apart. The call before it fails earlier, since 7 is beyond the three sheets.
  EXPECT_THROW(vm.Disconnect(0, 0), Core::Common::ArgumentException);
  EXPECT_EQ(vm.CurrentPairing().size(), 5u);
}

TEST(PairingEditViewModel, AChartSheetPairsOnlyWithAChartSheet) {
  auto params = SheetParams();
  // With nothing matched, each sheet has a row of its own: rows 0 to 2 are A 0 to A 2, and rows 3
  // to 5 are B 0 to B 2. The references taken below depend on this layout, and they stay valid
  // because the test makes no edits.
  params.InitialPairing = {OA(0), OA(1), OA(2), OB(0), OB(1), OB(2)};
  PairingEditViewModel vm(params);
  const auto& rows = vm.Rows();
  const auto& chartA = rows[1];
  const auto& sheetA = rows[0];
  const auto& chartB = rows[3];
  const auto& sheetB = rows[4];
  struct Case {
    const PairRowVm& X;
    const PairRowVm& Y;
    bool CanPair;
    bool Blocked;
  };
  // The two answers are not opposites. CanPairKinds compares only the kinds, so two worksheets of
  // the same side give true, while IsBlockedFor also needs the rows to be on opposite sides.
  for (const Case& c : std::vector<Case>{{chartA, sheetB, false, true},
                                         {sheetB, chartA, false, true},
                                         {chartA, chartB, true, false},
                                         {sheetA, sheetB, true, false},
                                         {sheetA, chartA, false, false},  // same side: never blocked
                                         {sheetA, rows[2], true, false}}) {
    EXPECT_EQ(vm.CanPairKinds(c.X, c.Y), c.CanPair) << c.X.ToString() << " / " << c.Y.ToString();
    EXPECT_EQ(vm.IsBlockedFor(c.X, c.Y), c.Blocked) << c.X.ToString() << " / " << c.Y.ToString();
  }
  EXPECT_TRUE(chartA.IsChartA());
  // The row is a chart sheet, has no partner and the model has no adjust port, so several
  // conditions fail at once; the next test separates them.
  EXPECT_FALSE(chartA.CanAdjust());

  // A kinds list of the wrong length is dropped: no kinds, nothing blocked.
  params.KindsB = std::vector<SheetKind>{SheetKind::ChartSheet};
  // B now has one kind for three names. Only that side's list is dropped: A 1 is still known as a
  // chart sheet, but a partner of unknown kind does not block it.
  PairingEditViewModel loose(params);
  EXPECT_FALSE(loose.Rows()[4].KindB.has_value());
  EXPECT_FALSE(loose.IsBlockedFor(loose.Rows()[1], loose.Rows()[4]));
  EXPECT_TRUE(loose.Rows()[1].IsChartA());
}

TEST(PairingEditViewModel, CanAdjustNeedsAPortAMatchAndNoChart) {
  auto params = SheetParams();
  params.InitialPairing = {M(0, 1), M(1, 0), OA(2), OB(2)};
  // None of the port's callbacks are set, because CanAdjust only asks whether a port is there.
  params.AdjustPort = std::make_shared<SheetAdjustPort>();
  PairingEditViewModel withPort(params);
  EXPECT_TRUE(withPort.Rows()[0].CanAdjust());
  EXPECT_FALSE(withPort.Rows()[1].CanAdjust());  // chart sheets
  EXPECT_FALSE(withPort.Rows()[2].CanAdjust());  // one-sided
  params.AdjustPort = nullptr;
  PairingEditViewModel without(params);
  EXPECT_FALSE(without.Rows()[0].CanAdjust());
  // The chart tip does not depend on the port. It is compared with the localized text itself, so
  // the test holds in whichever language is active.
  EXPECT_EQ(without.Rows()[1].ChartTipA(), Ruvex::Localization::Loc::Get("Pairing.ChartSheet"));
}

TEST(PairingEditViewModel, PasswordStatePerSideAndPromptsAThenB) {
  ScriptedUser user{.Encrypted = {"/f/a1.xlsx", "/f/b1.xlsx", "/f/a2.xlsx"}, .Answers = {std::nullopt, "pw-b"}};
  auto port = user.Port();
  PairingEditViewModel::Params p;
  p.NamesA = {"a1.xlsx", "a2.xlsx", "a3.xlsx"};
  p.NamesB = {"b1.xlsx", "b3.xlsx"};
  p.PathsA = std::vector<std::string>{"/f/a1.xlsx", "/f/a2.xlsx", "/f/a3.xlsx"};
  p.PathsB = std::vector<std::string>{"/f/b1.xlsx", "/f/b3.xlsx"};
  p.InitialPairing = {M(0, 0), M(1, 1), OA(2)};
  p.Passwords = port;
  // The password is stored before the model is built, so the row of a2.xlsx is ready from the
  // start and needs no prompt.
  port->Passwords()->Set("/f/a2.xlsx", "known");
  PairingEditViewModel vm(p);
  const auto& rows = vm.Rows();
  // Row 1: A encrypted with a password, B plain.
  EXPECT_TRUE(rows[1].PasswordReady());
  EXPECT_TRUE(rows[1].PasswordReadyA());
  EXPECT_FALSE(rows[1].NeedsPasswordB());
  // Row 2: nothing encrypted.
  EXPECT_FALSE(rows[2].PasswordReady());
  // Both files of this row are encrypted and neither has a stored password.
  EXPECT_TRUE(rows[0].NeedsPasswordA() && rows[0].NeedsPasswordB());

  int rebuilt = 0;
  vm.SubscribeChanged([&rebuilt](std::string_view name) { rebuilt += name == "Rows"; });
  const auto row = rows[0];
  // One call asks for both sides. The missing answer for A does not stop the prompt for B, and the
  // rows are rebuilt once for the two prompts together.
  vm.SetPassword(&row);
  EXPECT_EQ(user.Prompts, (std::vector<std::string>{"/f/a1.xlsx", "/f/b1.xlsx"}));
  EXPECT_EQ(rebuilt, 1);
  EXPECT_TRUE(vm.Rows()[0].NeedsPasswordA());
  EXPECT_TRUE(vm.Rows()[0].PasswordReadyB());
  EXPECT_TRUE(vm.CanSetPassword());
}

TEST(PairingEditViewModel, WithoutAPortNothingIsEncryptedAndRenewalIsRefused) {
  PairingEditViewModel vm(SheetParams());
  int rebuilt = 0;
  vm.SubscribeChanged([&rebuilt](std::string_view name) { rebuilt += name == "Rows"; });
  // Refusal still announces the rows once. SetPassword below, on a matched row, announces nothing
  // without a port, so the count stays at 1.
  EXPECT_FALSE(vm.RenewPasswordAsync("/books/a.xlsx"));
  EXPECT_EQ(rebuilt, 1);
  const auto row = vm.Rows()[1];
  vm.SetPassword(&row);
  EXPECT_EQ(rebuilt, 1);
  for (const auto& r : vm.Rows()) EXPECT_FALSE(r.HasEncrypted());
}

TEST(PairingEditViewModel, HeadersTitlesAndDisplayNames) {
  // The title is compared with a literal, so the language has to be fixed first.
  Testing::ScopedLanguage english("en");
  PairingEditViewModel vm(SheetParams());
  EXPECT_TRUE(vm.HasHeaders());
  EXPECT_EQ(vm.HeaderNameA(), "a.xlsx");
  EXPECT_EQ(vm.Title(), "Edit sheet pairing");
  EXPECT_FALSE(vm.SupportsSheetEdit());
  EXPECT_FALSE(vm.CompareByFormula());
  auto params = SheetParams();
  // Headers need both paths; losing one is enough to lose them.
  params.HeaderPathB.reset();
  EXPECT_FALSE(PairingEditViewModel(params).HasHeaders());
  // Trailing slashes are ignored before the last part is taken: "/a/b//" gives "b", and "/" leaves
  // nothing. A name without a slash comes back whole.
  for (const auto& [path, name] : std::vector<std::pair<std::string, std::string>>{
           {"/", ""}, {"/a/b//", "b"}, {"/Users/me/Books/", "Books"}, {"/tmp/a.xlsx", "a.xlsx"}, {"plain", "plain"}})
    EXPECT_EQ(PairingEditViewModel::DisplayName(path), name) << path;
  EXPECT_EQ(PairingEditViewModel::DisplayName(std::nullopt), std::nullopt);
}

TEST(PairingEditViewModel, TheAlignmentEditorReadsThroughThePortAndCommitsBack) {
  // Plays the store behind the port, keyed by A index and B index. The callbacks capture it by
  // reference, so the test can change it under the model.
  std::map<std::pair<int, int>, SheetPairAdjustments> stored;
  SheetPairAdjustments pinned;
  pinned.Pins.RowPins = Core::Comparison::PinMap({{0, 1}});
  stored[{0, 1}] = pinned;
  auto port = std::make_shared<SheetAdjustPort>();
  // The sheet names carry the indexes asked for, so "A0" and "B1" prove below that the right pair
  // was loaded.
  port->LoadSheetPair = [](int a, int b) {
    return std::pair{Testing::AddressSheet("A" + std::to_string(a), 4, 3),
                     Testing::AddressSheet("B" + std::to_string(b), 5, 3)};
  };
  port->AdjustmentsFor = [&stored](int a, int b) {
    const auto it = stored.find({a, b});
    return it == stored.end() ? SheetPairAdjustments{} : it->second;
  };
  port->SetAdjustments = [&stored](int a, int b, const SheetPairAdjustments& adj) { stored[{a, b}] = adj; };
  port->ConsiderColumnGaps = false;
  auto params = SheetParams();
  params.AdjustPort = port;
  PairingEditViewModel vm(params);
  const auto matched = vm.Rows()[1];
  // The adjustments are taken when the reader is made, not when it runs.
  auto reader = vm.AdjustEditorReader(&matched);
  // Emptying the store separates the two moments: a reader that looked up the adjustments on
  // running would give an editor without the pin.
  stored.clear();
  const auto editor = reader();
  EXPECT_EQ(editor->SheetA()->Name(), "A0");
  EXPECT_EQ(editor->SheetB()->Name(), "B1");
  EXPECT_EQ(editor->RowPins(), (SheetAdjustEditViewModel::PinList{{0, 1}}));
  EXPECT_FALSE(editor->ConsiderColumnGaps());
  const auto built = editor->BuildAdjustments();
  // The store is empty at this point, so the entry found at {0, 1} can only come from this commit.
  vm.CommitAdjust(&matched, &built);
  EXPECT_EQ(*stored.at({0, 1}).Pins.RowPins, (std::map<int, int>{{0, 1}}));

  // This row holds A 1 alone, and without a pair of sheets there is nothing to align.
  const auto onlyA = vm.Rows()[2];
  EXPECT_THROW(vm.AdjustEditorFor(&onlyA), std::logic_error);
  EXPECT_THROW(vm.CommitAdjust(&matched, nullptr), Core::Common::ArgumentNullException);
  EXPECT_THROW(vm.CommitAdjust(nullptr, &built), Core::Common::ArgumentNullException);
}

TEST(PairingEditViewModel, FilePairsOpenTheirSheetsAndNestedEditsLandInTheFileEdit) {
  auto folder = std::make_shared<UseCase::FolderComparisonContext>(
      "/left", "/right", std::vector<std::string>{PlainBook()}, std::vector<std::string>{PlainBook()},
      Core::Comparison::ComparisonOptions{}, Pairing{M(0, 0)}, false);
  PairingEditViewModel::Params p;
  p.NamesA = {"plain.xlsx"};
  p.NamesB = {"plain.xlsx"};
  p.PathsA = std::vector<std::string>{PlainBook()};
  p.PathsB = std::vector<std::string>{PlainBook()};
  p.InitialPairing = {M(0, 0)};
  p.Folder = folder;
  p.CompareByFormula = true;
  PairingEditViewModel vm(p);
  EXPECT_TRUE(vm.SupportsSheetEdit());
  EXPECT_TRUE(vm.CompareByFormula());
  const auto row = vm.Rows()[0];
  // Opening a file pair takes three calls in order: Begin makes the fetch, Read does the reading,
  // and Finish stores the edit. Only Finish writes to the folder's FileEdits, under the key {0,
  // 0}.
  auto fetch = vm.BeginFileEdit(&row);
  ASSERT_TRUE(fetch.NeedsRead());
  EXPECT_TRUE(folder->FileEdits.empty());  // nothing stored before the user-interface step
  fetch.Read();
  EXPECT_TRUE(folder->FileEdits.empty());
  const auto edit = vm.FinishFileEdit(fetch);
  EXPECT_EQ(folder->FileEdits.at({0, 0}), edit);
  EXPECT_EQ(vm.FileEditFor(&row), edit);  // kept
  EXPECT_EQ(edit->SheetNamesA(), (std::vector<std::string>{"Budget", "Notes"}));

  const auto nested = PairingEditViewModel::ForSheetEdit(edit, PlainBook(), PlainBook(), nullptr, true, true, false);
  EXPECT_FALSE(nested->SupportsSheetEdit());
  // Two sheets on each side in only two rows means that both sheets are matched.
  EXPECT_EQ(nested->Rows().size(), 2u);
  ASSERT_TRUE(nested->Rows()[0].CanAdjust());
  // The state has to be captured before the nested editor is used, because CommitAdjust writes
  // straight into the file edit.
  const auto state = edit->CaptureState();
  const auto sheetRow = nested->Rows()[0];
  const auto editor = nested->AdjustEditorFor(&sheetRow);
  EXPECT_EQ(editor->SheetA()->Name(), "Budget");
  ASSERT_EQ(editor->TryAddRowPin(0, 0), std::nullopt);
  const auto built = editor->BuildAdjustments();
  nested->CommitAdjust(&sheetRow, &built);
  EXPECT_TRUE(edit->AdjustmentsFor(0, 0).HasPins());
  // A cancelled nested editor is rolled back by the captured state.
  edit->RestoreState(state);
  EXPECT_TRUE(edit->AdjustmentsFor(0, 0).IsEmpty());
  EXPECT_THROW(PairingEditViewModel::ForSheetEdit(nullptr, PlainBook(), PlainBook(), nullptr, true, true, false),
               Core::Common::ArgumentNullException);
}

}  // namespace
}  // namespace Ruvex::Gui
