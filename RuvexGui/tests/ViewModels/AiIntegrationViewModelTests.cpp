// The AI-integration view model over a fake back end: the three states on
// the home screen, the typed MCP path, and each procedure's steps, titles,
// error excerpt and details log at every failure point; then one run of
// each procedure over the real back end in a sandbox (the real ruvex-mcp, a
// fake `claude` and a fake Claude Desktop).

#include <gtest/gtest.h>

#include <filesystem>

#include "Ruvex.Localization/Loc.h"
#include "RuvexGui/Services/AiIntegration/AiIntegrationBackend.h"
#include "RuvexGui/ViewModels/AiIntegrationViewModel.h"
#include "RuvexGui/tests/Services/AiIntegration/AiTestSandbox.h"
#include "RuvexGui/tests/Support/GuiTestSupport.h"
#include "RuvexGui/tests/ViewModels/FakeAiBackend.h"

namespace Ruvex::Gui {
namespace {

using AiIntegration::LinkState;
using Testing::FakeAiBackend;

// Must equal the path that FakeAiBackend offers by default, because tests compare McpPath() with
// it without having set one. The same goes for Config and DesktopConfigPath().
const std::string Mcp = "/opt/ruvex/bin/ruvex-mcp";
const std::string Config = "/home/me/.config/Claude/claude_desktop_config.json";

// The language is declared first and so destroyed last: the view model lives entirely within the
// English texts that the tests compare.
struct Fixture {
  Testing::ScopedLanguage english{"en"};
  std::shared_ptr<FakeAiBackend> backend = std::make_shared<FakeAiBackend>();
  std::unique_ptr<AiIntegrationViewModel> vm;

