/*
 * Finds the `claude` command, runs it with fixed argument lists and reads its printed answer.
 * FindClaude supplies the path that Add, Remove and Inspect take. Inspect runs "mcp get", pulls
 * the scope and command out of the output with two regular expressions, and turns them into a link
 * state. No state is kept between calls apart from the compiled patterns.
 */
#include "RuvexGui/Services/AiIntegration/ClaudeCodeTarget.h"

#include <cstdlib>
#include <filesystem>
#include <regex>
#include <system_error>

#include "Ruvex.Core/Text/CaseFolding.h"
#include "Ruvex.Core/Text/WhiteSpace.h"
#include "Ruvex.UseCase/Platform/ProcessRunner.h"
#include "Ruvex.UseCase/Platform/UserFolders.h"
#include "RuvexGui/Services/AiIntegration/McpRegistration.h"

namespace Ruvex::Gui::AiIntegration {

namespace {

namespace fs = std::filesystem;
using UseCase::ProcessRunner;

// Built once, on first use. With multiline, ^ matches at each line start, so the scope line may
// stand anywhere in the output. The group takes one word: "Scope: User config" gives "User".
const std::regex& ScopeLine() {
  static const std::regex pattern(R"(^\s*Scope:\s*(\w+))",
                                  std::regex::ECMAScript | std::regex::icase | std::regex::multiline);
  return pattern;
}

const std::regex& CommandLine() {
  // The lazy group followed by \s*$ leaves trailing blanks out but keeps inner ones, so a path
  // with spaces comes through whole.
  static const std::regex pattern(R"(^\s*Command:\s*(.+?)\s*$)",
                                  std::regex::ECMAScript | std::regex::icase | std::regex::multiline);
  return pattern;
}

// Strips every quote at either end, even when only one end has any; text made only of quotes
// becomes empty. The result points into the argument's memory and must not outlive it.
std::string_view StripQuotes(std::string_view text) {
  if (text.empty() || (text.front() != '"' && text.back() != '"')) return text;
  while (!text.empty() && text.front() == '"') text.remove_prefix(1);
  while (!text.empty() && text.back() == '"') text.remove_suffix(1);
  return text;
}

bool IsFile(const std::string& path) {
  std::error_code error;
  return fs::is_regular_file(path, error);
}

std::optional<std::string> FirstGroup(const std::regex& pattern, const std::string& output) {
  std::smatch match;
  if (!std::regex_search(output, match, pattern)) return std::nullopt;
  // The copy is made within this expression, while the temporary from match.str(1) is still alive.
  return std::string(Core::Text::Trim(match.str(1)));
}

}  // namespace

ClaudeSearch ClaudeSearch::FromEnvironment() {
  const char* path = std::getenv("PATH");
  const std::string home = UseCase::Platform::HomeFolder();
  // An unset PATH becomes empty text, since a std::string can't be built from a null pointer. The
  // fixed candidates are still tried.
  return {path != nullptr ? path : "",
          {(fs::path(home) / ".local" / "bin" / "claude").string(),
           (fs::path(home) / ".claude" / "local" / "claude").string(), "/usr/local/bin/claude"}};
}

std::optional<std::string> ClaudeCodeTarget::FindClaude(const ClaudeSearch& search) {
  std::size_t start = 0;
  // The <= lets the entry after the last colon be handled, and min turns "not found" into the end
  // of the text. For "/a::/b" the entries are "/a", "" and "/b"; the empty one is skipped. An
  // empty Path makes one pass and finds nothing.
  while (start <= search.Path.size()) {
    const std::size_t end = std::min(search.Path.find(':', start), search.Path.size());
    const std::string_view entry = StripQuotes(std::string_view(search.Path).substr(start, end - start));
    start = end + 1;
    if (entry.empty()) continue;
    const std::string candidate = (fs::path(std::string(entry)) / "claude").string();
    if (IsFile(candidate)) return candidate;
  }
  for (const auto& candidate : search.Candidates)
    if (IsFile(candidate)) return candidate;
  return std::nullopt;
}

std::optional<std::string> ClaudeCodeTarget::NeutralWorkingDirectory() {
  std::error_code error;
  const fs::path folder = fs::temp_directory_path(error) / "ruvex-ai-link";
  // Checked before creating anything: on failure the temporary path is empty, and the folder name
  // alone would be relative to the current directory.
  if (error) return std::nullopt;
  fs::create_directories(folder, error);
  if (error) return std::nullopt;
  return folder.string();
}

std::vector<std::string> ClaudeCodeTarget::AddArguments(const std::string& mcpPath) {
  // "--" ends the options, so mcpPath is taken as the command to register even if it begins with a
  // dash.
  return {"mcp", "add", "--scope", "user", std::string(ServerName), "--", mcpPath};
}

std::vector<std::string> ClaudeCodeTarget::RemoveArguments() {
  return {"mcp", "remove", "--scope", "user", std::string(ServerName)};
}

std::vector<std::string> ClaudeCodeTarget::GetArguments() { return {"mcp", "get", std::string(ServerName)}; }

UseCase::ProcessOutcome ClaudeCodeTarget::Remove(const std::string& claude, const ClaudeCommandTimeouts& timeouts) {
  return ProcessRunner::Run(claude, RemoveArguments(), timeouts.Remove, NeutralWorkingDirectory());
}

UseCase::ProcessOutcome ClaudeCodeTarget::Add(const std::string& claude, const std::string& mcpPath, bool removeFirst,
                                              const ClaudeCommandTimeouts& timeouts) {
  // Nothing registered is the usual reason for a failed removal: the add decides.
  if (removeFirst) Remove(claude, timeouts);
  return ProcessRunner::Run(claude, AddArguments(mcpPath), timeouts.Add, NeutralWorkingDirectory());
}

CodeInspection ClaudeCodeTarget::Inspect(const std::string& claude, const std::string& expectedMcpPath,
                                         const ClaudeCommandTimeouts& timeouts) {
  const auto outcome = ProcessRunner::Run(claude, GetArguments(), timeouts.Get, NeutralWorkingDirectory());
  if (!outcome.Succeeded()) return {LinkState::NotLinked, std::nullopt};
  const auto scope = ParseScopeFromGet(outcome.StdOut);
  // Only the user scope counts: a project registration is not ours.
  if (!scope || scope->size() < 4 || !Core::Text::EqualsOrdinalIgnoreCase(scope->substr(0, 4), "user"))
    return {LinkState::NotLinked, std::nullopt};
  const auto command = ParseCommandFromGet(outcome.StdOut);
  // A user registration exists but its command can't be read, so it is reported as linked
  // elsewhere rather than as absent.
  if (!command) return {LinkState::LinkedElsewhere, std::nullopt};
  return {McpRegistration::Classify(command, expectedMcpPath).State, command};
}

std::optional<std::string> ClaudeCodeTarget::ParseScopeFromGet(const std::string& output) {
  return FirstGroup(ScopeLine(), output);
}

std::optional<std::string> ClaudeCodeTarget::ParseCommandFromGet(const std::string& output) {
  const auto group = FirstGroup(CommandLine(), output);
  if (!group) return std::nullopt;
  // Quotes are removed after trimming, so "Command: "/opt/mcp"" gives /opt/mcp. A command of
  // nothing but quotes counts as none.
  const std::string command(StripQuotes(*group));
  if (command.empty()) return std::nullopt;
  return command;
}

}  // namespace Ruvex::Gui::AiIntegration
