// The AI-integration window on the test's X server over a fake back end:
// each of its six screens shown and photographed, the keys that commit the
// path and close the window, and the quit confirmation's three ways out.

#include <QApplication>
#include <QFocusEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

#include "RuvexGui/Localization/Tr.h"
#include "RuvexGui/Styles/Brushes.h"
#include "RuvexGui/Views/AiIntegrationWindow.h"
#include "RuvexGui/Views/DesktopQuitConfirmWindow.h"
#include "RuvexGui/tests/Support/GuiTestSupport.h"
#include "RuvexGui/tests/ViewModels/FakeAiBackend.h"
#include "RuvexGui/tests/Views/WindowTestSupport.h"

namespace Ruvex::Gui {
namespace {

using Testing::AreaOf;
using Testing::CountNear;
using Testing::FakeAiBackend;
using Testing::Screenshot;
using Testing::ShowForReal;

// Key into the fake back end's Files map. The JSON stored under it is what the window shows as
// Claude Desktop's current connection.
const std::string Config = "/home/me/.config/Claude/claude_desktop_config.json";

// Pages that are not current keep their widgets, so text alone is not enough: isVisibleTo picks a
// button on the page being shown. The first match wins, and null means that none is visible, which
// some tests expect.
QPushButton* VisibleButton(QWidget& window, const QString& text) {
  for (auto* button : window.findChildren<QPushButton*>())
    if (button->text() == text && button->isVisibleTo(&window)) return button;
  return nullptr;
}

// Compares the label's raw text in full, so a partial match does not count.
QLabel* VisibleLabel(QWidget& window, const QString& text) {
  for (auto* label : window.findChildren<QLabel*>())
    if (label->text() == text && label->isVisibleTo(&window)) return label;
  return nullptr;
}

// The picture once the window has taken its new height and painted its last change.
QImage Photo(QWidget& window, std::string_view name) {
  // The X server resizes the window asynchronously; the picture only waits for it, nothing is timed.
  QTest::qWait(100);
  // repaint draws at once instead of queueing an update, and processEvents then delivers what is
  // still pending before the picture is taken.
  window.repaint();
  QCoreApplication::processEvents();
  return Screenshot(window, name);
}

// Members are destroyed in reverse order: the window goes first, then its view model, the back end
// and last the language setting. The back end exists before Open, so a test can fill it with the
// state the first refresh will find.
struct Opened {
  Testing::ScopedLanguage english{"en"};
  std::shared_ptr<FakeAiBackend> backend = std::make_shared<FakeAiBackend>();
  std::shared_ptr<AiIntegrationViewModel> vm;
  std::unique_ptr<AiIntegrationWindow> window;

