/*
 * Starts the GUI: settings are loaded, error reporting is set up, the language is chosen, and then
 * the main window and its view model are built and connected. The language comes before anything
 * that looks up text, because the application name and Qt's translations depend on it.
 */
#include "RuvexGui/App/App.h"

#include <chrono>

#include "Ruvex.Localization/Loc.h"
#include "Ruvex.UseCase/Settings/FirstRunSettings.h"
#include "Ruvex.UseCase/Settings/SettingsStore.h"
#include "Ruvex.UseCase/Telemetry/ErrorReporting.h"
#include "RuvexGui/App/RuvexApplication.h"
#include "RuvexGui/Localization/Tr.h"
#include "RuvexGui/Services/UiFonts.h"
#include "RuvexGui/ViewModels/MainViewModel.h"
#include "RuvexGui/Views/MainWindow.h"

namespace Ruvex::Gui {

using Localization::Loc;
using UseCase::Settings::SettingsStore;

std::string App::StartupLanguage() {
  return UiFonts::StartupLocale(SettingsStore(SettingsStore::DefaultPath()).Load());
}

std::string App::AppName(std::string_view language) {
  const auto names = Loc::GetAll("Window.Main");
  const auto languages = Loc::SupportedLanguages();
  const std::string normal = Loc::Normalize(language);
  // Names and languages are paired by index, so the loop stops at the shorter list. A language
  // without a match gets the first name, or an empty string if there are none.
  for (std::size_t i = 0; i < languages.size() && i < names.size(); ++i)
    if (languages[i] == normal) return names[i];
  return names.empty() ? std::string() : names.front();
}

App::Started App::Launch(RuvexApplication& app) {
  const SettingsStore store(SettingsStore::DefaultPath());
  // The very first run stores the system language and a new client id.
  const auto settings = UseCase::Settings::FirstRunSettings::EnsureClientId(store);
  UseCase::Telemetry::ErrorReporting::Initialize(store, "gui", std::chrono::seconds(3));
  Loc::SetLanguage(Loc::Normalize(UiFonts::StartupLocale(settings)));
  app.setApplicationName(ToQString(Loc::Get("Window.Main")));
  app.LoadQtTranslations(Loc::Language());
  Started started;
  started.Window = std::make_unique<MainWindow>();
  started.ViewModel = std::make_unique<MainViewModel>(store);
  // The window and the application get raw pointers; Started owns both objects, so the caller must
  // keep it while they are in use.
  started.Window->SetDataContext(started.ViewModel.get());
  app.SetMainWindow(started.Window.get());
  return started;
}

}  // namespace Ruvex::Gui
