// RuvexGui: the desktop application. Loads the shared settings, picks the
// start-up language, starts error reporting for the "gui" front end and runs
// the application until the user quits.

#include <QMainWindow>
#include <chrono>

#include "Ruvex.Localization/Loc.h"
#include "Ruvex.UseCase/Diagnostics/AppVersion.h"
#include "Ruvex.UseCase/Platform/HttpClient.h"
#include "Ruvex.UseCase/Settings/SettingsStore.h"
#include "Ruvex.UseCase/Telemetry/ErrorReporting.h"
#include "RuvexGui/App/RuvexApplication.h"
#include "RuvexGui/Localization/Tr.h"
#include "RuvexGui/Services/UiFonts.h"
#include "RuvexGui/ViewModels/UpdateNoticeContent.h"

int main(int argc, char** argv) {
  using namespace Ruvex;
  UseCase::Platform::PrepareNetworkForBackgroundUse();
  const UseCase::Settings::SettingsStore store(UseCase::Settings::SettingsStore::DefaultPath());
  const std::string language = Gui::UiFonts::StartupLocale(store.Load());
  Localization::Loc::SetLanguage(language);
  UseCase::Telemetry::ErrorReporting::Initialize(store, "gui", std::chrono::seconds(3));

  Gui::RuvexApplication app(argc, argv, language);
  // The main window comes with the comparison views; until then an empty frame.
  QMainWindow window;
  window.setWindowTitle(QStringLiteral("Ruvex ") + Gui::ToQString(Gui::UpdateNoticeContent::DisplayVersion(
                                                       UseCase::Diagnostics::AppVersion::Current())));
  window.resize(960, 640);
  app.SetMainWindow(&window);
  window.show();
  return app.exec();
}
