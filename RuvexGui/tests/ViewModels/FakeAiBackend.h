/*
 * A test sets the public fields, hands the object to code expecting an IAiIntegrationBackend, and
 * afterwards compares Calls and Files with what it expects. Operations that act or inspect append
 * to Calls in the order they run, while plain queries such as ReadDesktopConfig and
 * IsDesktopRunning leave no entry. Write, backup, restore and delete work on the same map, so a
 * sequence of them leaves the state it would leave on a disk. Quitting and starting share the
 * Running flag in the same way.
 */
#pragma once
// A back end for the AI-integration view model held entirely in memory: the
// configuration files are a map, Claude Desktop and Claude Code are flags
// and canned outcomes, and every call is recorded by name.

#include <functional>
#include <map>
#include <optional>
#include <string>
#include <system_error>
#include <vector>

#include "RuvexGui/Services/AiIntegration/IAiIntegrationBackend.h"

namespace Ruvex::Gui::Testing {

// The process counts as started whatever the code, so a non-zero code plays a command that ran and
// failed, not one that could not be launched.
inline UseCase::ProcessOutcome Ended(int code, std::string out = "", std::string err = "") {
  UseCase::ProcessOutcome outcome;
  outcome.Started = true;
  outcome.ExitCode = code;
  outcome.StdOut = std::move(out);
  outcome.StdErr = std::move(err);
  return outcome;
}

class FakeAiBackend : public AiIntegration::IAiIntegrationBackend {
 public:
  std::optional<std::string> DefaultMcp = "/opt/ruvex/bin/ruvex-mcp";
  bool Translocated = false;
  AiIntegration::SelfCheckResult Check{true, "1.4.0+g1234", ""};
  std::string ConfigPath = "/home/me/.config/Claude/claude_desktop_config.json";
  bool ConfigFolderExists = true;
  std::map<std::string, std::string> Files;
  // Applied to every text written, to make the verification fail.
  std::function<std::string(const std::string&)> WriteFilter;
  bool ReadFails = false;
  bool Running = false;
  bool QuitWorks = true;
  bool StartWorks = true;
  std::string StartError = "claude-desktop: No such file or directory";
  std::optional<std::string> Claude = "/home/me/.local/bin/claude";
  AiIntegration::CodeInspection Code{};
  UseCase::ProcessOutcome AddOutcome = Ended(0, "Added stdio MCP server ruvex\n");
  UseCase::ProcessOutcome RemoveOutcome = Ended(0);
  std::vector<std::string> Calls;

  std::string McpFileName() const override { return "ruvex-mcp"; }
  std::optional<std::string> DefaultMcpPath() override { return DefaultMcp; }
  bool IsTranslocated() const override { return Translocated; }
  AiIntegration::SelfCheckResult SelfCheck(const std::string& path) override {
    Calls.push_back("SelfCheck " + path);
    return Check;
  }
  std::string DefaultDesktopConfigPath() override { return ConfigPath; }
  bool DesktopConfigFolderExists(const std::string&) override { return ConfigFolderExists; }
  std::optional<std::string> ReadDesktopConfig(const std::string& path) override {
    // Thrown before the lookup, so an unreadable file stays distinct from a missing one, which
    // gives std::nullopt.
    if (ReadFails) throw std::system_error(EACCES, std::generic_category(), path);
    const auto found = Files.find(path);
    if (found == Files.end()) return std::nullopt;
    return found->second;
  }
  std::optional<std::string> BackupDesktopConfig(const std::string& path) override {
    Calls.push_back("Backup");
    // Without a file there is nothing to back up, but the attempt is already in Calls.
    if (!Files.count(path)) return std::nullopt;
    // The fixed suffix lets a test name the backup in advance; a second backup of the same path
    // replaces the first.
    const std::string backup = path + ".bak-20261217-223000";
    Files[backup] = Files[path];
    return backup;
  }
  void WriteDesktopConfig(const std::string& path, const std::string& text) override {
    Calls.push_back("Write");
    // With a filter set, reading the file back gives a text other than the one written.
    Files[path] = WriteFilter ? WriteFilter(text) : text;
  }
  void RestoreDesktopConfig(const std::string& backup, const std::string& path) override {
    Calls.push_back("Restore");
    // at() throws std::out_of_range when no such backup exists, so a restore without a backup
    // cannot pass silently.
    Files[path] = Files.at(backup);
  }
  void DeleteDesktopConfig(const std::string& path) override {
    Calls.push_back("Delete");
    Files.erase(path);
  }
  bool IsDesktopRunning() override { return Running; }
  bool QuitDesktop() override {
    Calls.push_back("Quit");
    // A failed quit leaves Running as it was.
    if (QuitWorks) Running = false;
    return QuitWorks;
  }
  bool TryStartDesktop(std::string& error) override {
    Calls.push_back("Start");
    // The error is emptied on success, so nothing from an earlier attempt remains in it.
    error = StartWorks ? "" : StartError;
    if (StartWorks) Running = true;
    return StartWorks;
  }
  std::optional<std::string> FindClaude() override { return Claude; }
  AiIntegration::CodeInspection InspectCode(const std::string& claude, const std::string&) override {
    Calls.push_back("InspectCode " + claude);
    return Code;
  }
  UseCase::ProcessOutcome AddToCode(const std::string& claude, const std::string& mcp, bool removeFirst) override {
    // The flag appears as a trailing word only when set, so one string comparison covers all three
    // arguments.
    Calls.push_back("AddToCode " + claude + " " + mcp + (removeFirst ? " removeFirst" : ""));
    return AddOutcome;
  }
  UseCase::ProcessOutcome RemoveFromCode(const std::string& claude) override {
    Calls.push_back("RemoveFromCode " + claude);
    return RemoveOutcome;
  }
};

}  // namespace Ruvex::Gui::Testing
