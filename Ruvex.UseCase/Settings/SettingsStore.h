#pragma once
// Reads and writes the one settings file of the user. Reading never fails: a
// missing, unreadable or malformed file gives the defaults, and each key is
// taken on its own, so one unusable value costs only that key. Writing
// replaces the file in one step and keeps a file it could not read aside.

#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "Ruvex.UseCase/Json/JsonText.h"
#include "Ruvex.UseCase/Settings/AppSettings.h"

namespace Ruvex::UseCase::Settings {

class SettingsStore {
 public:
  // A file longer than this is not a settings file and is not read.
  static constexpr std::size_t MaxFileBytes = 4u << 20;

  explicit SettingsStore(std::string path) : path_(std::move(path)) {}

  const std::string& Path() const { return path_; }

  // SettingsBase / application folder / "settings.json".
  static std::string DefaultPath();

  AppSettings Load() const;
  // Failures of the file system end the save silently and leave the old file as it was.
  // A file there that cannot be parsed is first moved to "settings.json.bad".
  void Save(const AppSettings& settings) const;
  // The defaults, keeping the client identity and the licence and notice versions, in
  // the given language (else the system's); saved and returned.
  AppSettings Reset(const std::function<std::string()>& locale = {}) const;

  static AppSettings ReadItems(std::string_view text);
  static std::optional<AppSettings> TryRead(const Json& object);
  static void MigrateLegacyValues(Json& object);
  // The file's text for a record: indented, all keys in member order, no byte-order mark.
  static std::string ToFileText(const AppSettings& settings);

 private:
  bool KeepUnparseableFileAside() const;

  std::string path_;
};

}  // namespace Ruvex::UseCase::Settings
