/*
 * Finds the user's base folders, asking the environment first. AbsoluteEnv answers with an empty
 * string for an unusable variable, which its callers take as the signal to fall back; ConfigHome
 * and DataHome then build on HomeFolder. The folders are neither created nor checked for
 * existence.
 */
#include "Ruvex.UseCase/Platform/UserFolders.h"

#include <pwd.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <vector>

namespace Ruvex::UseCase::Platform {

namespace {

std::string AbsoluteEnv(const char* name) {
  const char* value = std::getenv(name);
  if (value == nullptr || value[0] != '/') return {};
  return value;
}

std::string Join(const std::string& base, const char* rest) { return (std::filesystem::path(base) / rest).string(); }

}  // namespace

std::string HomeFolder() {
  if (std::string home = AbsoluteEnv("HOME"); !home.empty()) return home;
  long size = sysconf(_SC_GETPW_R_SIZE_MAX);
  // sysconf returns -1 when it has no limit to report, so a fixed size steps in.
  std::vector<char> buffer(size > 0 ? static_cast<std::size_t>(size) : 16384);
  passwd entry{};
  passwd* found = nullptr;
  // A user without an account entry gives a return value of 0 with found still null, so both are
  // tested.
  if (getpwuid_r(getuid(), &entry, buffer.data(), buffer.size(), &found) == 0 && found && found->pw_dir &&
      found->pw_dir[0] == '/')
    return found->pw_dir;
  return "/";
}

std::string ConfigHome() {
  if (std::string dir = AbsoluteEnv("XDG_CONFIG_HOME"); !dir.empty()) return dir;
  return Join(HomeFolder(), ".config");
}

std::string DataHome() {
  if (std::string dir = AbsoluteEnv("XDG_DATA_HOME"); !dir.empty()) return dir;
  return Join(HomeFolder(), ".local/share");
}

}  // namespace Ruvex::UseCase::Platform
