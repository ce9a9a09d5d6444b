#pragma once
// Everything the AI-integration view model does to files, processes and the
// other applications, behind one interface so that the view model can be
// tested with a fake. Calls that wait on another program block the calling
// thread; the view model makes them on a worker.

#include <optional>
#include <string>

#include "Ruvex.UseCase/Platform/ProcessOutcome.h"
#include "RuvexGui/Services/AiIntegration/LinkState.h"
#include "RuvexGui/Services/AiIntegration/SelfCheckResult.h"

namespace Ruvex::Gui::AiIntegration {

class IAiIntegrationBackend {
 public:
  virtual ~IAiIntegrationBackend() = default;

  virtual std::string McpFileName() const = 0;
  virtual std::optional<std::string> DefaultMcpPath() = 0;
  virtual bool IsTranslocated() const = 0;
  virtual SelfCheckResult SelfCheck(const std::string& mcpPath) = 0;

  virtual std::string DefaultDesktopConfigPath() = 0;
  virtual bool DesktopConfigFolderExists(const std::string& configPath) = 0;
  // The file's text, or none when there is no file.
  virtual std::optional<std::string> ReadDesktopConfig(const std::string& configPath) = 0;
  virtual std::optional<std::string> BackupDesktopConfig(const std::string& configPath) = 0;
  virtual void WriteDesktopConfig(const std::string& configPath, const std::string& text) = 0;
  virtual void RestoreDesktopConfig(const std::string& backupPath, const std::string& configPath) = 0;
  virtual void DeleteDesktopConfig(const std::string& configPath) = 0;
  virtual bool IsDesktopRunning() = 0;
  virtual bool QuitDesktop() = 0;
  virtual bool TryStartDesktop(std::string& error) = 0;

  virtual std::optional<std::string> FindClaude() = 0;
  virtual CodeInspection InspectCode(const std::string& claude, const std::string& expectedMcpPath) = 0;
  virtual UseCase::ProcessOutcome AddToCode(const std::string& claude, const std::string& mcpPath,
                                            bool removeFirst) = 0;
  virtual UseCase::ProcessOutcome RemoveFromCode(const std::string& claude) = 0;
};

}  // namespace Ruvex::Gui::AiIntegration
