#pragma once
// The text language of the command-line and MCP programs when no argument
// names one: the settings' language when the settings file exists, else the
// system's.

#include <string>

#include "Ruvex.UseCase/Settings/SettingsStore.h"

namespace Ruvex::UseCase::Settings {

class AppLocaleResolver {
 public:
  // Not normalised; callers pass the result to Loc::Normalize.
  static std::string Resolve(const SettingsStore& store);
};

}  // namespace Ruvex::UseCase::Settings
