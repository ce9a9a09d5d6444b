#pragma once
// The per-user folders under which the settings file, the default work folder
// and, through it, the local error log live. Building a path creates nothing.

#include <string>

namespace Ruvex::UseCase {

class AppPaths {
 public:
  // The application's own folder name, the same in all three programs.
  static constexpr const char* ApplicationId = "app.ruvex.Ruvex";

  // Base of the settings file (the per-user configuration folder).
  static std::string SettingsBase();
  // Base of the default work folder (the per-user data folder).
  static std::string DataBase();
  // DataBase() / ApplicationId: where result folders go unless the settings name another.
  static std::string DefaultWorkFolder();
};

}  // namespace Ruvex::UseCase
