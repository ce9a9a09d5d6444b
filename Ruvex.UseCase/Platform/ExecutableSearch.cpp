/*
 * Turns a program name into a path by walking PATH from left to right, and finds the home folder
 * from the environment or the password database. Nothing is cached, so a changed environment
 * counts at the next call.
 */
#include "Ruvex.UseCase/Platform/ExecutableSearch.h"

#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <string_view>

namespace Ruvex::UseCase {

namespace {

bool IsExecutableFile(const std::string& path) {
  struct stat st {};
  return ::stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode) && ::access(path.c_str(), X_OK) == 0;
}

bool IsFolder(const char* path) {
  struct stat st {};
  return path != nullptr && ::stat(path, &st) == 0 && S_ISDIR(st.st_mode);
}

}  // namespace

std::optional<std::string> FindExecutable(const std::string& file) {
  if (file.empty()) return std::nullopt;
  // Returned unchecked, so the path may not exist.
  if (file.find('/') != std::string::npos) return file;
  const char* env = std::getenv("PATH");
  std::string_view path = env != nullptr ? env : "/usr/bin:/bin";
  while (true) {
    const auto colon = path.find(':');
    // Without a colon left, substr takes the whole rest: "/usr/bin:/bin" gives "/usr/bin", then
    // "/bin", and the loop ends.
    const std::string_view dir = path.substr(0, colon);
    if (!dir.empty() && dir.front() == '/') {
      std::string candidate(dir);
      if (candidate.back() != '/') candidate += '/';
      candidate += file;
      if (IsExecutableFile(candidate)) return candidate;
    }
    if (colon == std::string_view::npos) break;
    path.remove_prefix(colon + 1);
  }
  return std::nullopt;
}

std::optional<std::string> HomeFolder() {
  if (const char* home = std::getenv("HOME"); home != nullptr && *home == '/' && IsFolder(home)) return home;
  struct passwd pw {};
  struct passwd* found = nullptr;
  char buffer[4096];
  // pw_dir points into buffer, so it is copied before the buffer goes out of scope.
  if (::getpwuid_r(::getuid(), &pw, buffer, sizeof buffer, &found) == 0 && found != nullptr && IsFolder(found->pw_dir))
    return std::string(found->pw_dir);
  return std::nullopt;
}

}  // namespace Ruvex::UseCase
