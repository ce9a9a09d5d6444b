/*
 * Looks for the MCP executable next to the running program first and in the installation's folder
 * second. The search itself takes its base folder and its existence test from the caller, so it
 * can run without touching real files; DefaultPath supplies the real ones.
 */
#include "RuvexGui/Services/AiIntegration/McpExeLocator.h"

#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <system_error>

namespace Ruvex::Gui::AiIntegration {

namespace {

namespace fs = std::filesystem;

// Normalises as text only, so "/opt/x/../bin" becomes "/opt/bin" without asking the disk.
std::string Joined(const std::string& folder, std::string_view name) {
  return (fs::path(folder) / std::string(name)).lexically_normal().string();
}

bool IsRegularFile(const std::string& path) {
  std::error_code error;
  return fs::is_regular_file(path, error);
}

}  // namespace

std::string McpExeLocator::InstallBinFolder() {
#ifdef RUVEX_INSTALL_BINDIR
  return RUVEX_INSTALL_BINDIR;
#else
  return "/usr/local/bin";
#endif
}

std::string McpExeLocator::ProgramFolder() {
  std::error_code error;
  // On Linux this link leads to the running executable, whatever the working directory is. The
  // current folder serves only if it cannot be read.
  const fs::path self = fs::read_symlink("/proc/self/exe", error);
  return error ? fs::current_path(error).string() : self.parent_path().string();
}

std::optional<std::string> McpExeLocator::DefaultPath() { return Resolve(ProgramFolder(), IsRegularFile); }

bool McpExeLocator::IsTranslocated(std::string_view path) {
  std::string slashed(path);
  // Paths with backslashes are matched as well.
  std::replace(slashed.begin(), slashed.end(), '\\', '/');
  return slashed.find("/AppTranslocation/") != std::string::npos;
}

std::optional<std::string> McpExeLocator::Resolve(std::string baseFolder, const ExistsTest& exists,
                                                  const std::string& installBinFolder) {
  while (baseFolder.size() > 1 && baseFolder.back() == '/') baseFolder.pop_back();
  // Ends the search altogether: the installation's folder is not tried either.
  if (IsTranslocated(baseFolder)) return std::nullopt;
  for (const auto& folder : {baseFolder, installBinFolder}) {
    if (folder.empty()) continue;
    std::error_code error;
    const fs::path full = fs::absolute(folder, error);
    // If no absolute path can be formed, the folder is used as given.
    const std::string candidate = Joined(error ? folder : full.string(), FileName());
    if (exists(candidate)) return candidate;
  }
  return std::nullopt;
}

}  // namespace Ruvex::Gui::AiIntegration
