#pragma once
// Start-up of the desktop application: the start-up language (chosen before
// any window exists), the first-run settings with a client id, error
// reporting for the "gui" front end, and the main window with its view
// model. Every launch is a process of its own; nothing guards against a
// second one.

#include <memory>
#include <string>
#include <string_view>

namespace Ruvex::Gui {

class MainViewModel;
class MainWindow;
class RuvexApplication;

class App {
 public:
  // The language of this start: the saved one once the licence was agreed to,
  // else the system's.
  static std::string StartupLanguage();
  // The product name ("Window.Main") in that language.
  static std::string AppName(std::string_view language);

  struct Started {
    std::unique_ptr<MainViewModel> ViewModel;
    std::unique_ptr<MainWindow> Window;
  };
  // Runs once the application object exists: settings and client id, error
  // reporting, the text language, then the main window bound to its view
  // model and made the application's main window (not yet shown).
  static Started Launch(RuvexApplication& app);
};

}  // namespace Ruvex::Gui
