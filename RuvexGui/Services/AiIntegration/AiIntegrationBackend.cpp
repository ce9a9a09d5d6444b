/*
 * Carries out the window's requests by passing each one to a static helper or to the one desktop_
 * object, adding the time limits from settings_. Looking for things reports absence through false
 * or an empty optional, while the reading, restoring and deleting of the desktop configuration
 * done here throw on real failures. Callers therefore have to expect both kinds of result.
 */
#include "RuvexGui/Services/AiIntegration/AiIntegrationBackend.h"

#include <cerrno>
#include <filesystem>
#include <system_error>

#include "Ruvex.UseCase/Platform/FileSystem.h"
#include "RuvexGui/Services/AiIntegration/ClaudeDesktopTarget.h"
#include "RuvexGui/Services/AiIntegration/McpExeLocator.h"
#include "RuvexGui/Services/AiIntegration/McpSelfCheck.h"

namespace Ruvex::Gui::AiIntegration {

namespace fs = std::filesystem;

std::string AiIntegrationBackend::McpFileName() const { return McpExeLocator::FileName(); }

std::optional<std::string> AiIntegrationBackend::DefaultMcpPath() { return McpExeLocator::DefaultPath(); }

bool AiIntegrationBackend::IsTranslocated() const {
  // Judges the folder this program runs from, not an MCP path the user may have chosen.
  return McpExeLocator::IsTranslocated(McpExeLocator::ProgramFolder());
}

SelfCheckResult AiIntegrationBackend::SelfCheck(const std::string& mcpPath) {
  return McpSelfCheck::Run(mcpPath, settings_.SelfCheckTimeout);
}

std::string AiIntegrationBackend::DefaultDesktopConfigPath() { return ClaudeDesktopTarget::DefaultConfigPath(); }

bool AiIntegrationBackend::DesktopConfigFolderExists(const std::string& configPath) {
  const fs::path folder = fs::path(configPath).parent_path();
  std::error_code error;
  // A bare file name has an empty parent and gives false. The error_code overload turns a failed
  // lookup into false instead of an exception.
  return !folder.empty() && fs::is_directory(folder, error);
}

std::optional<std::string> AiIntegrationBackend::ReadDesktopConfig(const std::string& configPath) {
  // Missing is a normal answer, an empty optional, so callers can tell "no file yet" from a file
  // that exists but can't be read. The limit is 16 << 20 = 16777216 bytes.
  auto read = UseCase::Platform::ReadFile(configPath, MaxConfigBytes);
  switch (read.Status) {
    case UseCase::Platform::ReadStatus::Ok:
      return std::move(read.Bytes);
    case UseCase::Platform::ReadStatus::Missing:
      return std::nullopt;
    case UseCase::Platform::ReadStatus::TooLarge:
      throw std::system_error(EFBIG, std::generic_category(), configPath);
    case UseCase::Platform::ReadStatus::Failed:
      break;
  }
  // Reached for a failed read. EIO stands in when errno is 0, because code 0 would describe the
  // exception as success.
  throw std::system_error(errno != 0 ? errno : EIO, std::generic_category(), configPath);
}

std::optional<std::string> AiIntegrationBackend::BackupDesktopConfig(const std::string& configPath) {
  return ClaudeDesktopTarget::Backup(configPath);
}

void AiIntegrationBackend::WriteDesktopConfig(const std::string& configPath, const std::string& text) {
  ClaudeDesktopTarget::WriteAtomic(configPath, text);
}

// A configuration reached through a symbolic link is put back, or removed,
// where the link leads; the link itself stays.
void AiIntegrationBackend::RestoreDesktopConfig(const std::string& backupPath, const std::string& configPath) {
  // Throws std::filesystem::filesystem_error when the copy fails. Without overwrite_existing, an
  // existing configuration would itself be an error.
  fs::copy_file(backupPath, ClaudeDesktopTarget::ResolveLinks(configPath), fs::copy_options::overwrite_existing);
}

void AiIntegrationBackend::DeleteDesktopConfig(const std::string& configPath) {
  const std::string file = ClaudeDesktopTarget::ResolveLinks(configPath);
  std::error_code error;
  // A missing file or a directory is left alone without an error, so deleting twice is harmless. A
  // removal that fails on an existing file still throws.
  if (fs::is_regular_file(file, error)) fs::remove(file);
}

bool AiIntegrationBackend::IsDesktopRunning() { return desktop_.IsRunning(); }

bool AiIntegrationBackend::QuitDesktop() { return desktop_.Quit(settings_.QuitTimeout); }

bool AiIntegrationBackend::TryStartDesktop(std::string& error) { return desktop_.TryStart(error); }

// The default search is built anew on each call, so a repeated call reads PATH again.
std::optional<std::string> AiIntegrationBackend::FindClaude() { return ClaudeCodeTarget::FindClaude(); }

CodeInspection AiIntegrationBackend::InspectCode(const std::string& claude, const std::string& expectedMcpPath) {
  return ClaudeCodeTarget::Inspect(claude, expectedMcpPath, settings_.Claude);
}

UseCase::ProcessOutcome AiIntegrationBackend::AddToCode(const std::string& claude, const std::string& mcpPath,
                                                        bool removeFirst) {
  return ClaudeCodeTarget::Add(claude, mcpPath, removeFirst, settings_.Claude);
}

UseCase::ProcessOutcome AiIntegrationBackend::RemoveFromCode(const std::string& claude) {
  return ClaudeCodeTarget::Remove(claude, settings_.Claude);
}

}  // namespace Ruvex::Gui::AiIntegration
