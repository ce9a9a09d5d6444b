#pragma once
// Claude Code's registration of the MCP server, made only through its own
// `claude` command ("mcp add", "mcp remove", "mcp get" for the user scope),
// never by editing its files. Every command runs with an argument list, in a
// neutral folder of its own, bounded in time.

#include <chrono>
#include <optional>
#include <string>
#include <vector>

#include "Ruvex.UseCase/Platform/ProcessOutcome.h"
#include "RuvexGui/Services/AiIntegration/LinkState.h"

namespace Ruvex::Gui::AiIntegration {

struct ClaudeCommandTimeouts {
  std::chrono::milliseconds Add{std::chrono::seconds(30)};
  std::chrono::milliseconds Remove{std::chrono::seconds(30)};
  std::chrono::milliseconds Get{std::chrono::seconds(15)};
};

// Where FindClaude looks: the PATH text, then the fixed candidates in order.
struct ClaudeSearch {
  std::string Path;
  std::vector<std::string> Candidates;
  // PATH of this process, then ~/.local/bin/claude, ~/.claude/local/claude
  // (Claude Code's own per-user installation) and /usr/local/bin/claude.
  static ClaudeSearch FromEnvironment();
};

class ClaudeCodeTarget {
 public:
  static std::optional<std::string> FindClaude(const ClaudeSearch& search = ClaudeSearch::FromEnvironment());
  // "ruvex-ai-link" in the temporary folder, created when missing; none when it cannot be.
  static std::optional<std::string> NeutralWorkingDirectory();

  static std::vector<std::string> AddArguments(const std::string& mcpPath);
  static std::vector<std::string> RemoveArguments();
  static std::vector<std::string> GetArguments();

  // With removeFirst the old registration is removed first, whatever that gives.
  static UseCase::ProcessOutcome Add(const std::string& claude, const std::string& mcpPath, bool removeFirst,
                                     const ClaudeCommandTimeouts& timeouts = {});
  static UseCase::ProcessOutcome Remove(const std::string& claude, const ClaudeCommandTimeouts& timeouts = {});
  // A failed get (not started, timed out, non-zero exit) means not registered.
  static CodeInspection Inspect(const std::string& claude, const std::string& expectedMcpPath,
                                const ClaudeCommandTimeouts& timeouts = {});

  static std::optional<std::string> ParseScopeFromGet(const std::string& output);
  static std::optional<std::string> ParseCommandFromGet(const std::string& output);
};

}  // namespace Ruvex::Gui::AiIntegration
