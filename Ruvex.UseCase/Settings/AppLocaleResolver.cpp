/*
 * Asks the store only when its file exists, because Load answers a missing file with the built-in
 * default language instead of the system's.
 */
#include "Ruvex.UseCase/Settings/AppLocaleResolver.h"

#include <filesystem>
#include <system_error>

#include "Ruvex.Localization/Loc.h"

namespace Ruvex::UseCase::Settings {

std::string AppLocaleResolver::Resolve(const SettingsStore& store) {
  try {
    std::error_code error;
    if (std::filesystem::exists(store.Path(), error)) return store.Load().AppLocale;
    return Localization::Loc::FromSystemCulture();
  } catch (const std::system_error&) {
    return Localization::Loc::FromSystemCulture();
  }
}

}  // namespace Ruvex::UseCase::Settings
