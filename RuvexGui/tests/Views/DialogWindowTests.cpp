// Each dialog shown for real on the test's X server: the keys and the
// title-bar close give their answers, and the pictures show the brand colour,
// the disabled primary button and the password mask.

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTest>

#include "RuvexGui/Styles/Brushes.h"
#include "RuvexGui/Views/ConfirmDialogWindow.h"
#include "RuvexGui/Views/ConsentDialogWindow.h"
#include "RuvexGui/Views/DesktopQuitConfirmWindow.h"
#include "RuvexGui/Views/MessageDialogWindow.h"
#include "RuvexGui/Views/PasswordDialogWindow.h"
#include "RuvexGui/Views/UpdateNoticeWindow.h"
#include "RuvexGui/tests/Support/GuiTestSupport.h"
#include "RuvexGui/tests/Views/WindowTestSupport.h"

namespace Ruvex::Gui {
namespace {

using Testing::AreaOf;
using Testing::ButtonNamed;
using Testing::CountDark;
using Testing::CountNear;
using Testing::Screenshot;
using Testing::ShowForReal;

// A strip inside the button beside its text: the button's own fill.
QRect FillOf(const QWidget& window, const QWidget& button) {
  // For a button at left 100, top 50 and height 30 this gives x 103, y 64, 5 wide and 3 high. That
  // is 15 pixels, so a check for more than 10 allows a few that differ.
  const QRect area = AreaOf(window, button);
  return QRect(area.left() + 3, area.top() + area.height() / 2 - 1, 5, 3);
}

enum class Ending { Return, Escape, TitleBarClose };

// Return goes to the widget in focus, as a real key press would, and to the dialog only when
// nothing has focus. A child that does not use the key passes it on to its parent. close() takes
// the same route as the title-bar button.
void End(QDialog& dialog, Ending ending) {
  switch (ending) {
    case Ending::Return:
      QTest::keyClick(QApplication::focusWidget() ? QApplication::focusWidget() : &dialog, Qt::Key_Return);
      break;
    case Ending::Escape:
      QTest::keyClick(&dialog, Qt::Key_Escape);
      break;
    case Ending::TitleBarClose:
      dialog.close();
      break;
  }
}

// The dialog comes back not yet shown; Screenshot or ShowForReal does that. With retry set, it
// opens with the line about the wrong password.
std::unique_ptr<PasswordDialogWindow> PasswordDialog(bool retry) {
  auto dialog = std::make_unique<PasswordDialogWindow>();
  dialog->SetDataContext(std::make_shared<PasswordDialogViewModel>("/books/budget 2024.xlsx", retry));
  return dialog;
}

TEST(PasswordDialogWindow, LooksRightAndMasksEveryCharacter) {
  auto dialog = PasswordDialog(false);
  // Taken before anything is typed, this picture is the baseline for the count of dark pixels
  // further down. It also puts the dialog on screen, which the focus check needs.
  const QImage blank = Screenshot(*dialog, "password-dialog");
  auto* box = dialog->findChild<QLineEdit*>(QStringLiteral("PasswordBox"));
  ASSERT_NE(box, nullptr);
  EXPECT_EQ(dialog->focusWidget(), box);
  EXPECT_EQ(dialog->width(), PasswordDialogWindow::Width);
  EXPECT_EQ(dialog->windowTitle(), QStringLiteral("Enter password"));
  auto* ok = ButtonNamed(*dialog, QStringLiteral("OK"));
  ASSERT_NE(ok, nullptr);
  EXPECT_GT(CountNear(blank, FillOf(*dialog, *ok), Brushes::Color("BrandBrush")), 10);
  // The outer 2 pixels are left out so that the frame is not counted.
  EXPECT_GT(CountNear(blank, AreaOf(*dialog, *dialog).adjusted(2, 2, -2, -2), Brushes::Color("WindowGroundBrush")),
            1000);
  // The inset of 4 pixels keeps the box's own border out of the count, so a change in the number
  // comes from the text.
  const int inkBefore = CountDark(blank, AreaOf(*dialog, *box).adjusted(4, 4, -4, -4));

  QTest::keyClicks(box, QStringLiteral("s3cret"));
  // Six typed characters must show as six black circles, U+25CF, while the view model holds the
  // plain text.
  EXPECT_EQ(box->displayText(), QString(6, QChar(0x25CF)));
  EXPECT_EQ(dialog->DataContext()->Password(), "s3cret");
  const QImage typed = Screenshot(*dialog, "password-dialog-typed");
  // The displayed string alone does not prove that anything was painted; at least 31 more dark
  // pixels do.
  EXPECT_GT(CountDark(typed, AreaOf(*dialog, *box).adjusted(4, 4, -4, -4)), inkBefore + 30);

  End(*dialog, Ending::Return);
  EXPECT_FALSE(dialog->isVisible());
  EXPECT_EQ(dialog->Result(), "s3cret");
}

TEST(PasswordDialogWindow, EscapeAndTheTitleBarCloseGiveNone) {
  for (const Ending ending : {Ending::Escape, Ending::TitleBarClose}) {
    auto dialog = PasswordDialog(false);
    ShowForReal(*dialog);
    // Text is typed first, so an empty result shows that it was dropped on cancel, not that there
    // was nothing to return.
    QTest::keyClicks(dialog->findChild<QLineEdit*>(QStringLiteral("PasswordBox")), QStringLiteral("typed"));
    End(*dialog, ending);
    EXPECT_FALSE(dialog->isVisible());
    EXPECT_EQ(dialog->Result(), std::nullopt);
  }
}

TEST(PasswordDialogWindow, ARetryOpensOnTheWrongPasswordLine) {
  auto dialog = PasswordDialog(true);
  const QImage picture = Screenshot(*dialog, "password-dialog-retry");
  QLabel* wrong = nullptr;
  for (auto* label : dialog->findChildren<QLabel*>())
    if (label->text() == QStringLiteral("Incorrect password.")) wrong = label;
  ASSERT_NE(wrong, nullptr);
  EXPECT_TRUE(wrong->isVisible());
  // The colour is looked for in thin letter strokes, not in a filled area, so more than 5 pixels
  // are enough here and CountNear gets an extra argument of 40.
  EXPECT_GT(CountNear(picture, AreaOf(*dialog, *wrong), Brushes::Color("DangerBrush"), 40), 5);
}

TEST(ConfirmDialogWindow, ReturnSaysYesWhileEscapeAndCloseSayNo) {
  // Each ending is listed with the answer it must give and gets a dialog of its own, so the
  // default answer is tested afresh every time.
  for (const auto& [ending, answer] :
       {std::pair{Ending::Return, true}, std::pair{Ending::Escape, false}, std::pair{Ending::TitleBarClose, false}}) {
    ConfirmDialogWindow dialog;
    dialog.SetMessage(QStringLiteral("A newer version was installed. Open the release notes?"));
    const QImage picture = Screenshot(dialog, "confirm-dialog");
    EXPECT_EQ(dialog.windowTitle(), QStringLiteral("Confirm"));
    EXPECT_GT(
        CountNear(picture, FillOf(dialog, *ButtonNamed(dialog, QStringLiteral("Yes"))), Brushes::Color("BrandBrush")),
        10);
    // Focus on No must not turn Return into No.
    ButtonNamed(dialog, QStringLiteral("No"))->setFocus();
    // End sends Return to the focused widget, here the No button, which makes this the harder case
    // for the Return entry. Escape and close do not depend on the focus.
    End(dialog, ending);
    EXPECT_FALSE(dialog.isVisible());
    EXPECT_EQ(dialog.Answer(), answer);
  }
}

TEST(MessageDialogWindow, ReturnEscapeAndCloseAllCloseIt) {
  for (const Ending ending : {Ending::Return, Ending::Escape, Ending::TitleBarClose}) {
    MessageDialogWindow dialog;
    dialog.SetMessage(QStringLiteral("Could not open: /books/<b>a</b>.xlsx"));
    Screenshot(dialog, "message-dialog");
    // No title was set, so this is the default one; the next test replaces it.
    EXPECT_EQ(dialog.windowTitle(), QStringLiteral("Error"));
    End(dialog, ending);
    EXPECT_FALSE(dialog.isVisible());
  }
}

TEST(MessageDialogWindow, ALongMessageWrapsAndTheWindowGrowsInHeightOnly) {
  MessageDialogWindow shortOne, longOne;
  shortOne.SetMessage(QStringLiteral("Short."));
  // Twelve words of 40 letters and a space make 492 characters. Lines can break only at the
  // spaces, so the text has to wrap within the fixed width.
  longOne.SetMessage(QString(40, u'x').append(u' ').repeated(12));
  longOne.SetTitle(QStringLiteral("Warning"));
  ShowForReal(shortOne);
  Screenshot(longOne, "message-dialog-long");
  EXPECT_EQ(longOne.windowTitle(), QStringLiteral("Warning"));
  EXPECT_EQ(longOne.width(), MessageDialogWindow::Width);
  EXPECT_EQ(shortOne.width(), MessageDialogWindow::Width);
  // Both windows keep the same width, so the extra lines must show up as height: over 40 pixels
  // more than for the one-word message.
  EXPECT_GT(longOne.height(), shortOne.height() + 40);
  auto* text = longOne.findChild<QLabel*>(QStringLiteral("MessageText"));
  EXPECT_LE(AreaOf(longOne, *text).right(), longOne.width());
}

TEST(ConsentDialogWindow, AcceptStaysDisabledUntilTheAgreementIsTicked) {
  Testing::ScopedLanguage english("en");
  ConsentDialogWindow dialog;
  // The second argument is the language code, and the list of languages starts on the matching
  // entry, English.
  dialog.SetDataContext(std::make_shared<ConsentDialogViewModel>("第1条 テスト", "en"));
  const QImage picture = Screenshot(dialog, "consent-dialog");
  auto* accept = ButtonNamed(dialog, QStringLiteral("Agree and start"));
  ASSERT_NE(accept, nullptr);
  EXPECT_FALSE(accept->isEnabled());
  EXPECT_GT(CountNear(picture, FillOf(dialog, *accept), Brushes::Color("PrimaryDisabledBrush")), 10);
  EXPECT_EQ(dialog.findChild<QComboBox*>()->currentText(), QStringLiteral("English"));

  // While the agreement is not ticked, Return must neither accept nor close the dialog.
  End(dialog, Ending::Return);
  EXPECT_TRUE(dialog.isVisible());

  QCheckBox* agree = nullptr;
  for (auto* box : dialog.findChildren<QCheckBox*>())
    if (box->text() == QStringLiteral("I agree to the Ruvex license agreement")) agree = box;
  ASSERT_NE(agree, nullptr);
  // The click lands 8 pixels from the left at half height, on the tick box itself. The default is
  // the centre of the widget, which may lie beyond the text if the layout stretches it.
  QTest::mouseClick(agree, Qt::LeftButton, {}, QPoint(8, agree->height() / 2));
  EXPECT_TRUE(dialog.DataContext()->AgreeEula());
  const QImage enabled = Screenshot(dialog, "consent-dialog-agreed");
  EXPECT_GT(CountNear(enabled, FillOf(dialog, *accept), Brushes::Color("BrandBrush")), 10);
  // Entry 2 is Chinese. The dialog returns the chosen language together with the consent, so the
  // result is "zh" although it opened in English.
  dialog.findChild<QComboBox*>()->setCurrentIndex(2);
  End(dialog, Ending::Return);
  EXPECT_FALSE(dialog.isVisible());
  EXPECT_EQ(dialog.Result(), (ConsentResult{"zh", true}));
}

// The licence reads in the monospaced list "Consolas, Menlo, monospace":
// the face shown is a fixed-pitch one, whatever the display language.
TEST(ConsentDialogWindow, TheLicenceIsInAMonospacedFace) {
  for (const std::string language : {"en", "ja"}) {
    // The look is switched before the dialog is built, so a language's own font would show up here
    // if it replaced the licence's list.
    Testing::ScopedLook look(language);
    ConsentDialogWindow dialog;
    dialog.SetDataContext(std::make_shared<ConsentDialogViewModel>("Article 1 iiii WWWW\n第1条 テスト", language));
    Screenshot(dialog, "consent-dialog-" + language);
    auto* text = dialog.findChild<QPlainTextEdit*>();
    ASSERT_NE(text, nullptr);
    // This is only the list asked for. Which face the system actually supplies is checked
    // separately below through QFontInfo.
    EXPECT_EQ(text->font().families(),
              (QStringList{QStringLiteral("Consolas"), QStringLiteral("Menlo"), QStringLiteral("monospace")}));
    EXPECT_TRUE(QFontInfo(text->font()).fixedPitch()) << QFontInfo(text->font()).family().toStdString();
    // Measures the face as well as asking about it: four narrow letters and four wide ones must
    // take up the same width.
    const QFontMetrics metrics(text->font());
    EXPECT_EQ(metrics.horizontalAdvance(QStringLiteral("iiii")), metrics.horizontalAdvance(QStringLiteral("WWWW")));
    dialog.close();
  }
}

// Every small dialog in every language: no button or label is cut.
TEST(Dialogs, EveryTextIsWholeInEveryLanguage) {
  for (const std::string language : {"en", "ja", "zh"}) {
    Testing::ScopedLook look(language);
    // Shows the dialog, reports each clipped text as a failure of its own and closes it again
    // before the next one opens. A failure does not stop the remaining dialogs or languages.
    const auto expectWhole = [&](QDialog& dialog, const std::string& name) {
      Screenshot(dialog, name + "-" + language);
      for (const auto& clipped : Testing::ClippedTexts(dialog))
        ADD_FAILURE() << name << " " << language << ": " << clipped;
      dialog.close();
    };
    ConsentDialogWindow consent;
    consent.SetDataContext(std::make_shared<ConsentDialogViewModel>("EULA", language));
    expectWhole(consent, "whole-consent");
    PasswordDialogWindow password;
    // With retry set, the extra line about the wrong password is on screen and gets checked too.
    password.SetDataContext(std::make_shared<PasswordDialogViewModel>("/books/budget 2024.xlsx", true));
    expectWhole(password, "whole-password");
    ConfirmDialogWindow confirm;
    confirm.SetMessage(QStringLiteral("?"));
    expectWhole(confirm, "whole-confirm");
    MessageDialogWindow message;
    message.SetMessage(QStringLiteral("!"));
    expectWhole(message, "whole-message");
    UpdateNoticeWindow notice;
    notice.SetMessage(QStringLiteral("v9.0.0"));
    // A link has to be given, because without one the button stays hidden and its text would go
    // unchecked. The callback can be empty, since nothing is pressed.
    notice.SetWhatsNew("https://example.org/notes", [](const std::string&) {});
    expectWhole(notice, "whole-update-notice");
    DesktopQuitConfirmWindow quit;
    expectWhole(quit, "whole-quit-confirm");
  }
}

TEST(ConsentDialogWindow, EscapeDeclineAndCloseGiveNone) {
  for (const Ending ending : {Ending::Escape, Ending::TitleBarClose}) {
    ConsentDialogWindow dialog;
    auto model = std::make_shared<ConsentDialogViewModel>("EULA", "fr");
    // The agreement is already ticked, so the missing result can only come from the way the dialog
    // was ended.
    model->SetAgreeEula(true);
    dialog.SetDataContext(model);
    ShowForReal(dialog);
    // "fr" is not among the languages on offer, and the list falls back to Japanese.
    EXPECT_EQ(dialog.findChild<QComboBox*>()->currentText(), QStringLiteral("日本語"));
    End(dialog, ending);
    EXPECT_FALSE(dialog.isVisible());
    EXPECT_EQ(dialog.Result(), std::nullopt);
  }
}

TEST(UpdateNoticeWindow, ReturnOpensTheLinkAfterClosingAndEscapeOnlyCloses) {
  std::vector<std::string> opened;
  // Starts as true, so finding it false later proves two things: the callback ran, and the dialog
  // was already hidden when it did.
  bool visibleWhenOpened = true;
  UpdateNoticeWindow dialog;
  dialog.SetMessage(QStringLiteral("Version v2.1.0 is available."));
  // The callback holds the dialog and both variables by reference, so they must still exist when
  // it is called.
  dialog.SetWhatsNew("https://example.org/notes", [&](const std::string& link) {
    visibleWhenOpened = dialog.isVisible();
    opened.push_back(link);
  });
  const QImage picture = Screenshot(dialog, "update-notice");
  auto* whatsNew = dialog.findChild<QPushButton*>(QStringLiteral("WhatsNewButton"));
  ASSERT_TRUE(whatsNew && whatsNew->isVisible());
  EXPECT_GT(CountNear(picture, FillOf(dialog, *whatsNew), Brushes::Color("BrandBrush")), 10);
  End(dialog, Ending::Return);
  EXPECT_EQ(opened, std::vector<std::string>{"https://example.org/notes"});
  EXPECT_FALSE(visibleWhenOpened);

  UpdateNoticeWindow escaped;
  escaped.SetWhatsNew("https://example.org/notes", [&](const std::string& link) { opened.push_back(link); });
  ShowForReal(escaped);
  End(escaped, Ending::Escape);
  EXPECT_FALSE(escaped.isVisible());
  // The list is shared with the first dialog, so a size of 1 means that Escape added nothing to
  // the link opened before.
  EXPECT_EQ(opened.size(), 1u);
}

TEST(UpdateNoticeWindow, WithoutALinkThereIsNoWhatsNewButtonAndReturnDoesNothing) {
  UpdateNoticeWindow dialog;
  dialog.SetMessage(QStringLiteral("You are on the latest version v2.0.0."));
  // With an empty link the callback must not run at all; if it does, FAIL reports it on the spot.
  dialog.SetWhatsNew(std::string(), [](const std::string&) { FAIL() << "nothing to open"; });
  Screenshot(dialog, "update-notice-up-to-date");
  // The button still exists and can be found by name; it is merely hidden.
  EXPECT_FALSE(dialog.findChild<QPushButton*>(QStringLiteral("WhatsNewButton"))->isVisible());
  // With no link to open, Return must not act as a close key either, so the dialog stays until it
  // is closed by other means.
  End(dialog, Ending::Return);
  EXPECT_TRUE(dialog.isVisible());
  End(dialog, Ending::TitleBarClose);
  EXPECT_FALSE(dialog.isVisible());
}

}  // namespace
}  // namespace Ruvex::Gui
