// The password port prompting through the real dialog: each prompt is a new
// modal window, the proving read runs on a worker while the windows stay live.

#include <QApplication>
#include <QLineEdit>
#include <QTest>
#include <QTimer>

#include "Ruvex.Excel/Errors/WorkbookFileException.h"
#include "RuvexGui/Services/FilePasswordPort.h"
#include "RuvexGui/Views/PasswordDialogWindow.h"

namespace Ruvex::Gui {
namespace {

TEST(PasswordPrompt, TheDialogComesBackWithTheWrongPasswordLineUntilThePasswordOpensTheFile) {
  std::vector<QString> answers{QStringLiteral("wrong"), QStringLiteral("right")};
  std::vector<bool> wrongLineShown;
  QTimer typist;
  typist.setInterval(10);
  QObject::connect(&typist, &QTimer::timeout, [&] {
    auto* dialog = qobject_cast<PasswordDialogWindow*>(QApplication::activeModalWidget());
    if (!dialog || !dialog->isVisible()) return;
    if (answers.empty()) {  // more prompts than expected: cancel rather than hang
      dialog->close();
      return;
    }
    wrongLineShown.push_back(dialog->DataContext()->ErrorMessage().has_value());
    auto* box = dialog->findChild<QLineEdit*>(QStringLiteral("PasswordBox"));
    QTest::keyClicks(box, answers.front());
    answers.erase(answers.begin());
    QTest::keyClick(box, Qt::Key_Return);
  });
  typist.start();

  FilePasswordPort port(
      {.Prompt = [](const std::string& path, bool retry) { return PasswordDialogWindow::Prompt(nullptr, path, retry); },
       .Prove =
           [](const std::string& path, const std::string& password) {
             if (password != "right") throw Excel::WrongWorkbookPasswordException(path);
           },
       .Probe = [](const std::string&) { return true; }});
  EXPECT_TRUE(port.EnsurePasswordAsync("/books/secret.xlsx"));
  EXPECT_EQ(wrongLineShown, (std::vector<bool>{false, true}));
  EXPECT_EQ(port.Password("/books/secret.xlsx"), "right");
}

}  // namespace
}  // namespace Ruvex::Gui