  // The first refresh is part of opening the window, so its calls are cleared and a test sees only
  // what its own actions caused. The fake finishes within the call, so results can be read right
  // after RefreshAsync without an event loop.
  AiIntegrationViewModel& Open() {
    vm = std::make_unique<AiIntegrationViewModel>(backend);
    vm->RefreshAsync();
    backend->Calls.clear();
    return *vm;
  }
};

// Turns the steps into tuples that compare with == in one go. A missing detail becomes "", so it
// cannot be told apart from an empty one here.
std::vector<std::tuple<std::string, std::string, StepStatus>> StepsOf(const AiIntegrationViewModel& vm) {
  std::vector<std::tuple<std::string, std::string, StepStatus>> steps;
  for (const auto& s : vm.Steps()) steps.emplace_back(s.Title, s.Detail.value_or(""), s.Status);
  return steps;
}

TEST(AiIntegrationViewModel, HomeShowsTheThreeStates) {
  Fixture f;
  // The registered command equals the program's own path, which makes this "this Ruvex" and not
  // "another folder".
  f.backend->Files[Config] = R"({"mcpServers":{"ruvex":{"command":"/opt/ruvex/bin/ruvex-mcp"}}})";
  // Linked elsewhere but with no command known, hence "target unknown" in the status and on the
  // link page.
  f.backend->Code = {LinkState::LinkedElsewhere, std::nullopt};
  auto& vm = f.Open();
  EXPECT_EQ(vm.WindowTitle(), "Ruvex  -  AI integration");
  EXPECT_EQ(vm.McpPathLabel(), "This Ruvex's AI integration program (ruvex-mcp)");
  EXPECT_EQ(vm.McpPath(), Mcp);
  EXPECT_TRUE(vm.HasMcp());
  EXPECT_EQ(vm.DesktopStatus(), "Found / Connected (this Ruvex)");
  EXPECT_EQ(vm.DesktopLinkButton(), "Reconnect \xE2\x80\xBA");
  EXPECT_TRUE(vm.DesktopCanLink());
  EXPECT_TRUE(vm.DesktopCanUnlink());
  EXPECT_EQ(vm.CodeStatus(), "Found / Connected (target unknown)");
  EXPECT_TRUE(vm.CodeCanUnlink());
  EXPECT_FALSE(vm.IsBusy());
  vm.OpenCodeLinkCommand().Execute();
  EXPECT_EQ(vm.CurrentCommand(), "Connected (target unknown)");
  // The line shown carries the full path of the claude that was found, so it can be run as it
  // stands.
  EXPECT_EQ(vm.CodeCommandLine(), "/home/me/.local/bin/claude mcp add --scope user ruvex -- " + Mcp);
  EXPECT_EQ(vm.WindowTitle(), "Ruvex  -  AI integration \xC2\xB7 Claude Code");

  // Elsewhere, unreadable, no folder, no claude.
  f.backend->Files[Config] = R"({"mcpServers":{"ruvex":{"command":"/old/ruvex-mcp"}}})";
  // Going back home reads the states again, which is how the changed config file comes to be
  // noticed.
  vm.BackToHomeCommand().Execute();
  EXPECT_EQ(vm.DesktopStatus(), "Found / Connected (another folder)");
  vm.OpenDesktopLinkCommand().Execute();
  // A registration for a different path can be replaced, but the page warns first and shows the
  // old and the new command side by side.
  EXPECT_TRUE(vm.ShowElsewhereWarning());
  EXPECT_EQ(vm.CurrentCommand(), "/old/ruvex-mcp");
  EXPECT_EQ(vm.NewCommand(), Mcp);

  // Cut-off JSON: Desktop still counts as found, but neither connecting nor disconnecting is
  // offered, because the file could not be edited without losing its contents.
  f.backend->Files[Config] = "{ \"mcpServers\": ";
  f.backend->Claude.reset();
  f.backend->Calls.clear();
  vm.BackToHomeCommand().Execute();
  EXPECT_EQ(vm.DesktopStatus(), "Found / Cannot read the config file");
  EXPECT_FALSE(vm.DesktopCanLink());
  EXPECT_FALSE(vm.DesktopCanUnlink());
  EXPECT_EQ(vm.CodeStatus(), "Not found");
  // With no claude to ask, the refresh makes no call that the fake records.
  EXPECT_TRUE(f.backend->Calls.empty());

  // The broken file is still set, yet the status is "Not found": a missing folder outranks an
  // unreadable file.
  f.backend->ConfigFolderExists = false;
  vm.BackToHomeCommand().Execute();
  EXPECT_EQ(vm.DesktopStatus(), "Not found");
  EXPECT_FALSE(vm.DesktopCanLink());
}

// Both connections register the program's path, so without a program neither can be offered, even
// though Claude Desktop and claude are there.
TEST(AiIntegrationViewModel, AMissingServerDisablesBothConnections) {
  Fixture f;
  f.backend->DefaultMcp.reset();
  auto& vm = f.Open();
  EXPECT_TRUE(vm.McpMissing());
  EXPECT_EQ(vm.McpPath(), "");
  EXPECT_NE(vm.McpHint().find("(ruvex-mcp)"), std::string::npos) << vm.McpHint();
  EXPECT_FALSE(vm.DesktopCanLink());
  EXPECT_FALSE(vm.CodeCanLink());
  EXPECT_EQ(f.backend->Calls, std::vector<std::string>{});
  f.backend->Translocated = true;
  vm.RefreshAsync();
  // Here the wording is left open; the hint must only be present and name the program.
  EXPECT_NE(vm.McpHint(), "");
  EXPECT_NE(vm.McpHint().find("ruvex-mcp"), std::string::npos);
}

TEST(AiIntegrationViewModel, ATypedPathIsCommittedOnce) {
  Fixture f;
  auto& vm = f.Open();
  // Outer blanks and quotes are dropped and a relative path is resolved against the current
  // folder, so this becomes the current folder plus nowhere/ruvex-mcp.
  vm.SetMcpPath("  \"nowhere/ruvex-mcp\" ");
  vm.CommitMcpPathAsync();
  const std::string full = (std::filesystem::current_path() / "nowhere/ruvex-mcp").string();
  EXPECT_EQ(vm.McpPath(), full);
  // The path is kept although no such file exists. The two statuses then stop at "Found", with no
  // connection state after it.
  EXPECT_TRUE(vm.McpMissing());
  EXPECT_EQ(vm.DesktopStatus(), "Found");
  EXPECT_EQ(vm.CodeStatus(), "Found");

  int refreshes = 0;
  // A refresh switches IsBusy on and off again, so each one adds 2 to the count.
  vm.SubscribeChanged([&](std::string_view name) { refreshes += name == "IsBusy"; });
  vm.SetMcpPath(" \"" + full + "\"  ");
  vm.CommitMcpPathAsync();
  EXPECT_EQ(vm.McpPath(), full);
  // The text differs in blanks and quotes but cleans up to the path already in use, so nothing is
  // refreshed.
  EXPECT_EQ(refreshes, 0);

  // A blank entry means the default program again. That is a real change and costs one refresh,
  // hence 2 notifications.
  vm.SetMcpPath("  ");
  vm.CommitMcpPathAsync();
  EXPECT_EQ(vm.McpPath(), Mcp);
  EXPECT_FALSE(vm.McpMissing());
  EXPECT_EQ(refreshes, 2);
}

TEST(AiIntegrationViewModel, PickersChangeOnlyWhatWasChosen) {
  Fixture f;
  auto& vm = f.Open();
  std::vector<std::string> asked;
  // Empty stands for a cancelled dialog, so the first command below must leave the path alone.
  std::optional<std::string> answer;
  vm.PickFileAsync = [&](const std::string& title, const std::optional<std::string>& current) {
    asked.push_back(title + "|" + current.value_or("-"));
    return answer;
  };
  vm.ChangeDesktopConfigPathCommand().Execute();
  EXPECT_EQ(vm.DesktopConfigPath(), Config);
  answer = "/tmp/other.json";
  vm.ChangeDesktopConfigPathCommand().Execute();
  EXPECT_EQ(vm.DesktopConfigPath(), "/tmp/other.json");
  // The dialog is handed the current path, so it can open where the file is now.
  EXPECT_EQ(asked.at(0), "Select the Claude Desktop config file|" + Config);
  answer = "/usr/bin/claude";
  vm.ChangeClaudePathCommand().Execute();
  EXPECT_EQ(vm.ClaudePath(), "/usr/bin/claude");
  // The command lines are built from the chosen path and follow it at once.
  EXPECT_EQ(vm.CodeRemoveCommandLine(), "/usr/bin/claude mcp remove --scope user ruvex");
}

TEST(AiIntegrationViewModel, ConnectingDesktopWhileItIsNotRunning) {
  Fixture f;
  auto& vm = f.Open();
  vm.OpenDesktopLinkCommand().Execute();
  vm.RunDesktopLinkCommand().Execute();
  using S = StepStatus;
  // Four steps, not five: Claude Desktop was not running, so there is nothing to start again.
  // Steps with nothing to do stay in the list as skipped, each with its reason.
  const std::vector<std::tuple<std::string, std::string, StepStatus>> expected{
      {"Check that the Ruvex AI integration program starts", "ruvex-mcp / v1.4.0", S::Ok},
      {"Quit Claude Desktop", "Skipped (it was not running)", S::Skipped},
      {"Back up the previous Claude Desktop config file", "No config file to back up", S::Skipped},
      {"Register in the Claude Desktop config file", "Newly registered", S::Ok}};
  EXPECT_EQ(StepsOf(vm), expected);
  EXPECT_TRUE(vm.Steps()[0].HasMonoDetail());
  EXPECT_EQ(vm.ResultTitle(), "Connected to Claude Desktop");
  EXPECT_TRUE(vm.ShowUsage());
  EXPECT_FALSE(vm.ResultIsFailure());
  EXPECT_EQ(vm.WindowTitle(), "Ruvex  -  AI integration \xC2\xB7 Claude Desktop");
  // There was no file before, so this is the whole of it: two-space indentation and no line break
  // at the end.
  EXPECT_EQ(f.backend->Files.at(Config),
            "{\n  \"mcpServers\": {\n    \"ruvex\": {\n      \"command\": \"" + Mcp + "\"\n    }\n  }\n}");
  // The log holds the raw output of the programs first, then a line for each step with its status,
  // title and detail.
  EXPECT_EQ(vm.DetailsLog(), "[self-check] " + Mcp +
                                 "\n\n[Ok] Check that the Ruvex AI integration program starts \xE2\x80\x94 ruvex-mcp / "
                                 "v1.4.0\n[Skipped] Quit Claude Desktop \xE2\x80\x94 Skipped (it was not running)\n"
                                 "[Skipped] Back up the previous Claude Desktop config file \xE2\x80\x94 No config "
                                 "file to back up\n[Ok] Register in the Claude Desktop config file \xE2\x80\x94 Newly "
                                 "registered\n");
  std::string copied;
  // The view model only hands the text over; the clipboard itself is the callback's business.
  vm.CopyToClipboardAsync = [&](const std::string& text) { copied = text; };
  vm.CopyDetailsCommand().Execute();
  EXPECT_EQ(copied, vm.DetailsLog());
}

TEST(AiIntegrationViewModel, ARunningDesktopIsQuitOnlyWithConsentAndStartedAgain) {
  Fixture f;
  f.backend->Running = true;
  f.backend->Files[Config] = R"({"mcpServers":{"ruvex":{"command":"/old/ruvex-mcp"}}})";
  auto& vm = f.Open();
  vm.OpenDesktopLinkCommand().Execute();
  vm.RunDesktopLinkCommand().Execute();  // no confirmation callback: declined
  EXPECT_TRUE(vm.IsDesktopLink());
  // Declining leaves no trace: the page stays, no step is listed and the process runs on.
  EXPECT_TRUE(vm.Steps().empty());
  EXPECT_TRUE(f.backend->Running);

  vm.ConfirmDesktopQuitAsync = [] { return false; };
  vm.RunDesktopLinkCommand().Execute();
  EXPECT_TRUE(vm.IsDesktopLink());
  // The self-check comes before the question, so two refused attempts leave two checks and no
  // Quit. Nobody is asked to quit Claude Desktop for a program that does not start.
  EXPECT_EQ(f.backend->Calls, (std::vector<std::string>{"SelfCheck " + Mcp, "SelfCheck " + Mcp}));

  bool busyWhileAsked = false;
  vm.ConfirmDesktopQuitAsync = [&] {
    // The question is asked in the middle of the run, so the view model must already be busy and
    // keep other commands out.
    busyWhileAsked = vm.IsBusy();
    return true;
  };
  // By the time the start fails, the registration is written. So the last step is marked failed
  // with advice, while the result as a whole remains a success.
  f.backend->StartWorks = false;
  vm.RunDesktopLinkCommand().Execute();
  EXPECT_TRUE(busyWhileAsked);
  using S = StepStatus;
  const std::vector<std::tuple<std::string, std::string, StepStatus>> expected{
      {"Check that the Ruvex AI integration program starts", "ruvex-mcp / v1.4.0", S::Ok},
      {"Quit Claude Desktop", "", S::Ok},
      {"Back up the previous Claude Desktop config file", "claude_desktop_config.json.bak-20261217-223000", S::Ok},
      {"Register in the Claude Desktop config file", "Replaced the registration of another folder", S::Ok},
      {"Start Claude Desktop",
       "Could not start it. Please start Claude Desktop yourself (claude-desktop: No such file or directory)",
       S::Failed}};
  EXPECT_EQ(StepsOf(vm), expected);
  EXPECT_EQ(vm.ResultTitle(), "Connected to Claude Desktop");
}

// Each block has a fixture of its own, so a failure set up in one cannot reach the next.
TEST(AiIntegrationViewModel, EveryDesktopFailurePointLeavesTheFileAsItWas) {
  using S = StepStatus;
  {
    // The quit fails: nothing is backed up, written or started.
    Fixture f;
    f.backend->Running = true;
    f.backend->QuitWorks = false;
    auto& vm = f.Open();
    vm.ConfirmDesktopQuitAsync = [] { return true; };
    // Disconnecting needs no working program, so there is no self-check and Quit is the first
    // call.
    vm.RunDesktopUnlinkCommand().Execute();
    EXPECT_EQ(
        StepsOf(vm),
        (std::vector<std::tuple<std::string, std::string, StepStatus>>{
            {"Quit Claude Desktop", "Could not quit Claude Desktop. The config file was not changed.", S::Failed}}));
    EXPECT_EQ(vm.ResultTitle(), "Could not disconnect from Claude Desktop");
    EXPECT_EQ(f.backend->Calls, std::vector<std::string>{"Quit"});
  }
  {
    // The root stopped being an object: backed up, not written, started again.
    Fixture f;
    f.backend->Running = true;
    auto& vm = f.Open();
    // Replaced after Open, so the home screen has not seen it and the procedure itself has to find
    // the fault while registering.
    f.backend->Files[Config] = "[1, 2]";
    vm.ConfirmDesktopQuitAsync = [] { return true; };
    vm.RunDesktopLinkCommand().Execute();
    // Step 3 is the registration and step 4 the start: Claude Desktop was quit for this run and is
    // started again even though the run failed.
    EXPECT_EQ(std::get<1>(StepsOf(vm).at(3)), "The root of the config file is not a JSON object.");
    EXPECT_EQ(std::get<2>(StepsOf(vm).at(4)), S::Ok);
    EXPECT_EQ(f.backend->Calls, (std::vector<std::string>{"SelfCheck " + Mcp, "Quit", "Backup", "Start"}));
    EXPECT_EQ(f.backend->Files.at(Config), "[1, 2]");
    EXPECT_TRUE(vm.ResultIsFailure());
    EXPECT_EQ(vm.ResultNote(), Localization::Loc::Get("AiLink.Failed.Note"));
  }
  {
    // The verification fails with a backup: the backup is copied back.
    Fixture f;
    f.backend->Files[Config] = "{\"theme\": 1e3}";
    // Whatever is written, the fake stores "{}". Reading the file back therefore finds no
    // registration, and the verification fails.
    f.backend->WriteFilter = [](const std::string&) { return std::string("{}"); };
    auto& vm = f.Open();
    vm.RunDesktopLinkCommand().Execute();
    EXPECT_EQ(StepsOf(vm).back(), std::make_tuple(std::string("Register in the Claude Desktop config file"),
                                                  Localization::Loc::Get("AiLink.Err.VerifyFailed"), S::Failed));
    // The old text must return exactly. A copy that went through a JSON parser might write 1e3 as
    // 1000.
    EXPECT_EQ(f.backend->Files.at(Config), "{\"theme\": 1e3}");
    EXPECT_EQ(vm.ResultTitle(), "Could not connect to Claude Desktop");
  }
  {
    // The same without a file before: the written file is removed.
    Fixture f;
    // The same faulty write, but with no earlier file there is no backup to copy back, so removing
    // the new file restores the starting state. The message differs accordingly.
    f.backend->WriteFilter = [](const std::string&) { return std::string("{}"); };
    auto& vm = f.Open();
    vm.RunDesktopLinkCommand().Execute();
    EXPECT_EQ(std::get<1>(StepsOf(vm).back()), Localization::Loc::Get("AiLink.Err.VerifyFailed.Removed"));
    EXPECT_FALSE(f.backend->Files.count(Config));
  }
  {
    // A file that cannot be read during the write: the step shows the reason.
    Fixture f;
    auto& vm = f.Open();
    // Set after Open, so the home screen still loads and only the procedure meets the error.
    f.backend->ReadFails = true;
    vm.RunDesktopUnlinkCommand().Execute();
    EXPECT_EQ(std::get<2>(StepsOf(vm).back()), S::Failed);
    EXPECT_NE(std::get<1>(StepsOf(vm).back()).find("Permission denied"), std::string::npos);
    // Nothing was running, so Backup is the only call: no quit before it and no start after it.
    EXPECT_EQ(f.backend->Calls, (std::vector<std::string>{"Backup"}));
  }
}

TEST(AiIntegrationViewModel, AFailedSelfCheckStopsBeforeAnythingElse) {
  Fixture f;
  // The values are the outcome, the version (none here) and the text the check gives as its
  // reason.
  f.backend->Check = {false, std::nullopt, "no response (stdout closed)\nfatal: bad install"};
  auto& vm = f.Open();
  f.backend->Calls.clear();
  vm.RunCodeLinkCommand().Execute();
  // The list ends at the failed step; later steps are not added as skipped.
  EXPECT_EQ(StepsOf(vm), (std::vector<std::tuple<std::string, std::string, StepStatus>>{
                             {"Check that the Ruvex AI integration program starts",
                              Localization::Loc::Get("AiLink.Err.SelfCheck"), StepStatus::Failed}}));
  // The command line comes first, marked with "> ", and then the check's text unchanged.
  EXPECT_EQ(vm.ErrorLog(), "> " + Mcp + "\nno response (stdout closed)\nfatal: bad install");
  EXPECT_TRUE(vm.ShowErrorLog());
  EXPECT_EQ(vm.ResultTitle(), "Could not connect to Claude Code");
  // No call to claude follows, so an existing registration stays as it was.
  EXPECT_EQ(f.backend->Calls, std::vector<std::string>{"SelfCheck " + Mcp});
}

TEST(AiIntegrationViewModel, ClaudeCodeProceduresShowTheCommandAndItsErrors) {
  Fixture f;
  // An existing registration has to go before a new one is added, which the recorded call shows as
  // removeFirst.
  f.backend->Code = {LinkState::LinkedElsewhere, "/old/ruvex-mcp"};
  auto& vm = f.Open();
  f.backend->Calls.clear();
  vm.OpenCodeLinkCommand().Execute();
  vm.RunCodeLinkCommand().Execute();
  EXPECT_EQ(f.backend->Calls.back(), "AddToCode /home/me/.local/bin/claude " + Mcp + " removeFirst");
  // The step shows the short name claude, while the details log below keeps the full path.
  EXPECT_EQ(std::get<1>(StepsOf(vm).back()), "claude mcp add --scope user ruvex -- " + Mcp);
  EXPECT_EQ(vm.ResultTitle(), "Connected to Claude Code");
  EXPECT_EQ(vm.ResultNote(), Localization::Loc::Get("AiLink.CodeDone.Note"));
  EXPECT_NE(vm.DetailsLog().find("> /home/me/.local/bin/claude mcp add --scope user ruvex -- " + Mcp +
                                 "\n\nstdout:\nAdded stdio MCP server ruvex\n"),
            std::string::npos)
      << vm.DetailsLog();

  // The excerpt trims the text as a whole, drops the carriage return and the blank line and keeps
  // the first three lines, so "four" is missing. Later lines are indented by 8, the width of
  // "stderr: "; " two" keeps its own blank and so stands at 9.
  f.backend->RemoveOutcome = Testing::Ended(1, "", "\n error: one\r\n\n two\nthree\nfour\n");
  vm.RunCodeUnlinkCommand().Execute();
  EXPECT_EQ(std::get<1>(StepsOf(vm).back()), Localization::Loc::Get("AiLink.Err.CodeRemove"));
  EXPECT_EQ(vm.ErrorLog(),
            "> /home/me/.local/bin/claude mcp remove --scope user ruvex\nExit code: 1\n"
            "stderr: error: one\n         two\n        three");
  EXPECT_TRUE(vm.ResultIsFailure());

  // Started but never finished: there is no exit code, and the excerpt says so in its place.
  UseCase::ProcessOutcome timedOut;
  timedOut.Started = true;
  timedOut.TimedOut = true;
  timedOut.StdOut = "Removing...";
  f.backend->RemoveOutcome = timedOut;
  vm.RunCodeUnlinkCommand().Execute();
  EXPECT_EQ(vm.ErrorLog(),
            "> /home/me/.local/bin/claude mcp remove --scope user ruvex\nAborted because there was no "
            "response in time\nstderr: (no output)");
  // What the program printed before it was stopped is left out of the excerpt but kept in the
  // details log.
  EXPECT_NE(vm.DetailsLog().find("\nstdout:\nRemoving...\n[Failed] "), std::string::npos) << vm.DetailsLog();

  // The program never ran, so the system's reason takes the place of the exit code, and the empty
  // stderr is still mentioned.
  f.backend->RemoveOutcome = UseCase::ProcessOutcome::NotStarted("/x/claude: No such file or directory");
  vm.RunCodeUnlinkCommand().Execute();
  EXPECT_EQ(vm.ErrorLog(),
            "> /home/me/.local/bin/claude mcp remove --scope user ruvex\nCould not start: "
            "/x/claude: No such file or directory\nstderr: (no output)");
}

TEST(AiIntegrationViewModel, RealBackEndConnectsAndDisconnectsBoth) {
  Testing::ScopedLanguage english("en");
  Testing::AiTestSandbox sandbox;
  // The quit goes by process name, so a name of its own keeps it to the fake process below.
  const std::string name = Testing::UniqueProcessName();
  AiIntegration::AiBackendSettings settings;
  settings.Desktop.ProcessName = name;
  settings.Desktop.Launcher = sandbox.Bin() + "/launch-desktop";
  settings.Desktop.PollInterval = std::chrono::milliseconds(20);
  // Starting succeeds at once and leaves no process behind, so the later disconnect finds nothing
  // to quit.
  Testing::AiTestSandbox::WriteScript(settings.Desktop.Launcher, "exit 0");
  // The fake claude keeps its one registration in a file, as the real one does.
  const std::string state = sandbox / "claude-state";
  // For `mcp add --scope user ruvex -- <path>`, $2 is the verb and $7 the path, which is what the
  // state file stores. Both remove and get end with 1 when that file is missing.
  std::string script = R"SH(case "$2" in
  add) echo "$7" > 'STATE';;
  remove) [ -f 'STATE' ] || { echo 'No MCP server found with name: ruvex' >&2; exit 1; }; rm 'STATE';;
  get) [ -f 'STATE' ] || exit 1; printf 'ruvex:\n  Scope: User config\n  Command: %s\n' "$(cat 'STATE')";;
