/*
 * Loads the settings and, when they hold no client ID, draws one and saves the record. On a first
 * run the language is replaced as well.
 */
#include "Ruvex.UseCase/Settings/FirstRunSettings.h"

#include <array>
#include <cstddef>

#include "Ruvex.Localization/Loc.h"
#include "Ruvex.UseCase/Platform/FileSystem.h"
#include "Ruvex.UseCase/Platform/SecureRandom.h"

namespace Ruvex::UseCase::Settings {

std::string FirstRunSettings::NewClientId() {
  std::array<std::byte, 16> bytes{};
  Platform::FillSecureRandom(bytes);
  // Version 4, variant 1: a random identifier like any other system's.
  bytes[6] = (bytes[6] & std::byte{0x0F}) | std::byte{0x40};
  // In the text, the 13th digit is therefore 4 and the 17th is 8, 9, a or b.
  bytes[8] = (bytes[8] & std::byte{0x3F}) | std::byte{0x80};
  static constexpr char kHex[] = "0123456789abcdef";
  std::string id;
  id.reserve(32);
  for (const std::byte b : bytes) {
    id += kHex[std::to_integer<unsigned>(b) >> 4];
    id += kHex[std::to_integer<unsigned>(b) & 0xF];
  }
  return id;
}

AppSettings FirstRunSettings::EnsureClientId(const SettingsStore& store, const std::function<std::string()>& locale) {
  // Must be asked before Save, which creates the file.
  const bool firstRun = !Platform::PathExists(store.Path());
  AppSettings settings = store.Load();
  if (firstRun) settings.AppLocale = locale ? locale() : Localization::Loc::FromSystemCulture();
  if (settings.ClientId && !settings.ClientId->empty()) return settings;
  settings.ClientId = NewClientId();
  // Save reports no failure: if nothing is stored, this ID serves the current run and the next
  // start draws another.
  store.Save(settings);
  return settings;
}

}  // namespace Ruvex::UseCase::Settings
