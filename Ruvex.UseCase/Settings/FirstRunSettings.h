#pragma once
// Completes the settings at the desktop program's first start: the language and
// the client identity that error reports carry, drawn once and kept for good.

#include <functional>
#include <string>

#include "Ruvex.UseCase/Settings/AppSettings.h"
#include "Ruvex.UseCase/Settings/SettingsStore.h"

namespace Ruvex::UseCase::Settings {

class FirstRunSettings {
 public:
  // The settings to use from now on. Without a language function the system's
  // language is used (when the file did not exist yet).
  static AppSettings EnsureClientId(const SettingsStore& store, const std::function<std::string()>& locale = {});

  // 32 lower-case hexadecimal digits of a fresh random 128-bit identifier.
  static std::string NewClientId();
};

}  // namespace Ruvex::UseCase::Settings