esac)SH";
  // The search starts from the beginning each time, so the loop ends only because the path put in
  // does not itself contain STATE in capitals.
  for (auto at = script.find("STATE"); at != std::string::npos; at = script.find("STATE")) script.replace(at, 5, state);
  Testing::AiTestSandbox::WriteScript(sandbox.Bin() + "/claude", script);
  AiIntegrationViewModel vm(std::make_shared<AiIntegration::AiIntegrationBackend>(settings));
  Testing::FakeDesktopProcess desktop(sandbox, name, false);
  vm.ConfirmDesktopQuitAsync = [] { return true; };
  std::filesystem::create_directories(sandbox.ConfigHome() + "/Claude");
  const std::string config = sandbox.ConfigHome() + "/Claude/claude_desktop_config.json";
  // A comment, trailing commas and the number 1e3: valid for a lenient reader only, and easily
  // lost if the file were parsed and written anew.
  Testing::AiTestSandbox::WriteText(config,
                                    "{\n  // mine\n  \"mcpServers\": {\"x\": {\"command\": \"y\", \"n\": 1e3,},},\n}");
  vm.RefreshAsync();
  vm.SetMcpPath(RUVEX_MCP_EXE);
  vm.CommitMcpPathAsync();
  // The file has a server, but not ruvex, so this is "Not connected" and not an unreadable file.
  EXPECT_EQ(vm.DesktopStatus(), "Found / Not connected");
  EXPECT_EQ(vm.CodeStatus(), "Found / Not connected");

  vm.RunDesktopLinkCommand().Execute();
  EXPECT_EQ(vm.ResultTitle(), "Connected to Claude Desktop") << vm.DetailsLog();
  // The full procedure, because the fake process was running: check, quit, back up, register,
  // start.
  EXPECT_EQ(vm.Steps().size(), 5u) << vm.DetailsLog();
  EXPECT_TRUE(desktop.Ended());
  const auto written = Testing::AiTestSandbox::ReadText(config).value_or("");
  // The other server's number must survive as it was typed, not as 1000.
  EXPECT_NE(written.find("\"n\": 1e3"), std::string::npos) << written;
  EXPECT_NE(written.find(RUVEX_MCP_EXE), std::string::npos) << written;
  int backups = 0;
  // rfind with position 0 tests only the start of the name, so this counts the backups and not the
  // config file itself.
  for (const auto& entry : std::filesystem::directory_iterator(sandbox.ConfigHome() + "/Claude"))
    backups += entry.path().filename().string().rfind("claude_desktop_config.json.bak-", 0) == 0;
  // Counted before the disconnect, which makes a backup step of its own.
  EXPECT_EQ(backups, 1);

  vm.RunCodeLinkCommand().Execute();
  EXPECT_EQ(vm.ResultTitle(), "Connected to Claude Code") << vm.DetailsLog();
  vm.BackToHomeCommand().Execute();
  // Both states are read back from outside: the config file for Claude Desktop, the script's get
  // for Claude Code.
  EXPECT_EQ(vm.DesktopStatus(), "Found / Connected (this Ruvex)");
  EXPECT_EQ(vm.CodeStatus(), "Found / Connected (this Ruvex)");

  vm.RunDesktopUnlinkCommand().Execute();
  EXPECT_EQ(vm.ResultTitle(), "Disconnected from Claude Desktop") << vm.DetailsLog();
  vm.RunCodeUnlinkCommand().Execute();
  EXPECT_EQ(vm.ResultTitle(), "Disconnected from Claude Code") << vm.DetailsLog();
  // The first removal deleted the state file, so this one meets the script's error branch, and its
  // message and exit code must reach the excerpt from a real process.
  vm.RunCodeUnlinkCommand().Execute();
  EXPECT_EQ(vm.ErrorLog(), "> " + sandbox.Bin() +
                               "/claude mcp remove --scope user ruvex\nExit code: 1\n"
                               "stderr: No MCP server found with name: ruvex");
  vm.BackToHomeCommand().Execute();
  // The other server is still registered in the file, and the status is about ruvex alone.
  EXPECT_EQ(vm.DesktopStatus(), "Found / Not connected");
  EXPECT_EQ(vm.CodeStatus(), "Found / Not connected");
}

}  // namespace
}  // namespace Ruvex::Gui
