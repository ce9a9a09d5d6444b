/*
 * Maps the settings base to the platform's configuration home, and the work folder to the
 * application's own subfolder of its data home.
 */
#include "Ruvex.UseCase/AppPaths.h"

#include <filesystem>

#include "Ruvex.UseCase/Platform/UserFolders.h"

namespace Ruvex::UseCase {

std::string AppPaths::SettingsBase() { return Platform::ConfigHome(); }

std::string AppPaths::DataBase() { return Platform::DataHome(); }

std::string AppPaths::DefaultWorkFolder() { return (std::filesystem::path(DataBase()) / ApplicationId).string(); }

}  // namespace Ruvex::UseCase
