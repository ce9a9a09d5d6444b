// The locator's two candidates and the self-check against the real server
// and against fake servers that fail in each of the ways it describes.

#include <gtest/gtest.h>
#include <signal.h>

#include <chrono>
#include <set>
#include <string>

#include "RuvexGui/Services/AiIntegration/McpExeLocator.h"
#include "RuvexGui/Services/AiIntegration/McpSelfCheck.h"
#include "RuvexGui/tests/Services/AiIntegration/AiTestSandbox.h"

namespace Ruvex::Gui::AiIntegration {
namespace {

using namespace std::chrono_literals;
using Testing::AiTestSandbox;

// The set is moved into the returned function, which therefore owns its paths and can be called
// after this function returns. The locator is then answered from this list instead of the disk.
McpExeLocator::ExistsTest Existing(std::set<std::string> files) {
  return [files = std::move(files)](const std::string& path) { return files.count(path) > 0; };
}

// The file beside the program wins over the one in the install prefix, and the prefix counts only
// when the first is absent. A translocated base gives no path at all, even when both candidates
// exist.
TEST(McpExeLocator, PrefersTheFileBesideTheProgramThenTheInstallPrefix) {
  struct Case {
    std::string Base;
    std::set<std::string> Files;
    std::optional<std::string> Expected;
  };
  // Slashes at the end of the base are dropped, so "/opt/ruvex/bin///" still gives
  // "/opt/ruvex/bin/ruvex-mcp". The AppTranslocation test is case-sensitive: the lower-case folder
  // is treated like any other.
  const Case cases[] = {
      {"/opt/ruvex/bin", {"/opt/ruvex/bin/ruvex-mcp", "/usr/local/bin/ruvex-mcp"}, "/opt/ruvex/bin/ruvex-mcp"},
      {"/opt/ruvex/bin///", {"/opt/ruvex/bin/ruvex-mcp"}, "/opt/ruvex/bin/ruvex-mcp"},
      {"/opt/ruvex/bin", {"/usr/local/bin/ruvex-mcp"}, "/usr/local/bin/ruvex-mcp"},
      {"/opt/ruvex/bin", {}, std::nullopt},
      {"/x/AppTranslocation/y", {"/x/AppTranslocation/y/ruvex-mcp", "/usr/local/bin/ruvex-mcp"}, std::nullopt},
      {"/x/apptranslocation/y", {"/x/apptranslocation/y/ruvex-mcp"}, "/x/apptranslocation/y/ruvex-mcp"},
  };
  // The prefix is passed with a ".." in it, yet the expected path is "/usr/local/bin/ruvex-mcp".
  // Resolve has to normalise the prefix before it asks whether the file exists.
  for (const auto& c : cases)
    EXPECT_EQ(McpExeLocator::Resolve(c.Base, Existing(c.Files), "/usr/local/bin/../bin"), c.Expected) << c.Base;
  // Backslashes separate folders here too, so the test for translocation must not depend on the
  // platform's own separator.
  EXPECT_TRUE(McpExeLocator::IsTranslocated("C:\\x\\AppTranslocation\\y"));
  EXPECT_EQ(McpExeLocator::FileName(), "ruvex-mcp");
}

// Acceptance depends on the id and on serverInfo being an object. Name and version are optional
// extras: a missing one, or one that is not a string, comes back empty without making the line
// unacceptable.
TEST(McpSelfCheck, AcceptsOnlyTheAnswerToItsRequest) {
  struct Case {
    std::string Line;
    bool Accepted;
    std::optional<std::string> Name, Version;
  };
  // The id must be the number 1. The text "1" is refused, and so is 1.5, which a conversion to an
  // integer would turn into 1. An array as serverInfo, a comma too many and plain log text are
  // refused without an exception.
  const Case cases[] = {
      {R"(  {"jsonrpc":"2.0","id":1,"result":{"serverInfo":{"name":"ruvex-mcp","version":"1.2+g3"}}}  )", true,
       "ruvex-mcp", "1.2+g3"},
      {R"({"id":1,"result":{"serverInfo":{"name":"x"}}})", true, "x", std::nullopt},
      {R"({"id":1,"result":{"serverInfo":{"name":7,"version":null}}})", true, std::nullopt, std::nullopt},
      {R"({"id":2,"result":{"serverInfo":{"name":"ruvex-mcp"}}})", false, std::nullopt, std::nullopt},
      {R"({"id":"1","result":{"serverInfo":{"name":"ruvex-mcp"}}})", false, std::nullopt, std::nullopt},
      {R"({"id":1.5,"result":{"serverInfo":{"name":"ruvex-mcp"}}})", false, std::nullopt, std::nullopt},
      {R"({"id":1,"result":{"serverInfo":[]}})", false, std::nullopt, std::nullopt},
      {R"({"id":1,"result":{}})", false, std::nullopt, std::nullopt},
      {R"({"id":1,"result":{"serverInfo":{}},})", false, std::nullopt, std::nullopt},
      {R"({"jsonrpc":"2.0","method":"notifications/message"})", false, std::nullopt, std::nullopt},
      {"starting server...", false, std::nullopt, std::nullopt},
      {"[1]", false, std::nullopt, std::nullopt},
  };
  for (const auto& c : cases) {
    // Both start with a value so that the test notices a parser that leaves them untouched. A
    // refused line has to clear them, or a caller could read the name from an earlier line.
    std::optional<std::string> name = "stale", version = "stale";
    EXPECT_EQ(McpSelfCheck::TryParseInitializeResult(c.Line, name, version), c.Accepted) << c.Line;
    EXPECT_EQ(name, c.Name) << c.Line;
    EXPECT_EQ(version, c.Version) << c.Line;
  }
}

TEST(McpSelfCheck, TailKeepsTheLast600Characters) {
  EXPECT_EQ(McpSelfCheck::Tail("   \n\t "), "");
  // Text that is not blank is trimmed and brings its own line break, so it can be appended
  // directly to a message. Blank text gives nothing, which avoids an empty line at the end of the
  // message.
  EXPECT_EQ(McpSelfCheck::Tail("  boom \n"), "\nboom");
  // Of these 1000 characters the last 600 are exactly the b's, so a single "a" in the result would
  // show that the cut is in the wrong place.
  const std::string long_ = std::string(400, 'a') + std::string(600, 'b');
  EXPECT_EQ(McpSelfCheck::Tail(long_), "\n" + std::string(600, 'b'));
  // Characters, not bytes: "é" is two bytes but one character.
  std::string accented;
  for (int i = 0; i < 700; ++i) accented += "\xC3\xA9";
  // 700 characters take 1400 bytes. The 600 kept take 1200, and the line break makes 1201. A cut
  // by bytes would give 601 and could split a character.
  EXPECT_EQ(McpSelfCheck::Tail(accented).size(), 1 + 600 * 2);
}

// On success the detail stays empty and the version is filled in. The version is asserted first
// because the next line dereferences it.
TEST(McpSelfCheck, TheRealServerPasses) {
  AiTestSandbox sandbox;
  const auto result = McpSelfCheck::Run(RUVEX_MCP_EXE, 10s);
  EXPECT_TRUE(result.Ok) << result.Detail;
  EXPECT_EQ(result.Detail, "");
  ASSERT_TRUE(result.Version.has_value());
  EXPECT_FALSE(result.Version->empty());
}

struct FakeServer {
  std::string Name;
  std::string Script;
  std::string Expected;  // the detail, or its start when it ends with "*"
  bool Ok = false;
};

TEST(McpSelfCheck, DescribesEveryFailureOfAFakeServer) {
  AiTestSandbox sandbox;
  // The script reads the request and then prints a banner, a notification and an answer with id 2
  // before the real one, so the check has to skip three lines. The sleep keeps the server running
  // after its answer, so a check that waited for its exit would take too long.
  const std::string answer =
      R"(read line; echo 'starting'; echo '{"jsonrpc":"2.0","method":"notifications/x"}'; )"
      R"(echo '{"jsonrpc":"2.0","id":2,"result":{"serverInfo":{"name":"ruvex-mcp"}}}'; )"
      R"(echo '{"jsonrpc":"2.0","id":1,"result":{"serverInfo":{"name":"%s","version":"9.1"}}}'; sleep 30)";
  const auto answering = [&](const std::string& name) {
    std::string s = answer;
    s.replace(s.find("%s"), 2, name);
    return s;
  };
  // What a server writes to its error stream follows the reason on a new line. The "silent" script
  // uses exec, so the shell itself becomes the sleep and no second process is left. An answer with
  // the id "1" is skipped like noise, and the closed output then decides the result.
  const FakeServer fakes[] = {
      {"banner-then-answer", answering("ruvex-mcp"), "", true},
      {"other-server", answering("other-mcp"), "unexpected server: other-mcp"},
      {"closes-output", "read line; echo 'fatal: no workbook folder' >&2; exit 3",
       "no response (stdout closed)\nfatal: no workbook folder"},
      {"silent", "exec sleep 30", "timeout"},
      {"wrong-id-only",
       R"(read line; echo '{"id":"1","result":{"serverInfo":{"name":"ruvex-mcp"}}}'; echo bye >&2; exit 0)",
       "no response (stdout closed)\nbye"},
  };
  for (const auto& fake : fakes) {
    const std::string path = sandbox / fake.Name;
    AiTestSandbox::WriteScript(path, fake.Script);
    const auto started = std::chrono::steady_clock::now();
    const auto result = McpSelfCheck::Run(path, 2s);
    EXPECT_EQ(result.Ok, fake.Ok) << fake.Name;
    EXPECT_EQ(result.Detail, fake.Expected) << fake.Name;
    // A server with the wrong name is refused, but the version it gave is still returned.
    if (fake.Ok || fake.Name == "other-server") {
      EXPECT_EQ(result.Version, "9.1") << fake.Name;
    }
    // Bounded by the time-out plus the grace for the error stream, never the fakes' 30 s sleep.
    EXPECT_LT(std::chrono::steady_clock::now() - started, 20s) << fake.Name;
  }
}

// The two failures are told apart: a path that does not exist is named in full, while a file that
// exists but lacks the execute permission fails at the start with the system's own reason.
TEST(McpSelfCheck, AMissingOrUnstartableFileIsNamed) {
  AiTestSandbox sandbox;
  const std::string missing = sandbox / "nowhere/ruvex-mcp";
  EXPECT_EQ(McpSelfCheck::Run(missing, 2s), (SelfCheckResult{false, std::nullopt, "file not found: " + missing}));
  const std::string plain = sandbox / "not-executable";
  AiTestSandbox::WriteText(plain, "data");
  const auto result = McpSelfCheck::Run(plain, 2s);
  EXPECT_FALSE(result.Ok);
  EXPECT_EQ(result.Detail.rfind("start failed: ", 0), 0u) << result.Detail;
  EXPECT_NE(result.Detail.find("Permission denied"), std::string::npos) << result.Detail;
}

TEST(McpSelfCheck, KillsTheServerAndWhatItStarted) {
  AiTestSandbox sandbox;
  const std::string pidFile = sandbox / "pids";
  const std::string path = sandbox / "spawner";
  // The shell writes its own process id ($$) and that of the background sleep ($!) before it
  // waits, so both can be read after the time-out. The wait keeps the server silent and running
  // until the check gives up.
  AiTestSandbox::WriteScript(path, "sleep 30 & echo $$ $! > " + pidFile + "; wait");
  EXPECT_EQ(McpSelfCheck::Run(path, 1s).Detail, "timeout");
  const auto pids = AiTestSandbox::ReadText(pidFile);
  ASSERT_TRUE(pids.has_value());
  int server = 0, child = 0;
  ASSERT_EQ(std::sscanf(pids->c_str(), "%d %d", &server, &child), 2);
  // The server's child was never waited for by the check, so only the kill of
  // the group can have ended it. A killed process not yet reaped counts as gone.
  const auto alive = [](int pid) {
    // The process name stands in parentheses and may itself contain one, so the last ")" is the
    // one to look for. In "123 (sleep) Z 1" it is at index 10 and the state letter at 12. No stat
    // file means that the process is gone; text without a ")" counts as alive, so that it cannot
    // pass the test by accident.
    const auto stat = AiTestSandbox::ReadText("/proc/" + std::to_string(pid) + "/stat");
    if (!stat) return false;
    const auto close = stat->rfind(')');
    return close == std::string::npos || stat->substr(close + 2, 1) != "Z";
  };
  // A killed process does not vanish at once, so the child gets up to 50 times 20 ms, one second,
  // to end.
  for (int i = 0; i < 50 && alive(child); ++i) std::this_thread::sleep_for(20ms);
  EXPECT_FALSE(alive(server));
  EXPECT_FALSE(alive(child));
}

}  // namespace
}  // namespace Ruvex::Gui::AiIntegration
