/*
 * Keeps one set of time limits and one desktop process object for the life of the back end; the
 * remaining work goes to static helpers that hold no state here. Settings are fixed at
 * construction, and no method changes them afterwards.
 */
#pragma once
// The real back end of the AI-integration window: forwards to the MCP
// locator and self-check, the Claude Desktop file and process, and the
// `claude` command.

#include <chrono>

#include "RuvexGui/Services/AiIntegration/ClaudeCodeTarget.h"
#include "RuvexGui/Services/AiIntegration/ClaudeDesktopProcess.h"
#include "RuvexGui/Services/AiIntegration/IAiIntegrationBackend.h"

namespace Ruvex::Gui::AiIntegration {

// Each limit applies to a single step, not to a whole user action. The defaults convert without
// loss: 10 seconds is stored as 10000 milliseconds.
struct AiBackendSettings {
  std::chrono::milliseconds SelfCheckTimeout{std::chrono::seconds(10)};
  std::chrono::milliseconds QuitTimeout{std::chrono::seconds(10)};
  DesktopProcessProfile Desktop;
  ClaudeCommandTimeouts Claude;
};

class AiIntegrationBackend : public IAiIntegrationBackend {
 public:
  // A configuration file larger than this is refused rather than read.
  static constexpr std::size_t MaxConfigBytes = 16u << 20;

  // Takes the settings by value and moves them in, so later changes to the caller's struct have no
  // effect here.
  explicit AiIntegrationBackend(AiBackendSettings settings = {})
      : settings_(std::move(settings)), desktop_(settings_.Desktop) {}

  std::string McpFileName() const override;
  std::optional<std::string> DefaultMcpPath() override;
  bool IsTranslocated() const override;
  SelfCheckResult SelfCheck(const std::string& mcpPath) override;

  std::string DefaultDesktopConfigPath() override;
  bool DesktopConfigFolderExists(const std::string& configPath) override;
  // Empty when the file is missing; throws std::system_error when it is larger than MaxConfigBytes
  // or can't be read.
  std::optional<std::string> ReadDesktopConfig(const std::string& configPath) override;
  std::optional<std::string> BackupDesktopConfig(const std::string& configPath) override;
  void WriteDesktopConfig(const std::string& configPath, const std::string& text) override;
  void RestoreDesktopConfig(const std::string& backupPath, const std::string& configPath) override;
  void DeleteDesktopConfig(const std::string& configPath) override;
  bool IsDesktopRunning() override;
  bool QuitDesktop() override;
  bool TryStartDesktop(std::string& error) override;

  std::optional<std::string> FindClaude() override;
  CodeInspection InspectCode(const std::string& claude, const std::string& expectedMcpPath) override;
  UseCase::ProcessOutcome AddToCode(const std::string& claude, const std::string& mcpPath, bool removeFirst) override;
  UseCase::ProcessOutcome RemoveFromCode(const std::string& claude) override;

 private:
  // Must stay declared before desktop_: members are initialized in declaration order, and desktop_
  // is built from settings_.Desktop.
  AiBackendSettings settings_;
  ClaudeDesktopProcess desktop_;
};

}  // namespace Ruvex::Gui::AiIntegration
