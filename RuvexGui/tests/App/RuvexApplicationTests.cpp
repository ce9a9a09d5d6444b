// No exception crosses Qt's event loop: one thrown in a guarded handler or in
// an event handler that Qt calls is caught, and the unexpected-error notice
// appears once per problem while the main window is on screen.

#include "RuvexGui/App/RuvexApplication.h"

#include <QApplication>
#include <QDialogButtonBox>
#include <QFileDialog>
#include <QLabel>
#include <QMainWindow>
#include <QPushButton>
#include <QTimer>

#include "RuvexGui/App/DialogOwner.h"
#include "RuvexGui/App/UiGuard.h"
#include "RuvexGui/Views/MessageDialogWindow.h"
#include "RuvexGui/tests/Views/WindowTestSupport.h"

namespace Ruvex::Gui {
namespace {

class ThrowingObject : public QObject {
 public:
  bool event(QEvent* event) override {
    if (event->type() == QEvent::User) throw std::runtime_error("thrown inside an event handler");
    return QObject::event(event);
  }
};

// Closes every notice as soon as it is up and keeps its text.
class NoticeCatcher {
 public:
  NoticeCatcher() {
    timer_.setInterval(10);
    QObject::connect(&timer_, &QTimer::timeout, [this] {
      auto* notice = qobject_cast<MessageDialogWindow*>(QApplication::activeModalWidget());
      if (!notice || !notice->isVisible()) return;
      Texts.push_back(notice->findChild<QLabel*>(QStringLiteral("MessageText"))->text());
      Owners.push_back(notice->parentWidget());
      notice->close();
    });
    timer_.start();
  }
  std::vector<QString> Texts;
  std::vector<QWidget*> Owners;

 private:
  QTimer timer_;
};

void Settle() {
  for (int i = 0; i < 10; ++i) QApplication::processEvents();
}

TEST(RuvexApplication, AnEscapedExceptionIsCaughtAndShownOncePerProblem) {
  auto* app = static_cast<RuvexApplication*>(QCoreApplication::instance());
  QMainWindow main;
  app->SetMainWindow(&main);
  Testing::ShowForReal(main);
  NoticeCatcher catcher;

  for (int i = 0; i < 2; ++i) {
    QTimer::singleShot(0, &main, Guarded([] { throw std::runtime_error("disk vanished"); }));
    Settle();
  }
  ASSERT_EQ(catcher.Texts.size(), 1u);
  EXPECT_TRUE(catcher.Texts[0].contains(QStringLiteral("disk vanished"))) << catcher.Texts[0].toStdString();
  EXPECT_EQ(catcher.Owners[0], &main);

  ThrowingObject thrower;
  QCoreApplication::postEvent(&thrower, new QEvent(QEvent::User));
  Settle();
  ASSERT_EQ(catcher.Texts.size(), 2u);
  EXPECT_TRUE(catcher.Texts[1].contains(QStringLiteral("thrown inside an event handler")));

  // Without the main window on screen nothing is shown; the application runs on.
  main.hide();
  QTimer::singleShot(0, &main, Guarded([] { throw std::runtime_error("while hidden"); }));
  Settle();
  EXPECT_EQ(catcher.Texts.size(), 2u);
  app->SetMainWindow(nullptr);
}

// Qt's own file and folder pickers speak the display language: their texts
// come from Debian's Qt translations; English has none to load.
TEST(RuvexApplication, QtsOwnPickersSpeakTheDisplayLanguage) {
  auto* app = static_cast<RuvexApplication*>(QCoreApplication::instance());
  struct Case {
    const char* Language;
    bool Loaded;
    QString Cancel;
  };
  const Case cases[] = {{"ja", true, QStringLiteral("キャンセル")},
                        {"zh", true, QStringLiteral("取消")},
                        {"en", false, QStringLiteral("Cancel")}};
  for (const auto& c : cases) {
    Testing::ScopedLook look(c.Language);
    EXPECT_EQ(app->LoadQtTranslations(c.Language), c.Loaded) << c.Language;
    EXPECT_EQ(QCoreApplication::translate("QPlatformTheme", "Cancel").toStdString(), c.Cancel.toStdString())
        << c.Language;
    QFileDialog picker(nullptr, QStringLiteral("Ruvex"));
    picker.setOption(QFileDialog::DontUseNativeDialog);
    picker.setFileMode(QFileDialog::ExistingFile);
    Testing::Screenshot(picker, std::string("picker-") + c.Language);
    auto* buttons = picker.findChild<QDialogButtonBox*>();
    ASSERT_NE(buttons, nullptr);
    EXPECT_EQ(buttons->button(QDialogButtonBox::Cancel)->text().toStdString(), c.Cancel.toStdString()) << c.Language;
    picker.reject();
  }
  EXPECT_EQ(QCoreApplication::translate("QPlatformTheme", "Cancel"), QStringLiteral("Cancel"));
}

TEST(DialogOwner, ANewDialogStacksOnTheTopmostOpenWindow) {
  QMainWindow main;
  EXPECT_EQ(DialogOwnerFrom(nullptr), nullptr);
  Testing::ShowForReal(main);
  EXPECT_EQ(DialogOwnerFrom(&main), &main);
  MessageDialogWindow first(&main);
  Testing::ShowForReal(first);
  MessageDialogWindow hidden(&first);
  EXPECT_EQ(DialogOwnerFrom(&main), &first);
  MessageDialogWindow second(&first);
  Testing::ShowForReal(second);
  EXPECT_EQ(DialogOwnerFrom(&main), &second);
}

}  // namespace
}  // namespace Ruvex::Gui
