#include "RuvexGui/App/RuvexApplication.h"

#include <QLibraryInfo>

#include "Ruvex.Localization/Loc.h"
#include "Ruvex.UseCase/Telemetry/ErrorReporting.h"
#include "RuvexGui/App/DialogOwner.h"
#include "RuvexGui/App/UiGuard.h"
#include "RuvexGui/Localization/Tr.h"
#include "RuvexGui/Styles/RuvexStyle.h"
#include "RuvexGui/Views/DialogChrome.h"
#include "RuvexGui/Views/MessageDialogWindow.h"

namespace Ruvex::Gui {

RuvexApplication::RuvexApplication(int& argc, char** argv, std::string_view language) : QApplication(argc, argv) {
  // No display name: Qt would append it to every window title.
  setApplicationName(QStringLiteral("Ruvex"));
  setWindowIcon(DialogChrome::ApplicationIcon());
  RuvexStyle::Apply(*this, language);
  LoadQtTranslations(language);
  crashGuard_ = std::make_unique<DispatcherCrashGuard>(
      &UseCase::Telemetry::ErrorReporting::Report,
      [this](const std::exception_ptr& exception) { ShowUnexpectedError(exception); });
  SetUiExceptionHandler([this](const std::exception_ptr& exception) { crashGuard_->OnUnhandledException(exception); });
}

RuvexApplication::~RuvexApplication() { SetUiExceptionHandler({}); }

bool RuvexApplication::LoadQtTranslations(std::string_view language) {
  if (qtTranslator_) {
    removeTranslator(qtTranslator_.get());
    qtTranslator_.reset();
  }
  const std::string normal = Localization::Loc::Normalize(language);
  QString locale;
  if (normal == "ja")
    locale = QStringLiteral("ja");
  else if (normal == "zh")
    locale = QStringLiteral("zh_CN");
  else
    return false;
  auto translator = std::make_unique<QTranslator>();
  if (!translator->load(QStringLiteral("qtbase_") + locale, QLibraryInfo::path(QLibraryInfo::TranslationsPath)))
    return false;
  installTranslator(translator.get());
  qtTranslator_ = std::move(translator);
  return true;
}

bool RuvexApplication::notify(QObject* receiver, QEvent* event) {
  try {
    return QApplication::notify(receiver, event);
  } catch (...) {
    HandleUiException(std::current_exception());
    return false;
  }
}

QWidget* RuvexApplication::DialogOwner() const { return DialogOwnerFrom(mainWindow_); }

void RuvexApplication::ShowUnexpectedError(const std::exception_ptr& exception) {
  if (!mainWindow_ || !mainWindow_->isVisible()) return;
  std::string message;
  try {
    std::rethrow_exception(exception);
  } catch (const std::exception& e) {
    message = e.what();
  } catch (...) {
  }
  MessageDialogWindow::Show(DialogOwner(), ToQString(Localization::Loc::Format("App.UnexpectedError", message)));
}

}  // namespace Ruvex::Gui