  // Waits for the status text at most 50 times 10 ms, about half a second, and stops as soon as it
  // arrives. Running out of time is not reported here; the expectations that follow would fail
  // instead.
  void Open() {
    vm = std::make_shared<AiIntegrationViewModel>(backend);
    window = std::make_unique<AiIntegrationWindow>(vm);
    ShowForReal(*window);
    // The refresh starts once the window is up.
    for (int i = 0; i < 50 && vm->DesktopStatus().empty(); ++i) QTest::qWait(10);
  }
};

TEST(AiIntegrationWindow, ShowsEachOfItsSixScreens) {
  Opened o;
  // The configured command differs from the path of this Ruvex, which gives "another folder" for
  // the desktop app, while the state set for Claude Code gives "this Ruvex".
  o.backend->Files[Config] = R"({"mcpServers":{"ruvex":{"command":"/old/ruvex-mcp"}}})";
  o.backend->Code = {AiIntegration::LinkState::LinkedHere, "/opt/ruvex/bin/ruvex-mcp"};
  o.Open();
  auto& w = *o.window;
  EXPECT_EQ(w.width(), AiIntegrationWindow::Width);
  EXPECT_EQ(w.windowTitle(), QStringLiteral("Ruvex  -  AI integration"));
  EXPECT_NE(VisibleLabel(w, QStringLiteral("Found / Connected (another folder)")), nullptr);
  EXPECT_NE(VisibleLabel(w, QStringLiteral("Found / Connected (this Ruvex)")), nullptr);
  // Found by object name because its text depends on the state: with an entry already in the
  // configuration it offers to reconnect.
  auto* connect = w.findChild<QPushButton*>(QStringLiteral("DesktopLinkButton"));
  ASSERT_NE(connect, nullptr);
  EXPECT_EQ(connect->text(), QStringLiteral("Reconnect \u203A"));
  const QImage home = Photo(w, "ai-home");
  // The strip is 5 by 3 pixels, 15 in all, starting 3 pixels inside the left edge and so clear of
  // the text. More than 5 of them must have the brand colour.
  const QRect fill = AreaOf(w, *connect);
  EXPECT_GT(CountNear(home, QRect(fill.left() + 3, fill.center().y() - 1, 5, 3), Brushes::Color("BrandBrush")), 5);

  // The page shows the path found in the configuration, so the user sees what a new connection
  // would replace, and the window title gains the product's name.
  QTest::mouseClick(connect, Qt::LeftButton);
  EXPECT_TRUE(o.vm->IsDesktopLink());
  EXPECT_NE(VisibleLabel(w, QStringLiteral("/old/ruvex-mcp")), nullptr);
  EXPECT_EQ(w.windowTitle(), QStringLiteral("Ruvex  -  AI integration \u00B7 Claude Desktop"));
  Photo(w, "ai-desktop-link");
  QTest::keyClick(&w, Qt::Key_Escape);  // no cancel button here: stays open
  EXPECT_TRUE(w.isVisible());
  QTest::mouseClick(VisibleButton(w, QStringLiteral("\u2039 Back")), Qt::LeftButton);
  EXPECT_TRUE(o.vm->IsHome());

  // The helper returns the first visible match, so this click relies on Claude Desktop's button
  // coming first; the next line confirms it.
  QTest::mouseClick(VisibleButton(w, QStringLiteral("Disconnect \u203A")), Qt::LeftButton);
  EXPECT_TRUE(o.vm->IsDesktopUnlink());
  Photo(w, "ai-desktop-unlink");
  o.vm->BackToHomeCommand().Execute();

  QTest::mouseClick(w.findChild<QPushButton*>(QStringLiteral("CodeLinkButton")), Qt::LeftButton);
  EXPECT_TRUE(o.vm->IsCodeLink());
  auto* line = w.findChild<QLabel*>(QStringLiteral("CodeCommandLine"));
  ASSERT_NE(line, nullptr);
  // The path after the double dash is the server program to be registered. The dash keeps claude
  // from reading what follows as its own options.
  EXPECT_EQ(line->text(),
            QStringLiteral("/home/me/.local/bin/claude mcp add --scope user ruvex -- /opt/ruvex/bin/ruvex-mcp"));
  Photo(w, "ai-code-link");
  o.vm->BackToHomeCommand().Execute();
  o.vm->OpenCodeUnlinkCommand().Execute();
  EXPECT_EQ(w.findChild<QLabel*>(QStringLiteral("CodeRemoveCommandLine"))->text(),
            QStringLiteral("/home/me/.local/bin/claude mcp remove --scope user ruvex"));
  Photo(w, "ai-code-unlink");

  // Return on the connect page runs the connect procedure; here it fails with an excerpt.
  o.vm->BackToHomeCommand().Execute();
  o.vm->OpenCodeLinkCommand().Execute();
  // The outcome must be set before the key is pressed, because Return runs the command straight
  // away: the result page is expected right after it, without waiting.
  o.backend->AddOutcome = Testing::Ended(1, "", "error: unknown option '--scope'\nUsage: claude mcp add\n");
  QTest::keyClick(&w, Qt::Key_Return);
  EXPECT_TRUE(o.vm->IsResult());
  EXPECT_EQ(w.findChild<QLabel*>(QStringLiteral("ResultTitle"))->text(),
            QStringLiteral("Could not connect to Claude Code"));
  EXPECT_TRUE(w.findChild<QLabel*>(QStringLiteral("ErrorLog"))->isVisibleTo(&w));
  EXPECT_NE(VisibleButton(w, QStringLiteral("Copy details")), nullptr);
  Photo(w, "ai-result-failed");

  o.backend->AddOutcome = Testing::Ended(0);
  QTest::mouseClick(VisibleButton(w, QStringLiteral("\u2039 Back to list")), Qt::LeftButton);
  // The same result page is used again after a failure. The error log and the copy button must be
  // gone this time, and the title must name the other product.
  o.vm->OpenDesktopLinkCommand().Execute();
  o.vm->RunDesktopLinkCommand().Execute();
  EXPECT_EQ(w.findChild<QLabel*>(QStringLiteral("ResultTitle"))->text(), QStringLiteral("Connected to Claude Desktop"));
  EXPECT_FALSE(w.findChild<QLabel*>(QStringLiteral("ErrorLog"))->isVisibleTo(&w));
  EXPECT_EQ(VisibleButton(w, QStringLiteral("Copy details")), nullptr);
  // findChildren counts hidden widgets as well, so any marks left over from an earlier result
  // would push the number above 4.
  EXPECT_EQ(w.findChildren<QLabel*>(QStringLiteral("StepMark")).size(), 4);
  Photo(w, "ai-result-done");
  // On the result page Escape closes the window, unlike on the connect page above, where it did
  // nothing.
  QTest::keyClick(&w, Qt::Key_Escape);
  EXPECT_FALSE(w.isVisible());
}

// Each screen in each language: every text whole, and the note about the
// command stands below the command box it speaks of.
TEST(AiIntegrationWindow, EveryScreenIsWholeInEveryLanguage) {
  for (const std::string language : {"en", "ja", "zh"}) {
    // The look is set before the window is built and lasts for one pass of the loop, so each
    // language gets a new window of its own.
    Testing::ScopedLook look(language);
    auto backend = std::make_shared<FakeAiBackend>();
    backend->Files[Config] = R"({"mcpServers":{"ruvex":{"command":"/old/ruvex-mcp"}}})";
    backend->Code = {AiIntegration::LinkState::LinkedHere, "/opt/ruvex/bin/ruvex-mcp"};
    auto vm = std::make_shared<AiIntegrationViewModel>(backend);
    AiIntegrationWindow window(vm);
    ShowForReal(window);
    for (int i = 0; i < 50 && vm->DesktopStatus().empty(); ++i) QTest::qWait(10);
    // Takes the picture first, which also lets the window settle at its new height, and then
    // measures. ADD_FAILURE does not stop the test, so one run reports each clipped text on all
    // the screens.
    const auto check = [&](const std::string& screen) {
      Photo(window, "ai-" + language + "-" + screen);
      EXPECT_EQ(window.width(), AiIntegrationWindow::Width) << language << " " << screen;
      for (const auto& clipped : Testing::ClippedTexts(window))
        ADD_FAILURE() << language << " " << screen << ": " << clipped;
    };
    check("home");
    vm->OpenDesktopLinkCommand().Execute();
    check("desktop-link");
    vm->BackToHomeCommand().Execute();
    vm->OpenDesktopUnlinkCommand().Execute();
    check("desktop-unlink");
    vm->BackToHomeCommand().Execute();
    vm->OpenCodeUnlinkCommand().Execute();
    check("code-unlink");
    vm->BackToHomeCommand().Execute();
    vm->OpenCodeLinkCommand().Execute();
    check("code-link");
    auto* command = window.findChild<QLabel*>(QStringLiteral("CodeCommandLine"));
    QLabel* note = nullptr;
    // The note is found through its translated text, so the lookup works in each language. If it
    // is not found, the assertion below ends the test before the pointer is used.
    for (auto* label : window.findChildren<QLabel*>())
      if (label->text() == Tr("AiLink.CodeLink.Note")) note = label;
    ASSERT_TRUE(command && note) << language;
    // A QRect's bottom is its last row inside: a box at 100 with height 30 ends at 129, so a note
    // starting at 130 passes and any overlap fails.
    EXPECT_GT(AreaOf(window, *note).top(), AreaOf(window, *command).bottom()) << language;
    // Set only now, so the screens before it are checked without a failure and the last one shows
    // the error excerpt.
    backend->AddOutcome = Testing::Ended(1, "", "error: unknown option '--scope'\n");
    vm->RunCodeLinkCommand().Execute();
    check("result-failed");
    window.close();
  }
}

TEST(AiIntegrationWindow, CommitsTheTypedPathOnReturnAndOnLeaving) {
  Opened o;
  o.Open();
  auto* box = o.window->findChild<QLineEdit*>(QStringLiteral("McpPathBox"));
  ASSERT_NE(box, nullptr);
  box->setFocus();
  // With the old path selected, typing replaces it instead of adding to it. The view model follows
  // each keystroke, but whether the file exists is checked only on commit.
  box->selectAll();
  QTest::keyClicks(box, QStringLiteral("/nowhere/ruvex-mcp"));
  EXPECT_EQ(o.vm->McpPath(), "/nowhere/ruvex-mcp");
  EXPECT_FALSE(o.vm->McpMissing());  // nothing is checked before the commit
  // Return in the box must only commit the path: the window stays open. The check may finish
  // through queued events, so they are processed before looking.
  QTest::keyClick(box, Qt::Key_Return);
  QCoreApplication::processEvents();
  EXPECT_TRUE(o.vm->McpMissing());
  EXPECT_TRUE(o.window->isVisible());
  auto* hint = o.window->findChild<QLabel*>(QStringLiteral("McpHint"));
  EXPECT_TRUE(hint->isVisibleTo(o.window.get()));
  // The check is over by now, so the window must not be left busy with its content disabled.
  EXPECT_FALSE(o.vm->IsBusy());
  EXPECT_TRUE(o.window->findChild<QWidget*>(QStringLiteral("Content"))->isEnabled());
  Photo(*o.window, "ai-home-missing");
  box->selectAll();
  QTest::keyClick(box, Qt::Key_Backspace);
  // The event is sent directly to the box, so the result does not depend on which window the X
  // server has made active. Committing an empty box brings back the detected path, and the missing
  // hint goes away.
  QFocusEvent leaving(QEvent::FocusOut, Qt::TabFocusReason);
  QApplication::sendEvent(box, &leaving);
  QCoreApplication::processEvents();
  EXPECT_FALSE(o.vm->McpMissing());
  EXPECT_EQ(box->text(), QStringLiteral("/opt/ruvex/bin/ruvex-mcp"));
}

TEST(DesktopQuitConfirmWindow, OnlyTheConfirmButtonAgrees) {
  Testing::ScopedLanguage english("en");
  // Each way of ending gets a new dialog, so no answer carries over: 0 is Return, 1 Escape, 2 the
  // title-bar close and 3 the Cancel button.
  for (int way = 0; way < 4; ++way) {
    DesktopQuitConfirmWindow dialog;
    ShowForReal(dialog);
    if (way == 0) Screenshot(dialog, "ai-quit-confirm");
    EXPECT_EQ(dialog.width(), DesktopQuitConfirmWindow::Width);
    EXPECT_EQ(dialog.windowTitle(), QStringLiteral("Ruvex  -  AI integration \u00B7 Claude Desktop"));
    switch (way) {
      case 0:
        QTest::keyClick(&dialog, Qt::Key_Return);
        break;
      case 1:
        QTest::keyClick(&dialog, Qt::Key_Escape);
        break;
      case 2:
        dialog.close();
        break;
      case 3:
        QTest::mouseClick(VisibleButton(dialog, QStringLiteral("Cancel")), Qt::LeftButton);
        break;
    }
    // Only Return may give true. The number written to the message tells which way failed.
    EXPECT_EQ(dialog.Answer(), way == 0) << way;
    EXPECT_FALSE(dialog.isVisible());
  }
}

}  // namespace
}  // namespace Ruvex::Gui
