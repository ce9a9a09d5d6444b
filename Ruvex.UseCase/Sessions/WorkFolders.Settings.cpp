// WorkFolders' one step that reads the settings file, apart from the folder
// work so that the rest of WorkFolders needs no settings store.

#include "Ruvex.UseCase/Sessions/WorkFolders.h"
#include "Ruvex.UseCase/AppPaths.h"
#include "Ruvex.UseCase/Settings/SettingsStore.h"

namespace Ruvex::UseCase {

std::string WorkFolders::ResolveRootFromSettings() {
  const auto settings = Settings::SettingsStore(Settings::SettingsStore::DefaultPath()).Load();
  if (settings.WorkDirBase) return *settings.WorkDirBase;
  return AppPaths::DefaultWorkFolder();
}

}  // namespace Ruvex::UseCase
