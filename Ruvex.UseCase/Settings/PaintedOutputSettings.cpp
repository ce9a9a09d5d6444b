/*
 * Loads the settings with the built-in defaults as fallback; finding the default path happens
 * inside the try, so its system errors count too.
 */
#include "Ruvex.UseCase/Settings/PaintedOutputSettings.h"

#include <system_error>

namespace Ruvex::UseCase::Settings {

AppSettings PaintedOutputSettings::Load(const std::optional<SettingsStore>& store) {
  try {
    return (store ? *store : SettingsStore(SettingsStore::DefaultPath())).Load();
  } catch (const std::system_error&) {
    return AppSettings{};
  }
}

}  // namespace Ruvex::UseCase::Settings
