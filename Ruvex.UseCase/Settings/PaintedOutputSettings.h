#pragma once
// The settings record whose output and display switches the command-line and
// MCP programs follow; read anew on every call.

#include <optional>

#include "Ruvex.UseCase/Settings/AppSettings.h"
#include "Ruvex.UseCase/Settings/SettingsStore.h"

namespace Ruvex::UseCase::Settings {

class PaintedOutputSettings {
 public:
  // Without a store, the one at the default path. A file-system failure gives the defaults.
  static AppSettings Load(const std::optional<SettingsStore>& store = std::nullopt);
};

}  // namespace Ruvex::UseCase::Settings
