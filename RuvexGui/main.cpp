// RuvexGui: the desktop application. Picks the start-up language from the
// shared settings, starts error reporting for the "gui" front end, opens the
// main window and runs until the last window closes or the user declines the
// licence.

#include "Ruvex.Localization/Loc.h"
#include "Ruvex.UseCase/Platform/HttpClient.h"
#include "RuvexGui/App/App.h"
#include "RuvexGui/App/RuvexApplication.h"
#include "RuvexGui/ViewModels/MainViewModel.h"
#include "RuvexGui/Views/MainWindow.h"

int main(int argc, char** argv) {
  using namespace Ruvex;
  UseCase::Platform::PrepareNetworkForBackgroundUse();
  const std::string language = Gui::App::StartupLanguage();
  Localization::Loc::SetLanguage(language);
  Gui::RuvexApplication app(argc, argv, language);
  auto started = Gui::App::Launch(app);
  started.Window->show();
  const int code = app.exec();
  started.Window.reset();
  return code;
}
