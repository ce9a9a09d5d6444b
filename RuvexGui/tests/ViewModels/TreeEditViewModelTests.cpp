// The folder tree pairing model: subfolder rows before file rows, edits
// written straight into the level's context in canonical order, kept nested
// levels, password state of file rows only, and the file pair's edit.

#include <gtest/gtest.h>

#include <set>

#include "Ruvex.Core/Common/ArgumentErrors.h"
#include "Ruvex.UseCase/Runners/Folders/TreeComparisonContext.h"
#include "RuvexGui/ViewModels/TreeEditViewModel.h"
#include "RuvexGui/tests/Support/GuiTestSupport.h"
#include "RuvexGui/tests/Support/PairingFixtures.h"

namespace Ruvex::Gui {
namespace {

using Testing::M;
using Testing::OA;
using Testing::OB;
using Testing::PlainBook;

using Core::Matching::Pairing;
using UseCase::DirInfo;
using UseCase::TreeComparisonContext;

// Files and subfolders keep the order given here, and that order matters: pairing entries such as
// M(1, 0) name them by position in these lists, not by path.
DirInfo::Ptr Dir(const std::string& path, std::vector<std::string> files, std::vector<DirInfo::Ptr> subdirs = {}) {
  return std::make_shared<const DirInfo>(path, std::move(files), std::move(subdirs));
}

// A: subfolders x, y; files a, b, c. B: subfolders y, z; files b, d.
std::shared_ptr<TreeComparisonContext> Level() {
  // A's own path ends with a slash and B's does not; the first test still expects the plain name
  // "A" in the header.
  auto a = Dir("/trees/A/", {"/trees/A/a.xlsx", "/trees/A/b.xlsx", "/trees/A/c.xlsx"},
               {Dir("/trees/A/x", {}), Dir("/trees/A/y", {"/trees/A/y/in.xlsx"})});
  auto b = Dir("/trees/B", {"/trees/B/b.xlsx", "/trees/B/d.xlsx"},
               {Dir("/trees/B/y", {"/trees/B/y/in.xlsx"}), Dir("/trees/B/z", {})});
  auto node = std::make_shared<TreeComparisonContext>(a, b, Core::Comparison::ComparisonOptions{});
  // In positions, A's x stands alone, A's y (1) is paired with B's y (0), and B's z stands alone.
  node->SubdirPairing = {OA(0), M(1, 0), OB(1)};
  // B's d.xlsx comes first here, ahead of A's entries. An edit leaves another order, so the tests
  // can tell a pairing shown as it was given from one rewritten by Connect or Unpair.
  node->FilePairing = {OB(1), OA(0), M(1, 0), OA(2)};
  return node;
}

// Reduces each row to (is folder, A index, B index), with -1 for a side that is absent. Real
// indices start at 0, so {true, -1, 1} can only mean a folder found in B alone, at position 1.
std::vector<std::tuple<bool, int, int>> Shape(const TreeEditViewModel& vm) {
  std::vector<std::tuple<bool, int, int>> shape;
  for (const auto& row : vm.Rows()) shape.emplace_back(row.IsFolder, row.AIndex.value_or(-1), row.BIndex.value_or(-1));
  return shape;
}

TEST(TreeEditViewModel, FoldersComeFirstAndEditsGoIntoTheNode) {
  auto node = Level();
  TreeEditViewModel vm(node.get(), nullptr, true, true, std::nullopt);
  // Three folder rows come from SubdirPairing and four file rows from FilePairing, each group
  // still in the order Level gave it.
  EXPECT_EQ(
      Shape(vm),
      (std::vector<std::tuple<bool, int, int>>{
          {true, 0, -1}, {true, 1, 0}, {true, -1, 1}, {false, -1, 1}, {false, 0, -1}, {false, 1, 0}, {false, 2, -1}}));
  // Row numbers run over both groups: row 5 is the three folder rows plus entry 2 of FilePairing,
  // M(1, 0), hence b.xlsx. A folder row has a name but no path.
  EXPECT_EQ(vm.Rows()[1].NameA, "y");
  EXPECT_EQ(vm.Rows()[5].PathA, "/trees/A/b.xlsx");
  EXPECT_FALSE(vm.Rows()[1].PathA.has_value());
  EXPECT_EQ(vm.HeaderNameA(), "A");

  // Joins A's c.xlsx (2) with B's d.xlsx (1). Their two single entries become one M(2, 1), so
  // seven rows shrink to six, and the file group is put in A's order.
  vm.Connect(false, 2, 1);
  EXPECT_EQ(node->FilePairing, (Pairing{OA(0), M(1, 0), M(2, 1)}));
  EXPECT_EQ(Shape(vm), (std::vector<std::tuple<bool, int, int>>{
                           {true, 0, -1}, {true, 1, 0}, {true, -1, 1}, {false, 0, -1}, {false, 1, 0}, {false, 2, 1}}));
  // The row is copied, so the pointer given to Unpair does not depend on the model's row list,
  // which the edit changes. This row has no partner, and unpairing it leaves the pairing as it
  // was.
  const auto onlyA = vm.Rows()[0];
  vm.Unpair(&onlyA);
  // Row 4 is now file entry 1, M(1, 0). Splitting it leaves OA(1) in its place and puts OB(0) at
  // the end, after all entries that have an A side.
  const auto files = vm.Rows()[4];
  vm.Unpair(&files);
  EXPECT_EQ(node->FilePairing, (Pairing{OA(0), OA(1), M(2, 1), OB(0)}));
  EXPECT_EQ(node->SubdirPairing, (Pairing{OA(0), M(1, 0), OB(1)}));  // the other group keeps its order
  // A has only two subfolders, so index 5 is refused with an exception.
  EXPECT_THROW(vm.Connect(true, 5, 0), Core::Common::ArgumentOutOfRangeException);
}

TEST(TreeEditViewModel, ANestedLevelComesBackAfterUnpairAndConnect) {
  auto node = Level();
  // The last argument sets CompareByFormula for this model. With nullopt the value comes from the
  // node's options, which the end of this test checks.
  TreeEditViewModel vm(node.get(), nullptr, true, true, true);
  const auto folder = vm.Rows()[1];
  TreeComparisonContext* child = vm.SubdirChildFor(&folder);
  ASSERT_NE(child, nullptr);
  ASSERT_EQ(child->FilePairing, (Pairing{M(0, 0)}));
  // This pairing serves as a mark: a level built anew would pair the two in.xlsx files again as
  // M(0, 0). Finding the mark later shows that the level was kept, not rebuilt.
  child->FilePairing = {OA(0), OB(0)};
  vm.Unpair(&folder);
  // Pairing y with y again brings the row back to position 1, between the single x and z.
  vm.Connect(true, 1, 0);
  const auto again = vm.Rows()[1];
  ASSERT_TRUE(again.IsMatched());
  EXPECT_EQ(vm.SubdirChildFor(&again), child);
  EXPECT_EQ(child->FilePairing, (Pairing{OA(0), OB(0)}));

  // Neither a file row nor a folder with one side has a nested level, and both give null instead
  // of throwing.
  const auto fileRow = vm.Rows()[5];
  const auto onlyFolder = vm.Rows()[0];
  EXPECT_EQ(vm.SubdirChildFor(&fileRow), nullptr);
  EXPECT_EQ(vm.SubdirChildFor(&onlyFolder), nullptr);
  EXPECT_TRUE(vm.CompareByFormula());
  TreeEditViewModel fromNode(node.get(), nullptr, true, true, std::nullopt);
  EXPECT_EQ(fromNode.CompareByFormula(), node->Options().CompareByFormula);
}

TEST(TreeEditViewModel, OnlyFileRowsCarryPasswordStateAndPromptsGoAThenB) {
  auto node = Level();
  std::vector<std::string> prompts;
  // Both y folders are listed as encrypted too, so a model that probed folder rows would fail the
  // loop below. The port's callbacks hold this set and prompts by reference, so both must outlive
  // it.
  const std::set<std::string> encrypted = {"/trees/A/b.xlsx", "/trees/B/b.xlsx", "/trees/A/y", "/trees/B/y"};
  auto port = std::make_shared<FilePasswordPort>(FilePasswordPort::Params{
      .Passwords = nullptr,
      .Prompt = [&prompts](const std::string& path, bool) -> std::optional<std::string> {
        // Each prompt is recorded and then answered with no password. Since both paths are
        // expected below, a refusal for A must not keep B from being asked.
        prompts.push_back(path);
        return std::nullopt;
      },
      .Prove = [](const std::string&, const std::string&) {},
      .Probe = [&encrypted](const std::string& path) { return encrypted.contains(path); },
  });
  TreeEditViewModel vm(node.get(), port, true, true, std::nullopt);
  for (int i = 0; i < 3; ++i) {
    EXPECT_FALSE(vm.Rows()[i].HasEncrypted()) << vm.Rows()[i].ToString();
    EXPECT_FALSE(vm.Rows()[i].PasswordReady());
  }
  const auto pair = vm.Rows()[5];
  EXPECT_TRUE(pair.NeedsPasswordA() && pair.NeedsPasswordB());
  int rebuilt = 0;
  // The comparison adds 1 only for "Rows". The later count of 1 means that one SetPassword call
  // rebuilds the rows once, not once per side.
  vm.SubscribeChanged([&rebuilt](std::string_view name) { rebuilt += name == "Rows"; });
  vm.SetPassword(&pair);
  EXPECT_EQ(prompts, (std::vector<std::string>{"/trees/A/b.xlsx", "/trees/B/b.xlsx"}));
  EXPECT_EQ(rebuilt, 1);
  const auto folder = vm.Rows()[1];
  // A folder row is ignored here: no further prompt appears, and the count stays at 2.
  vm.SetPassword(&folder);
  EXPECT_EQ(prompts.size(), 2u);

  // A password port is optional and the renewal simply reports false without one, whereas a null
  // node is refused by the constructor.
  TreeEditViewModel bare(node.get(), nullptr, true, true, std::nullopt);
  EXPECT_FALSE(bare.RenewPasswordAsync("/trees/A/b.xlsx"));
  EXPECT_THROW(TreeEditViewModel(nullptr, nullptr, true, true, std::nullopt), Core::Common::ArgumentNullException);
}

TEST(TreeEditViewModel, AFilePairsEditIsReadOnceAndKeptByTheNode) {
  auto a = Dir("/l", {PlainBook()});
  auto b = Dir("/r", {PlainBook()});
  TreeComparisonContext node(a, b, Core::Comparison::ComparisonOptions{});
  node.FilePairing = {M(0, 0)};
  TreeEditViewModel vm(&node, nullptr, true, true, std::nullopt);
  const auto row = vm.Rows()[0];
  // The edit is made in three steps: Begin, Read, Finish. Reading leaves the node untouched; only
  // FinishFileEdit stores the result there, under the index pair (0, 0).
  auto fetch = vm.BeginFileEdit(&row);
  fetch.Read();
  EXPECT_TRUE(node.FileEdits.empty());
  const auto edit = vm.FinishFileEdit(fetch);
  EXPECT_EQ(node.TryGetFileEdit(0, 0), edit.get());
  // The same object must come back, not an equal one, so later callers share the edit the node
  // holds.
  EXPECT_EQ(vm.FileEditFor(&row), edit);
  EXPECT_THROW(vm.FileEditFor(nullptr), Core::Common::ArgumentNullException);
}

}  // namespace
}  // namespace Ruvex::Gui
