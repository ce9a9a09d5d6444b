// The sheet and file pairing window on the test's X server: dragging
// one-sided rows (kind rules, dimmed rows, the kind-mismatch line,
// auto-scroll), OK and Cancel, and the nested sheet pairing of a file pair
// with its restore on Cancel, its single renewed password prompt and its
// late read dropped once the window has closed.

#include <QApplication>
#include <QDropEvent>
#include <QLabel>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QTest>

#include "Ruvex.Core/Comparison/Pins/PinMap.h"
#include "Ruvex.UseCase/Runners/FileSheetEdit.h"
#include "Ruvex.UseCase/Runners/Folders/FolderComparisonContext.h"
#include "RuvexGui/Styles/StyleClass.h"
#include "RuvexGui/Views/MessageDialogWindow.h"
#include "RuvexGui/Views/PairingEditWindow.h"
#include "RuvexGui/tests/Support/GuiTestSupport.h"
#include "RuvexGui/tests/Support/PairingFixtures.h"
#include "RuvexGui/tests/Views/WindowTestSupport.h"

namespace Ruvex::Gui {
namespace {

using Core::Matching::Pairing;
using Core::Model::SheetKind;
using Testing::M;
using Testing::OA;
using Testing::OB;

// Sheets Data, Chart1, Notes (A) and Chart2, Data, Summary (B); only Data is paired.
std::shared_ptr<PairingEditViewModel> SheetModel() {
  PairingEditViewModel::Params p;
  p.NamesA = {"Data", "Chart1", "Notes"};
  p.NamesB = {"Chart2", "Data", "Summary"};
  // M takes the index into NamesA first and the one into NamesB second. The entries give the row
  // order the tests count on: 0 Data with Data, 1 Chart1, 2 Notes, 3 Chart2, 4 Summary. Reordering
  // names or entries means renumbering the frames below.
  p.InitialPairing = {M(0, 1), OA(1), OA(2), OB(0), OB(2)};
  // Kinds run parallel to the names, so the unpaired chart sheets are A's index 1 and B's index 0,
  // the one chart pair that can still be made.
  p.KindsA = {SheetKind::Worksheet, SheetKind::ChartSheet, SheetKind::Worksheet};
  p.KindsB = {SheetKind::ChartSheet, SheetKind::Worksheet, SheetKind::Worksheet};
  p.HeaderPathA = "/books/plan-2024.xlsx";
  p.HeaderPathB = "/books/plan-2025.xlsx";
  p.AdjustPort = std::make_shared<SheetAdjustPort>();
  return std::make_shared<PairingEditViewModel>(std::move(p));
}

// The result tells whether the frame accepted the drag. The point is in the frame's own
// coordinates, not the window's or the list's.
bool DragOver(RowFrame& frame, QMimeData& data, QPoint at = QPoint(40, 10)) {
  return Testing::SendDragOver(frame, data, at, Qt::MoveAction);
}

void DropOn(RowFrame& frame, QMimeData& data) { Testing::SendDrop(frame, data, QPoint(40, 10), Qt::MoveAction); }

// No mouse move is sent between press and release, so a drag has to start from these two events
// alone. The drag starter has run to its end by the time this returns, and callers check the
// outcome at once.
void Press(RowFrame& frame, Qt::MouseButton button = Qt::LeftButton) {
  QTest::mousePress(&frame, button, Qt::NoModifier, QPoint(30, frame.height() / 2));
  QTest::mouseRelease(&frame, button, Qt::NoModifier, QPoint(30, frame.height() / 2));
}

TEST(PairingEditWindow, AChartSheetDragDimsWorksheetsAndPairsWithAChartSheet) {
  Testing::ScopedLanguage english("en");
  PairingEditWindow window;
  window.SetDataContext(SheetModel());
  Testing::ShowForReal(window);
  EXPECT_EQ(window.windowTitle(), QStringLiteral("Edit sheet pairing"));
  ASSERT_EQ(window.RowFrames().size(), 5u);
  auto* status = window.findChild<QLabel*>(QStringLiteral("StatusMessage"));
  ASSERT_NE(status, nullptr);

  int drags = 0;
  // The starter is handed the mime data as a raw pointer and owns it, hence the unique_ptr. Its
  // body plays the whole drag: dimming, hovering and the drop are checked in here, while the
  // window still regards the drag as running.
  window.SetDragStarter([&](QWidget&, QMimeData* raw) {
    std::unique_ptr<QMimeData> data(raw);
    ++drags;
    const auto& frames = window.RowFrames();
    // Dragging Chart1 (row 1): the only-B worksheet Summary (row 4) is dimmed, Chart2 (row 3) is not.
    EXPECT_TRUE(StyleClass::Has(frames[4], "blocked"));
    EXPECT_FALSE(StyleClass::Has(frames[3], "blocked"));
    EXPECT_FALSE(StyleClass::Has(frames[2], "blocked"));  // same side
    EXPECT_FALSE(DragOver(*frames[4], *data));
    EXPECT_EQ(status->text(), QStringLiteral("A chart sheet cannot be paired with a worksheet."));
    EXPECT_FALSE(StyleClass::Has(frames[4], "dropTarget"));
    Testing::Screenshot(window, "pairing-edit-window-drag");
    EXPECT_FALSE(DragOver(*frames[2], *data));  // another only-A row: no message
    EXPECT_TRUE(status->text().isEmpty());
    EXPECT_TRUE(DragOver(*frames[3], *data));
    EXPECT_TRUE(StyleClass::Has(frames[3], "dropTarget"));
    DropOn(*frames[3], *data);
  });
  Press(*window.RowFrames()[1]);
  EXPECT_EQ(drags, 1);
  // The dropped pair takes the place of Chart1's row and Chart2's own row disappears, so five rows
  // become four. M(1, 0) is A's sheet 1 with B's sheet 0.
  EXPECT_EQ(window.DataContext()->CurrentPairing(), (Pairing{M(0, 1), M(1, 0), OA(2), OB(2)}));
  // The frames are fetched again rather than kept from before the drag, as the pairing and with it
  // the rows have changed.
  for (RowFrame* frame : window.RowFrames()) EXPECT_FALSE(StyleClass::Has(frame, "blocked"));
  EXPECT_FALSE(status->isVisible());

  // Matched rows, right presses and the row buttons start no drag.
  Press(*window.RowFrames()[0]);
  // Row 2 is still one-sided, so a left press here would start a drag; the button is what makes
  // the difference.
  Press(*window.RowFrames()[2], Qt::RightButton);
  EXPECT_EQ(drags, 1);

  // Dragging the only-B row onto the only-A row pairs them as the reverse would.
  window.SetDragStarter([&](QWidget&, QMimeData* raw) {
    std::unique_ptr<QMimeData> data(raw);
    EXPECT_TRUE(DragOver(*window.RowFrames()[2], *data));
    DropOn(*window.RowFrames()[2], *data);
  });
  // After the first drop, row 2 is Notes and row 3 is Summary, both worksheets. The B row is the
  // one dragged here, yet the result is still written A first, as M(2, 2).
  Press(*window.RowFrames()[3]);
  EXPECT_EQ(window.DataContext()->CurrentPairing(), (Pairing{M(0, 1), M(1, 0), M(2, 2)}));
  Testing::Screenshot(window, "pairing-edit-window-paired");
  Testing::ButtonNamed(window, QStringLiteral("OK"))->click();
  ASSERT_TRUE(window.Result().has_value());
  EXPECT_EQ(window.Result()->size(), 3u);
}

TEST(PairingEditWindow, EveryTextIsWholeInEveryLanguage) {
  for (const std::string language : {"en", "ja", "zh"}) {
    // Set before the window is built, so that its texts are created in this language, and declared
    // first, so that it outlives the window in each turn of the loop.
    Testing::ScopedLook look(language);
    PairingEditWindow window;
    window.SetDataContext(SheetModel());
    Testing::Screenshot(window, "pairing-edit-window-" + language);
    // ADD_FAILURE does not stop the test, so one run lists the cut texts of all three languages.
    for (const auto& clipped : Testing::ClippedTexts(window)) ADD_FAILURE() << language << ": " << clipped;
    window.close();
  }
}

TEST(PairingEditWindow, AFallenBackSheetPairingIsWarnedOfOnceWhenShown) {
  Testing::ScopedLanguage english("en");
  PairingEditViewModel::Params p;
  p.NamesA = {"Data"};
  p.NamesB = {"Data"};
  p.InitialPairing = {M(0, 0)};
  p.SheetFuzzyFellBack = true;
  PairingEditWindow window;
  window.SetDataContext(std::make_shared<PairingEditViewModel>(std::move(p)));
  QStringList warnings;
  // Armed before the window is shown, because the warning comes with the showing. Rejecting it
  // ends the modal dialog, which would otherwise wait for a user.
  Testing::OnNextModal(window, [&](QWidget& modal) {
    warnings << modal.windowTitle();
    qobject_cast<QDialog*>(&modal)->reject();
  });
  Testing::ShowForReal(window);
  QTest::qWait(100);
  EXPECT_EQ(warnings, QStringList{QStringLiteral("Warning")});
  window.hide();
  // Armed a second time so that an unwanted warning would be both counted and dismissed; the list
  // would then hold two entries instead of one.
  Testing::OnNextModal(window, [&](QWidget& modal) {
    warnings << modal.windowTitle();
    qobject_cast<QDialog*>(&modal)->reject();
  });
  Testing::ShowForReal(window);  // shown again: no second warning
  QTest::qWait(50);
  EXPECT_EQ(warnings.size(), 1);
}

TEST(PairingEditWindow, NeitherReturnNorEscapeEndsTheWindow) {
  PairingEditWindow window;
  window.SetDataContext(SheetModel());
  Testing::ShowForReal(window);
  // A plain QDialog rejects on Escape and can press its default button on Return. Here either key
  // could throw away or accept a half-made pairing, so both must leave the window open.
  QTest::keyClick(&window, Qt::Key_Escape);
  QTest::keyClick(&window, Qt::Key_Return);
  EXPECT_TRUE(window.isVisible());
  EXPECT_FALSE(window.IsClosed());
}

TEST(PairingEditWindow, OkWithoutChangesGivesTheInitialPairingAndCancelNothing) {
  for (const bool ok : {true, false}) {
    PairingEditWindow window;
    window.SetDataContext(SheetModel());
    Testing::ShowForReal(window);
    if (ok)
      window.OnOk();
    else
      window.close();
    EXPECT_EQ(window.Result().has_value(), ok);
    if (ok) {
      // A fresh model supplies the expected value, since its current pairing is the initial one as
      // long as nothing has been dragged.
      EXPECT_EQ(*window.Result(), SheetModel()->CurrentPairing());
    }
  }
}

TEST(PairingEditWindow, ADragNearTheListEdgesScrollsItByEighteen) {
  PairingEditViewModel::Params p;
  for (int i = 0; i < 40; ++i) {
    p.NamesA.push_back("Sheet " + std::to_string(i));
    p.InitialPairing.push_back(OA(i));
  }
  p.NamesB = {"Other"};
  p.InitialPairing.push_back(OB(0));
  PairingEditWindow window;
  window.SetDataContext(std::make_shared<PairingEditViewModel>(std::move(p)));
  Testing::ShowForReal(window);
  QScrollArea* list = window.ListScroll();
  QScrollBar* bar = list->verticalScrollBar();
  // The range has to exceed the two downward steps, 36 in all, by enough that the bar's end cannot
  // cut them short.
  ASSERT_GT(bar->maximum(), 100);
  RowDragData data(QString::fromLatin1(PairingEditWindow::RowFormat), 0);
  // Over a row seen near the bottom edge: one step down per drag-over.
  const auto rowAt = [&](int yInList) {
    // Looks for the frame under a point given in the list's coordinates and returns that point in
    // the frame's coordinates, as DragOver needs it. Yields a null frame when the point hits no
    // row.
    for (RowFrame* frame : window.RowFrames()) {
      const QRect area(frame->mapTo(list, QPoint(0, 0)), frame->size());
      if (area.contains(QPoint(10, yInList))) return std::pair{frame, frame->mapFrom(list, QPoint(10, yInList))};
    }
    return std::pair<RowFrame*, QPoint>{nullptr, {}};
  };
  auto [low, lowAt] = rowAt(list->height() - 20);
  ASSERT_NE(low, nullptr);
  DragOver(*low, data, lowAt);
  EXPECT_EQ(bar->value(), 18);
  // The frame moved up by 18 with the first step, so the same point in it now lies 38 pixels above
  // the bottom edge instead of 20. That still counts as near, and the bar goes from 18 to 36.
  DragOver(*low, data, lowAt);
  EXPECT_EQ(bar->value(), 36);
  auto [middle, middleAt] = rowAt(list->height() / 2);
  DragOver(*middle, data, middleAt);
  EXPECT_EQ(bar->value(), 36);
  // Near the top, with the row under the pointer found again after every step.
  for (int i = 0; i < 3; ++i) {
    auto [high, highAt] = rowAt(39);
    ASSERT_NE(high, nullptr);
    DragOver(*high, data, highAt);
  }
  // The steps take the bar from 36 to 18 and then to 0. The third would lead to -18, but a scroll
  // bar holds its value at the minimum.
  EXPECT_EQ(bar->value(), 0);
}

// A window over a folder comparison with exactly one matched file pair. The view model shares the
// folder context with this struct, so tests can read through folder what the window stored in
// FileEdits.
struct FilePairSetup {
  FilePairSetup(std::string pathA, std::string pathB, std::shared_ptr<FilePasswordPort> port = nullptr) {
    folder = std::make_shared<UseCase::FolderComparisonContext>(
        "/left", "/right", std::vector<std::string>{pathA}, std::vector<std::string>{pathB},
        Core::Comparison::ComparisonOptions{}, Pairing{M(0, 0)}, false);
    PairingEditViewModel::Params p;
    // Names shown in the row only; they need not agree with the file names in the paths.
    p.NamesA = {"a.xlsx"};
    p.NamesB = {"b.xlsx"};
    p.PathsA = std::vector<std::string>{pathA};
    p.PathsB = std::vector<std::string>{pathB};
    p.InitialPairing = {M(0, 0)};
    p.Folder = folder;
    p.Passwords = std::move(port);
    p.HeaderPathA = "/left";
    p.HeaderPathB = "/right";
    window.SetDataContext(std::make_shared<PairingEditViewModel>(std::move(p)));
  }
  std::shared_ptr<UseCase::FolderComparisonContext> folder;
  PairingEditWindow window;
};

TEST(PairingEditWindow, ANestedSheetPairingIsKeptOnOkAndRolledBackOnCancel) {
  FilePairSetup setup(Testing::PlainBook(), Testing::PlainBook());
  auto& window = setup.window;
  Testing::ShowForReal(window);
  auto* pencil = window.RowFrames()[0]->findChild<QPushButton*>(QStringLiteral("SheetEditButton"));
  ASSERT_NE(pencil, nullptr);

  // Cancel: the pairing and the adjustments committed inside are put back.
  int nestedShown = 0;
  Testing::OnNextModal(window, [&](QWidget& modal) {
    auto* nested = qobject_cast<PairingEditWindow*>(&modal);
    // A failed ASSERT leaves just this lambda, not the test. The count below would then stay 0 and
    // fail the check after the click.
    ASSERT_NE(nested, nullptr);
    ++nestedShown;
    window.OnSheetEdit(0);  // busy: a second request is ignored
    auto& vm = *nested->DataContext();
    EXPECT_EQ(vm.Rows().size(), 2u);
    Testing::Screenshot(*nested, "pairing-edit-window-nested");
    Core::Comparison::SheetPairAdjustments adjustments;
    adjustments.Pins.RowPins = Core::Comparison::PinMap({{0, 0}});
    // A copy, because Disconnect below changes the rows while the commit needs the row as it was.
    const auto row = vm.Rows()[0];
    vm.CommitAdjust(&row, &adjustments);
    vm.Disconnect(0, 0);
    nested->OnCancel();
  });
  pencil->click();
  EXPECT_EQ(nestedShown, 1);
  // The entry exists even after Cancel, holding the restored state; at() would throw if it did
  // not. The pointer is kept and read again after the OK pass, so that pass must update this same
  // object.
  const auto edit = setup.folder->FileEdits.at({0, 0});
  EXPECT_EQ(edit->SheetPairing(), (Pairing{M(0, 0), M(1, 1)}));
  EXPECT_TRUE(edit->AdjustmentsFor(0, 0).IsEmpty());
  EXPECT_FALSE(edit->PairingConfirmed());
  EXPECT_FALSE(window.IsBusy());

  // OK: the nested pairing is stored as confirmed.
  Testing::OnNextModal(window, [&](QWidget& modal) {
    auto* nested = qobject_cast<PairingEditWindow*>(&modal);
    ASSERT_NE(nested, nullptr);
    // Splits the second match into two one-sided rows, which is why OA(1) and OB(1) are expected
    // below.
    nested->DataContext()->Disconnect(1, 1);
    nested->OnOk();
  });
  window.OnSheetEdit(0);
  EXPECT_EQ(edit->SheetPairing(), (Pairing{M(0, 0), OA(1), OB(1)}));
  EXPECT_TRUE(edit->PairingConfirmed());
}

TEST(PairingEditWindow, AWrongRememberedPasswordIsAskedForOnceThenReported) {
  Testing::ScopedLanguage english("en");
  const std::string locked = std::string(RUVEX_GUI_TEST_DIR) + "/fixtures/protected.xlsx";
  std::vector<bool> prompts;
  auto port = std::make_shared<FilePasswordPort>(FilePasswordPort::Params{
      .Passwords = nullptr, .Prompt = [&prompts](const std::string&, bool retry) -> std::optional<std::string> {
        // Records the retry flag of each prompt, then answers like a user who cancels, so no
        // second attempt can follow.
        prompts.push_back(retry);
        return std::nullopt;
      }});
  // Params passed a null password store, so the one filled here is the port's own. The wrong entry
  // makes the first read fail without any prompt.
  port->Passwords()->Set(locked, "no longer right");
  FilePairSetup setup(locked, Testing::PlainBook(), port);
  auto& window = setup.window;
  Testing::ShowForReal(window);
  QString shown;
  Testing::OnNextModal(window, [&](QWidget& modal) {
    auto* label = modal.findChild<QLabel*>(QStringLiteral("MessageText"));
    if (label) shown = label->text();
    qobject_cast<QDialog*>(&modal)->reject();
  });
  window.OnSheetEdit(0);
  // One prompt, and with retry set, since a remembered password had already been refused. The
  // cancelled prompt leads to the message, stores no edit and leaves the wrong password forgotten.
  EXPECT_EQ(prompts, std::vector<bool>{true});
  EXPECT_TRUE(shown.startsWith(QStringLiteral("Cannot edit sheet pairing: "))) << shown.toStdString();
  EXPECT_TRUE(setup.folder->FileEdits.empty());
  EXPECT_FALSE(port->HasPassword(locked));
}

TEST(PairingEditWindow, AReadThatEndsAfterTheWindowClosedOpensAndStoresNothing) {
  FilePairSetup setup(Testing::PlainBook(), Testing::PlainBook());
  auto& vm = *setup.window.DataContext();
  const auto row = vm.Rows()[0];
  bool closed = false;
  bool opened = false;
  Testing::OnNextModal(setup.window, [&](QWidget& modal) {
    opened = true;
    qobject_cast<QDialog*>(&modal)->reject();
  });
  PairingEditWindow::EditSheetsOfFilePair({.Begin =
                                               [&] {
                                                 // The read is under way before closed turns true, so
                                                 // IsClosed answers false at the start and true once
                                                 // the result is due. Setting it earlier would test a
                                                 // window closed before any read.
                                                 auto fetch = vm.BeginFileEdit(&row);
                                                 closed = true;  // the user pressed OK meanwhile
                                                 return fetch;
                                               },
                                           .Finish = [&](FileEditFetch& fetch) { return vm.FinishFileEdit(fetch); },
                                           .RenewPassword = [](const std::string&) { return false; },
                                           .Passwords = nullptr,
                                           .IsClosed = [&] { return closed; },
                                           .PathA = Testing::PlainBook(),
                                           .PathB = Testing::PlainBook(),
                                           .Owner = &setup.window});
  // Runs the event loop a little longer, so that a nested window opened late would still be
  // noticed by the handler.
  QTest::qWait(50);
  EXPECT_FALSE(opened);
  EXPECT_TRUE(setup.folder->FileEdits.empty());
}

}  // namespace
}  // namespace Ruvex::Gui
