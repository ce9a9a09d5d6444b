/*
 * Locates, backs up and replaces one configuration file on disk, keeping no state between calls. A
 * write first follows symbolic links to the real file, then makes the folder, fills a randomly
 * named sibling and moves that over the target. Backups are a separate path: a copy under a
 * time-stamped name, which the write does not take by itself, so a caller who wants one must ask
 * for it beforehand. Lookups use the error-code forms of std::filesystem, and failures that matter
 * are turned into std::system_error.
 */
#include "RuvexGui/Services/AiIntegration/ClaudeDesktopTarget.h"

#include <sys/stat.h>

#include <array>
#include <cerrno>
#include <cstddef>
#include <ctime>
#include <filesystem>
#include <system_error>

#include "Ruvex.UseCase/Platform/FileSystem.h"
#include "Ruvex.UseCase/Platform/SecureRandom.h"
#include "Ruvex.UseCase/Platform/UserFolders.h"

namespace Ruvex::Gui::AiIntegration {

namespace {

namespace fs = std::filesystem;

std::string Stamp(std::chrono::system_clock::time_point now) {
  const std::time_t t = std::chrono::system_clock::to_time_t(now);
  std::tm local{};
  ::localtime_r(&t, &local);
  // The format yields 15 characters, such as "20240305-140709", so the text and its terminator
  // fit.
  char text[32];
  std::strftime(text, sizeof text, "%Y%m%d-%H%M%S", &local);
  return text;
}

std::string RandomHex() {
  std::array<std::byte, 16> bytes{};
  UseCase::Platform::FillSecureRandom(bytes);
  static constexpr char Hex[] = "0123456789abcdef";
  std::string text;
  // High half first: the byte 0x3A becomes "3a", and 16 bytes give 32 digits.
  for (const std::byte b : bytes) {
    text += Hex[static_cast<unsigned>(b) >> 4];
    text += Hex[static_cast<unsigned>(b) & 0xF];
  }
  return text;
}

[[noreturn]] void Throw(int error, const std::string& what) {
  throw std::system_error(error, std::generic_category(), what);
}

}  // namespace

std::string ClaudeDesktopTarget::DefaultConfigPath() {
  return (fs::path(UseCase::Platform::ConfigHome()) / "Claude" / "claude_desktop_config.json").string();
}

std::optional<std::string> ClaudeDesktopTarget::Backup(const std::string& configPath) {
  return Backup(configPath, std::chrono::system_clock::now());
}

std::optional<std::string> ClaudeDesktopTarget::Backup(const std::string& configPath,
                                                       std::chrono::system_clock::time_point now) {
  std::error_code error;
  // With the error code a missing file is an ordinary "nothing to back up" and does not throw. A
  // link to a regular file passes too, and the copy then holds the contents it leads to.
  if (!fs::is_regular_file(configPath, error)) return std::nullopt;
  const std::string base = configPath + ".bak-" + Stamp(now);
  std::string candidate = base;
  // The link's own status is asked for, so a dangling link also counts as a taken name. A second
  // backup within the same second ends in "-2".
  for (int n = 2; fs::exists(fs::symlink_status(candidate, error)); ++n) candidate = base + "-" + std::to_string(n);
  // Copying never overwrites: a name taken meanwhile fails instead.
  fs::copy_file(configPath, candidate, fs::copy_options::none);
  return candidate;
}

std::string ClaudeDesktopTarget::ResolveLinks(const std::string& path) {
  // As many hops as the kernel follows before it gives up (ELOOP).
  constexpr int MaxHops = 40;
  fs::path current(path);
  for (int hop = 0; hop < MaxHops; ++hop) {
    std::error_code error;
    // A path that does not exist is no link either and is returned as it is, which is how a new
    // file can be written.
    if (!fs::is_symlink(fs::symlink_status(current, error))) return current.string();
    const fs::path target = fs::read_symlink(current, error);
    if (error) Throw(error.value(), "Could not read the link " + current.string());
    // A relative target counts from the folder of the link: "/a/b/x" leading to "../c/x" becomes
    // "/a/b/../c/x". The ".." stays for the kernel to resolve, since cutting it out as text could
    // go wrong where "b" is itself a link.
    current = target.is_absolute() ? target : current.parent_path() / target;
  }
  Throw(ELOOP, "Too many symbolic links at " + path);
}

void ClaudeDesktopTarget::WriteAtomic(const std::string& linkOrPath, std::string_view text) {
  const std::string configPath = ResolveLinks(linkOrPath);
  const fs::path folder = fs::path(configPath).parent_path();
  if (!folder.empty()) {
    std::error_code error;
    fs::create_directories(folder, error);
    if (error) Throw(error.value(), "Could not create " + folder.string());
  }
  // The configuration may hold other servers' secrets: never widen its permissions.
  unsigned mode = 0600;
  struct stat st {};
  // The mask drops the file type and keeps the permission bits: 0100644 becomes 0644.
  if (::stat(configPath.c_str(), &st) == 0) mode = st.st_mode & 07777;
  // Placed beside the target so that both are in the same folder, as a rename cannot cross file
  // systems.
  const std::string temporary = configPath + ".tmp-" + RandomHex();
  if (!UseCase::Platform::WriteNewFile(temporary, text, mode)) Throw(errno, "Could not write " + temporary);
  if (!UseCase::Platform::MoveReplacing(temporary, configPath)) {
    // Saved first, because removing the temporary file may change errno.
    const int error = errno;
    UseCase::Platform::RemoveFile(temporary);
    Throw(error, "Could not replace " + configPath);
  }
}

}  // namespace Ruvex::Gui::AiIntegration
