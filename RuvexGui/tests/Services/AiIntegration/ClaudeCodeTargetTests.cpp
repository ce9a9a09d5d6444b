// Claude Code registration through a fake `claude` written by each test on a
// private PATH: the exact argument lists, the neutral working folder, the
// time limits, and the reading of "claude mcp get".

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>

#include "Ruvex.Core/Common/PathIdentity.h"
#include "Ruvex.UseCase/Platform/ProcessRunner.h"
#include "RuvexGui/Services/AiIntegration/ClaudeCodeTarget.h"
#include "RuvexGui/Services/AiIntegration/McpRegistration.h"
#include "RuvexGui/tests/Services/AiIntegration/AiTestSandbox.h"

namespace Ruvex::Gui::AiIntegration {
namespace {

using namespace std::chrono_literals;
using Testing::AiTestSandbox;

// Logs its folder and each argument in brackets, then runs `behaviour`.
std::string FakeClaude(const AiTestSandbox& sandbox, const std::string& behaviour) {
  // The script goes into Bin, the first PATH entry, and a later call in the same test replaces it
  // at the same path.
  const std::string path = sandbox.Bin() + "/claude";
  // Logging comes before the behaviour, so a script that exits early or sleeps still leaves its
  // record. Appending keeps successive runs in one log in the order they ran, and the behaviour's
  // exit code becomes the script's own.
  AiTestSandbox::WriteScript(path, "echo \"cwd=$PWD\" >> '" + (sandbox / "claude.log") +
                                       "'\nfor a in \"$@\"; do echo \"[$a]\" >> '" + (sandbox / "claude.log") +
                                       "'; done\n" + behaviour);
  return path;
}

// A log that was never written reads as an empty string, so a claude that did not run shows up as
// a plain mismatch.
std::string Log(const AiTestSandbox& sandbox) { return AiTestSandbox::ReadText(sandbox / "claude.log").value_or(""); }

TEST(ClaudeCodeTarget, FindsClaudeOnThePathThenInTheUsualFolders) {
  AiTestSandbox sandbox;
  namespace fs = std::filesystem;
  AiTestSandbox::WriteScript(sandbox / "quoted dir/claude", "exit 0");
  AiTestSandbox::WriteScript(sandbox / "second/claude", "exit 0");
  // A folder called claude exists at the searched path, so a bare existence check would take it
  // for the program.
  fs::create_directories(sandbox / "folder-named/claude");
  AiTestSandbox::WriteScript(sandbox / "fallback/claude", "exit 0");
  const std::string empty = sandbox / "empty";
  fs::create_directories(empty);
  const std::vector<std::string> fallbacks{sandbox / "missing/claude", sandbox / "fallback/claude"};

  struct Case {
    std::string Path;
    std::vector<std::string> Candidates;
    std::optional<std::string> Expected;
  };
  // Quotes around a PATH entry are dropped, and empty entries or folders without claude are passed
  // over. The third case rejects the folder named claude, then skips the missing fallback and
  // takes the second one. With no match the result is nullopt.
  const Case cases[] = {
      {"\"" + (sandbox / "quoted dir") + "\":" + (sandbox / "second"), {}, sandbox / "quoted dir/claude"},
      {"::" + empty + ":" + (sandbox / "second"), {}, sandbox / "second/claude"},
      {sandbox / "folder-named", fallbacks, sandbox / "fallback/claude"},
      {empty, {sandbox / "missing/claude"}, std::nullopt},
      {"", {}, std::nullopt},
  };
  for (const auto& c : cases) EXPECT_EQ(ClaudeCodeTarget::FindClaude({c.Path, c.Candidates}), c.Expected) << c.Path;

  // The default search reads this process's PATH, which the sandbox owns.
  const std::string mine = FakeClaude(sandbox, "exit 0");
  // The full path is expected, exactly as FakeClaude returned it, not the bare program name.
  EXPECT_EQ(ClaudeCodeTarget::FindClaude(), mine);
}

TEST(ClaudeCodeTarget, AddPassesThePathAsOneArgumentAfterTheRemoval) {
  AiTestSandbox sandbox;
  // The second argument is the verb: remove fails with exit code 1, while add falls through to the
  // echo. The test thus shows that a failed removal does not stop the add, and that the outcome
  // returned is that of the add.
  const std::string claude = FakeClaude(sandbox, R"(case "$2" in remove) echo 'No MCP server found' >&2; exit 1;; esac
echo added)");
  // Spaces, quotes, a semicolon and a tilde would be split or expanded by a shell; the log must
  // show them inside one pair of brackets.
  const std::string mcp = "/opt/My Tools/ruvex \"x\";rm -rf ~/ruvex-mcp";
  const auto outcome = ClaudeCodeTarget::Add(claude, mcp, true);
  EXPECT_TRUE(outcome.Succeeded());
  EXPECT_EQ(outcome.StdOut, "added\n");
  // TMPDIR is the sandbox's tmp folder, so both runs must report this folder below it as their
  // working folder.
  const std::string neutral = (std::filesystem::path(sandbox.Root()) / "tmp" / "ruvex-ai-link").string();
  // The two cwd lines mark the two runs, removal first. The -- before the path ends option
  // parsing, so a path that began with a dash would still be read as the command.
  EXPECT_EQ(Log(sandbox), "cwd=" + neutral + "\n[mcp]\n[remove]\n[--scope]\n[user]\n[ruvex]\ncwd=" + neutral +
                              "\n[mcp]\n[add]\n[--scope]\n[user]\n[ruvex]\n[--]\n[" + mcp + "]\n");
  // Only the argument with a space gets quotes in the display form; the argument list itself holds
  // the bare path.
  EXPECT_EQ(UseCase::ProcessRunner::FormatCommandLine("claude", ClaudeCodeTarget::AddArguments("/opt/My Tools/x")),
            "claude mcp add --scope user ruvex -- \"/opt/My Tools/x\"");
}

TEST(ClaudeCodeTarget, FailuresComeBackAsOutcomes) {
  AiTestSandbox sandbox;
  // Half a second for each limit keeps the timeout case short against a fake that sleeps for 30
  // seconds.
  const ClaudeCommandTimeouts quick{500ms, 500ms, 500ms};

  FakeClaude(sandbox, "echo 'error: unknown option --scope' >&2; exit 2");
  auto outcome = ClaudeCodeTarget::Remove(sandbox.Bin() + "/claude", quick);
  // Called directly, a failing removal is reported with its own exit code and error text, whereas
  // Add goes on past it.
  EXPECT_EQ(outcome.ExitCode, 2);
  EXPECT_EQ(outcome.StdErr, "error: unknown option --scope\n");

  FakeClaude(sandbox, "sleep 30");
  const auto started = std::chrono::steady_clock::now();
  outcome = ClaudeCodeTarget::Add(sandbox.Bin() + "/claude", "/x/ruvex-mcp", false, quick);
  EXPECT_TRUE(outcome.TimedOut);
  // A run cut off by its limit has no exit code, so callers must look at TimedOut before reading
  // ExitCode.
  EXPECT_FALSE(outcome.ExitCode.has_value());
  // Ten seconds leaves room for a slow machine yet is far below the 30 of the sleep, so passing
  // means the call did not wait for the script to finish.
  EXPECT_LT(std::chrono::steady_clock::now() - started, 10s);

  // Nothing exists at this path; the failure to start arrives in the outcome and not as an
  // exception.
  outcome = ClaudeCodeTarget::Add(sandbox / "no/claude", "/x/ruvex-mcp", false, quick);
  EXPECT_FALSE(outcome.Started);
  EXPECT_TRUE(outcome.StartError.has_value());
}

TEST(ClaudeCodeTarget, ReadsTheRegistrationFromGet) {
  AiTestSandbox sandbox;
  const std::string expected = "/opt/ruvex/bin/ruvex-mcp";
  struct Case {
    std::string Output;
    int Exit;
    CodeInspection Expected;
  };
  // LinkedHere needs exit code 0, user scope and a matching command. Labels match in any case, and
  // quotes, blanks and a CRLF ending are stripped, but the trailing slash stays in the reported
  // command although the comparison ignores it. A user entry without a command counts as
  // LinkedElsewhere with no path; local scope, no scope line or exit code 1 give NotLinked.
  const Case cases[] = {
      {"ruvex:\n  Scope: User config (available in all your projects)\n  Status: ok\n  Type: stdio\n  Command: " +
           expected + "\n  Args: \n",
       0,
       {LinkState::LinkedHere, expected}},
      {"  scope: USER\n  COMMAND:   \"" + expected + "/\"  \r\n", 0, {LinkState::LinkedHere, expected + "/"}},
      {"Scope: user\nCommand: /elsewhere/ruvex-mcp\n", 0, {LinkState::LinkedElsewhere, "/elsewhere/ruvex-mcp"}},
      {"Scope: Local config (private to you in this project)\nCommand: " + expected + "\n",
       0,
       {LinkState::NotLinked, std::nullopt}},
      {"Scope: user\nType: sse\n", 0, {LinkState::LinkedElsewhere, std::nullopt}},
      {"Command: " + expected + "\n", 0, {LinkState::NotLinked, std::nullopt}},
      {"Scope: user\nCommand: " + expected + "\n", 1, {LinkState::NotLinked, std::nullopt}},
  };
  for (const auto& c : cases) {
    // The output travels through a file and cat, so its quotes and carriage returns need no
    // escaping inside the script.
    AiTestSandbox::WriteText(sandbox / "get.out", c.Output);
    const std::string claude =
        FakeClaude(sandbox, "cat '" + (sandbox / "get.out") + "'; exit " + std::to_string(c.Exit));
    EXPECT_EQ(ClaudeCodeTarget::Inspect(claude, expected), c.Expected) << c.Output;
  }
  const std::string slow = FakeClaude(sandbox, "sleep 30");
  // A get that runs out of time reads as NotLinked and does not throw.
  EXPECT_EQ(ClaudeCodeTarget::Inspect(slow, expected, {500ms, 500ms, 500ms}),
            (CodeInspection{LinkState::NotLinked, std::nullopt}));
}

TEST(McpRegistration, ComparesPathsAsTheSameFile) {
  // A command of blanks counts as none, and the blanks are not handed back as a path.
  EXPECT_EQ(McpRegistration::Classify("   ", "/a/ruvex-mcp"), (ConfigInspection{LinkState::NotLinked, std::nullopt}));
  EXPECT_EQ(McpRegistration::Classify(std::nullopt, "/a/ruvex-mcp").State, LinkState::NotLinked);
  // Outer blanks and quotes go first, then b/.. and the final slash, which leaves /a/ruvex-mcp on
  // both sides.
  EXPECT_TRUE(McpRegistration::PathsEqual(" \"/a/b/../ruvex-mcp/\" ", "/a/ruvex-mcp"));
  EXPECT_FALSE(McpRegistration::PathsEqual("/a/b/ruvex-mcp", "/a/ruvex-mcp"));
  {
    // The override is held by a local, and the inner block drops it before the case-insensitive
    // one below is made.
    const auto binding = Core::Common::PathIdentity::OverrideIgnoreCase(false);
    EXPECT_FALSE(McpRegistration::PathsEqual("/A/Ruvex-MCP", "/a/ruvex-mcp"));
  }
  const auto binding = Core::Common::PathIdentity::OverrideIgnoreCase(true);
  // The match ignores case, but the command is reported in the spelling it was registered with.
  EXPECT_EQ(McpRegistration::Classify("/A/Ruvex-MCP", "/a/ruvex-mcp"),
            (ConfigInspection{LinkState::LinkedHere, "/A/Ruvex-MCP"}));
}

}  // namespace
}  // namespace Ruvex::Gui::AiIntegration
