#pragma once
// The application object of RuvexGui: applies the look (Fusion light palette,
// style sheet, CJK font fallbacks of the start-up language) and owns the crash
// guard, so that no exception ever crosses Qt's event loop: handlers run
// inside Guarded (UiGuard.h), and whatever still reaches notify() is caught
// there. Every escaped exception is reported; the user sees an
// unexpected-error notice once per distinct problem while the main window is
// on screen.

#include <QApplication>
#include <QPointer>
#include <QTranslator>
#include <QWidget>
#include <memory>
#include <string_view>

#include "RuvexGui/Services/DispatcherCrashGuard.h"

namespace Ruvex::Gui {

class RuvexApplication : public QApplication {
  Q_OBJECT
 public:
  // `language`: the start-up language (UiFonts::StartupLocale).
  RuvexApplication(int& argc, char** argv, std::string_view language);
  ~RuvexApplication() override;

  bool notify(QObject* receiver, QEvent* event) override;

  // Notices are shown only while this window exists and is visible, over the
  // topmost window it owns.
  void SetMainWindow(QWidget* mainWindow) { mainWindow_ = mainWindow; }
  QWidget* DialogOwner() const;

  DispatcherCrashGuard& CrashGuard() { return *crashGuard_; }

  // Qt's own texts (the buttons and labels of its file and folder pickers)
  // in the display language, from Debian's Qt translations; none for
  // English. True when the language has them and they loaded.
  bool LoadQtTranslations(std::string_view language);

 private:
  void ShowUnexpectedError(const std::exception_ptr& exception);

  std::unique_ptr<DispatcherCrashGuard> crashGuard_;
  std::unique_ptr<QTranslator> qtTranslator_;
  QPointer<QWidget> mainWindow_;
};

}  // namespace Ruvex::Gui
