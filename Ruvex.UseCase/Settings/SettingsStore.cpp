/*
 * Keeps the settings record in a JSON file and recovers as much of it as possible when reading.
 * Load drops a byte-order mark, then ReadItems migrates old values and merges the file's keys into
 * the defaults one by one. Save writes a temporary file first, moves an unparseable old file aside
 * and only then puts the new one in its place. An instance holds nothing but the path, so each
 * Load reads the disk again.
 */
#include "Ruvex.UseCase/Settings/SettingsStore.h"

#include <filesystem>

#include "Ruvex.Core/Text/AsciiCase.h"
#include "Ruvex.Localization/Loc.h"
#include "Ruvex.UseCase/AppPaths.h"
#include "Ruvex.UseCase/Platform/FileSystem.h"
#include "Ruvex.UseCase/Settings/AppSettingsJson.h"

namespace Ruvex::UseCase::Settings {

namespace {

constexpr std::string_view kBom = "\xEF\xBB\xBF";

std::string_view WithoutBom(std::string_view text) {
  if (text.starts_with(kBom)) text.remove_prefix(kBom.size());
  return text;
}

}  // namespace

std::string SettingsStore::DefaultPath() {
  return (std::filesystem::path(AppPaths::SettingsBase()) / AppPaths::ApplicationId / "settings.json").string();
}

AppSettings SettingsStore::Load() const {
  const auto file = Platform::ReadFile(path_, MaxFileBytes);
  if (file.Status != Platform::ReadStatus::Ok) return AppSettings{};
  return ReadItems(WithoutBom(file.Bytes));
}

AppSettings SettingsStore::ReadItems(std::string_view text) {
  auto parsed = ParseRelaxedJson(text);
  if (!parsed || !parsed->is_object()) return AppSettings{};
  // Must precede the merge, where the old value "standard" would be refused and replaced by the
  // default.
  MigrateLegacyValues(*parsed);

  // Starts from a complete, readable object, so a failed TryRead below can only be due to the key
  // just set. With {"DetectMoves": false, "WindowWidth": "wide"} the first is kept and the second
  // goes back to null.
  Json merged = AppSettingsJson::ToJson(AppSettings{});
  for (const auto& [key, value] : parsed->items()) {
    const auto slot = merged.find(key);
    if (slot == merged.end()) continue;
    Json remembered = *slot;
    *slot = value;
    if (!TryRead(merged)) *slot = std::move(remembered);
  }
  return TryRead(merged).value_or(AppSettings{});
}

std::optional<AppSettings> SettingsStore::TryRead(const Json& object) { return AppSettingsJson::FromJson(object); }

// Matches "standard" in any letter case but without trimming blanks. SchemaVersion is raised only
// together with that value; otherwise the file's own number stays.
void SettingsStore::MigrateLegacyValues(Json& object) {
  if (!object.is_object()) return;
  const auto accuracy = object.find("Accuracy");
  if (accuracy == object.end() || !accuracy->is_string() ||
      !Core::Text::EqualsIgnoreAsciiCase(accuracy->get<std::string>(), "standard"))
    return;
  *accuracy = "Accuracy";
  object["SchemaVersion"] = 2;
}

std::string SettingsStore::ToFileText(const AppSettings& settings) {
  return DumpJson(AppSettingsJson::ToJson(settings), 2);
}

// True means the settings name may now be overwritten: nothing was there, the file there is a
// readable object, or it has been moved aside.
bool SettingsStore::KeepUnparseableFileAside() const {
  const auto file = Platform::ReadFile(path_, MaxFileBytes);
  if (file.Status == Platform::ReadStatus::Missing) return true;
  // Something else than a file (a folder) under the settings name is left alone, and not replaced.
  if (!Platform::FileSize(path_)) return false;
  // A file whose read ended in any other status skips this test and is moved aside as well.
  if (file.Status == Platform::ReadStatus::Ok) {
    const auto parsed = ParseRelaxedJson(WithoutBom(file.Bytes));
    if (parsed && parsed->is_object()) return true;
  }
  // A hand edit that went wrong is the user's work: it survives next to the new file.
  return Platform::MoveReplacing(path_, path_ + ".bad");
}

void SettingsStore::Save(const AppSettings& settings) const {
  const std::string folder = std::filesystem::path(path_).parent_path().string();
  if (!folder.empty() && !Platform::CreateFolders(folder, 0700)) return;
  // Lies in the same folder as the target, so the final move stays within one file system.
  const std::string temporary = path_ + ".tmp";
  if (!Platform::WriteNewFile(temporary, ToFileText(settings), 0600)) return;
  // The old file is touched only after the new text has been written; if either step fails, the
  // temporary file is removed.
  if (!KeepUnparseableFileAside() || !Platform::MoveReplacing(temporary, path_)) Platform::RemoveFile(temporary);
}

AppSettings SettingsStore::Reset(const std::function<std::string()>& locale) const {
  // Read before Save overwrites the file, since the three values carried over exist only there.
  // Everything else, such as WorkDirBase and the window size, returns to its default.
  const AppSettings current = Load();
  AppSettings fresh;
  fresh.AppLocale = locale ? locale() : Localization::Loc::FromSystemCulture();
  fresh.ClientId = current.ClientId;
  fresh.AgreedEulaVersion = current.AgreedEulaVersion;
  fresh.LastNoticeVersion = current.LastNoticeVersion;
  Save(fresh);
  return fresh;
}

}  // namespace Ruvex::UseCase::Settings
