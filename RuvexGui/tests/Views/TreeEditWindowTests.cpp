// The folder tree pairing window on the test's X server: subfolder rows
// before file rows, drops only between one-sided items of the same kind, and
// drilling in with the snapshot put back when a nested level is cancelled.

#include <QApplication>
#include <QDropEvent>
#include <QPushButton>
#include <QTest>

#include "Ruvex.UseCase/Runners/FileSheetEdit.h"
#include "Ruvex.UseCase/Runners/Folders/TreeComparisonContext.h"
#include "RuvexGui/Styles/StyleClass.h"
#include "RuvexGui/Views/PairingEditWindow.h"
#include "RuvexGui/Views/TreeEditWindow.h"
#include "RuvexGui/tests/Support/GuiTestSupport.h"
#include "RuvexGui/tests/Support/PairingFixtures.h"
#include "RuvexGui/tests/Views/WindowTestSupport.h"

namespace Ruvex::Gui {
namespace {

using Core::Matching::Pairing;
using Testing::M;
using Testing::OA;
using Testing::OB;
using UseCase::DirInfo;
using UseCase::TreeComparisonContext;

DirInfo::Ptr Folder(const std::string& path, std::vector<std::string> files, std::vector<DirInfo::Ptr> subdirs = {}) {
  return std::make_shared<const DirInfo>(path, std::move(files), std::move(subdirs));
}

// A: subfolders "2023" and "shared"; files plain.xlsx and notes.xlsx.
// B: subfolder "shared" and "archive"; files plain.xlsx and summary.xlsx.
std::shared_ptr<TreeComparisonContext> Tree() {
  const std::string fixtures = std::string(RUVEX_GUI_TEST_DIR) + "/fixtures";
  auto a = Folder(
      "/trees/A", {Testing::PlainBook(), "/trees/A/notes.xlsx"},
      {Folder("/trees/A/2023", {}), Folder("/trees/A/shared", {"/trees/A/shared/x.xlsx", "/trees/A/shared/y.xlsx"})});
  auto b = Folder("/trees/B", {Testing::PlainBook(), "/trees/B/summary.xlsx"},
                  {Folder("/trees/B/shared", {"/trees/B/shared/x.xlsx", "/trees/B/shared/y.xlsx"}),
                   Folder("/trees/B/archive", {})});
  auto node = std::make_shared<TreeComparisonContext>(a, b, Core::Comparison::ComparisonOptions{});
  // The numbers are positions in the lists above: on side A 2023 is 0 and shared is 1, on side B
  // shared is 0 and archive is 1. Three entries for subfolders and three for files give the window
  // its six rows.
  node->SubdirPairing = {OA(0), M(1, 0), OB(1)};
  node->FilePairing = {M(0, 0), OA(1), OB(1)};
  return node;
}

// True when the row would take a drop as a move; nothing is dropped yet, so refusals can be tested
// without changing the pairing.
bool DragRowOver(RowFrame& frame, QMimeData& data) {
  return Testing::SendDragOver(frame, data, QPoint(40, 10), Qt::MoveAction);
}

void DropRowOn(RowFrame& frame, QMimeData& data) { Testing::SendDrop(frame, data, QPoint(40, 10), Qt::MoveAction); }

TEST(TreeEditWindow, ItemsPairOnlyWithOneSidedItemsOfTheirKind) {
  Testing::ScopedLanguage english("en");
  auto node = Tree();
  TreeEditWindow window;
  // The view model gets a plain pointer to the node and edits it directly, which is why the
  // pairings can be checked on the node before OK is clicked. Declared ahead of the window, the
  // node outlives it.
  window.SetDataContext(std::make_shared<TreeEditViewModel>(node.get(), nullptr, true, true, false));
  Testing::ShowForReal(window);
  EXPECT_EQ(window.windowTitle(), QStringLiteral("Edit pairing"));
  const auto& frames = window.RowFrames();
  ASSERT_EQ(frames.size(), 6u);

  RowDragData folder2023(QString::fromLatin1(TreeEditWindow::RowFormat), 0);
  // Row 5 is summary.xlsx, one-sided as well, so nothing but the kind of the item speaks against
  // this drop.
  EXPECT_FALSE(DragRowOver(*frames[5], folder2023));  // onto a file
  EXPECT_FALSE(StyleClass::Has(frames[5], "dropTarget"));
  EXPECT_FALSE(DragRowOver(*frames[1], folder2023));  // onto a matched folder
  EXPECT_FALSE(DragRowOver(*frames[0], folder2023));  // onto itself
  EXPECT_TRUE(DragRowOver(*frames[2], folder2023));
  EXPECT_TRUE(StyleClass::Has(frames[2], "dropTarget"));
  Testing::Screenshot(window, "tree-edit-window");
  DropRowOn(*window.RowFrames()[2], folder2023);
  EXPECT_EQ(node->SubdirPairing, (Pairing{M(0, 1), M(1, 0)}));

  // The only-B file dropped on the only-A file pairs them too.
  const auto& after = window.RowFrames();
  // Two one-sided rows became one, so the files have moved up: plain.xlsx is row 2, notes.xlsx row
  // 3 and summary.xlsx row 4. The row numbers from before the drop no longer fit.
  ASSERT_EQ(after.size(), 5u);
  RowDragData summary(QString::fromLatin1(TreeEditWindow::RowFormat), 4);
  EXPECT_TRUE(DragRowOver(*after[3], summary));
  DropRowOn(*after[3], summary);
  EXPECT_EQ(node->FilePairing, (Pairing{M(0, 0), M(1, 1)}));
  Testing::ButtonNamed(window, QStringLiteral("OK"))->click();
  EXPECT_TRUE(window.Result());
}

TEST(TreeEditWindow, EveryTextIsWholeInEveryLanguage) {
  for (const std::string language : {"en", "ja", "zh"}) {
    // Built first and so destroyed last, the look covers the window's whole life in this pass.
    Testing::ScopedLook look(language);
    auto node = Tree();
    TreeEditWindow window;
    window.SetDataContext(std::make_shared<TreeEditViewModel>(node.get(), nullptr, true, true, false));
    Testing::Screenshot(window, "tree-edit-window-" + language);
    for (const auto& clipped : Testing::ClippedTexts(window)) ADD_FAILURE() << language << ": " << clipped;
    window.close();
  }
}

TEST(TreeEditWindow, EscapeCancelsLikeTheCancelButton) {
  auto node = Tree();
  TreeEditWindow window;
  window.SetDataContext(std::make_shared<TreeEditViewModel>(node.get(), nullptr, true, true, false));
  Testing::ShowForReal(window);
  QTest::keyClick(&window, Qt::Key_Escape);
  EXPECT_FALSE(window.isVisible());
  EXPECT_FALSE(window.Result());
}

TEST(TreeEditWindow, ACancelledNestedLevelIsPutBackAndAnOkOneKept) {
  auto node = Tree();
  TreeEditWindow window;
  window.SetDataContext(std::make_shared<TreeEditViewModel>(node.get(), nullptr, true, true, false));
  Testing::ShowForReal(window);
  auto* pencil = window.RowFrames()[1]->findChild<QPushButton*>(QStringLiteral("DrillInButton"));
  ASSERT_NE(pencil, nullptr);
  TreeComparisonContext* child = nullptr;
  // Cancel runs first and OK second on the same tree. The check at the start of the second pass
  // finds both file pairs in place only if the first pass was undone.
  for (const bool ok : {false, true}) {
    // Arranged before the click, because the checks right after it expect the nested window to
    // have been opened and closed.
    Testing::OnNextModal(window, [&](QWidget& modal) {
      auto* nested = qobject_cast<TreeEditWindow*>(&modal);
      ASSERT_NE(nested, nullptr);
      // Points to the node rather than the nested window, since it is read after that window has
      // closed.
      child = &nested->DataContext()->Node();
      EXPECT_EQ(child->FilePairing, (Pairing{M(0, 0), M(1, 1)}));
      // A copy, so the address given to Unpair doesn't point into the list of rows, which the call
      // may change.
      const auto row = nested->DataContext()->Rows()[0];
      nested->DataContext()->Unpair(&row);
      Testing::Screenshot(*nested, "tree-edit-window-nested");
      if (ok)
        nested->OnOk();
      else
        nested->OnCancel();
    });
    pencil->click();
    ASSERT_NE(child, nullptr);
    // With OK, the first pair is split into an entry for A at the front and one for B at the end,
    // while the second pair stays.
    EXPECT_EQ(child->FilePairing, ok ? (Pairing{OA(0), M(1, 1), OB(0)}) : (Pairing{M(0, 0), M(1, 1)}));
    EXPECT_FALSE(window.IsBusy());
  }
}

TEST(TreeEditWindow, AFilePairOpensItsSheetPairing) {
  auto node = Tree();
  TreeEditWindow window;
  window.SetDataContext(std::make_shared<TreeEditViewModel>(node.get(), nullptr, true, true, false));
  Testing::ShowForReal(window);
  bool shown = false;
  Testing::OnNextModal(window, [&](QWidget& modal) {
    auto* nested = qobject_cast<PairingEditWindow*>(&modal);
    ASSERT_NE(nested, nullptr);
    shown = true;
    nested->DataContext()->Disconnect(0, 0);
    nested->OnOk();
  });
  window.OnDrillIn(3);  // plain.xlsx on both sides
  EXPECT_TRUE(shown);
  // The edit is looked up by the positions of the two files, 0 and 0, and not by the row number 3
  // used to open it.
  const auto* edit = node->TryGetFileEdit(0, 0);
  ASSERT_NE(edit, nullptr);
  EXPECT_TRUE(edit->PairingConfirmed());
  EXPECT_EQ(edit->SheetPairing(), (Pairing{OA(0), M(1, 1), OB(0)}));
}

}  // namespace
}  // namespace Ruvex::Gui
