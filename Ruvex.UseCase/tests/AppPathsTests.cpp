/*
 * Checks how the settings and data folders follow from HOME and the XDG variables, with a
 * temporary folder standing in for the user's home.
 */
#include <gtest/gtest.h>

#include <filesystem>

#include "Ruvex.UseCase/AppPaths.h"
#include "Ruvex.UseCase/Settings/SettingsStore.h"
#include "Ruvex.UseCase/tests/TestSupport.h"

using namespace Ruvex::UseCase;
using Testing::ScopedEnv;
using Testing::TempFolder;

TEST(AppPaths, FollowTheUserFoldersAndCreateNothing) {
  TempFolder dir;
  {
    ScopedEnv home("HOME", dir / "home");
    ScopedEnv config("XDG_CONFIG_HOME", std::nullopt);
    // The XDG rules accept absolute paths only, so this value must lose to the default under HOME.
    ScopedEnv data("XDG_DATA_HOME", "relative/ignored");
    EXPECT_EQ(AppPaths::SettingsBase(), dir / "home/.config");
    EXPECT_EQ(AppPaths::DataBase(), dir / "home/.local/share");
    EXPECT_EQ(AppPaths::DefaultWorkFolder(), dir / "home/.local/share/app.ruvex.Ruvex");
    EXPECT_EQ(Settings::SettingsStore::DefaultPath(), dir / "home/.config/app.ruvex.Ruvex/settings.json");
  }
  {
    ScopedEnv config("XDG_CONFIG_HOME", dir / "cfg");
    ScopedEnv data("XDG_DATA_HOME", dir / "data");
    EXPECT_EQ(AppPaths::SettingsBase(), dir / "cfg");
    EXPECT_EQ(AppPaths::DataBase(), dir / "data");
  }
  // Asking for a path must not create it, so the folder is still empty.
  EXPECT_TRUE(std::filesystem::is_empty(dir.Path()));
}
