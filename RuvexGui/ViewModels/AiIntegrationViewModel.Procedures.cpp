// The four procedures of the AI-integration window and the result screen
// they fill: connect or disconnect Claude Desktop (quit it when it runs, back
// the file up, write, verify, restore on a failed verification, start it
// again) and Claude Code (through its `claude` command).

#include <cxxabi.h>

#include <cstdlib>
#include <filesystem>
#include <memory>
#include <system_error>
#include <typeinfo>

#include "Ruvex.Core/Text/WhiteSpace.h"
#include "Ruvex.Localization/Loc.h"
#include "Ruvex.UseCase/Platform/ProcessRunner.h"
#include "Ruvex.UseCase/Telemetry/ErrorReporting.h"
#include "RuvexGui/Services/AiIntegration/ClaudeCodeTarget.h"
#include "RuvexGui/Services/AiIntegration/DesktopConfigEditor.h"
#include "RuvexGui/Services/WorkerAwait.h"
#include "RuvexGui/ViewModels/AiIntegrationViewModel.h"

namespace Ruvex::Gui {

namespace {

using Localization::Loc;
using UseCase::Telemetry::ErrorReporting;
namespace AiLink = AiIntegration;

// Joins a step's title to its detail in the details log, and a write error to the outcome of the
// revert.
constexpr std::string_view Dash = " \xE2\x80\x94 ";

// The failure's type without its namespaces, as the user's error excerpt names it.
std::string ShortTypeName(const std::exception_ptr& failure) {
  // An exception_ptr shows nothing of its content, so it is thrown again and caught as
  // std::exception; typeid on that reference gives the actual class. The name's storage belongs to
  // the type information and remains valid after the catch.
  const char* mangled = "exception";
  try {
    std::rethrow_exception(failure);
  } catch (const std::exception& e) {
    mangled = typeid(e).name();
  } catch (...) {
    return "exception";
  }
  int status = 0;
  // The demangler returns a buffer from malloc, hence std::free as the deleter.
  std::unique_ptr<char, void (*)(void*)> demangled(abi::__cxa_demangle(mangled, nullptr, nullptr, &status), std::free);
  // If demangling fails, the raw name is used. A name such as "std::logic_error" is then cut after
  // its last "::" to "logic_error".
  std::string name = status == 0 && demangled ? demangled.get() : mangled;
  const auto colon = name.rfind("::");
  return colon == std::string::npos ? name : name.substr(colon + 2);
}

// Gets the text by rethrowing, as ShortTypeName does for the type. An exception not derived from
// std::exception gives an empty string.
std::string MessageOf(const std::exception_ptr& failure) {
  try {
    std::rethrow_exception(failure);
  } catch (const std::exception& e) {
    return e.what();
  } catch (...) {
    return "";
  }
}

std::string FileNameOf(const std::string& path) { return std::filesystem::path(path).filename().string(); }

}  // namespace

// Replaces the whole list between the changing and changed notices. BeginStep and AddStep work on
// a copy and hand it in here, so observers do not see a half-edited list.
void AiIntegrationViewModel::SetSteps(std::vector<StepItem> steps) {
  RaiseChanging(Properties::Steps);
  steps_ = std::move(steps);
  RaiseChanged(Properties::Steps);
}

// Clears what the previous run left behind and shows the working title. The screen is switched
// last, so that the result screen does not open with old steps or an old failure.
void AiIntegrationViewModel::BeginResult(bool isDesktop) {
  SetSteps({});
  detailsLog_.clear();
  Set(errorLog_, std::string(), Properties::ErrorLog, {Properties::ShowErrorLog});
  Set(resultNote_, std::string(), Properties::ResultNote);
  Set(showUsage_, false, Properties::ShowUsage);
  Set(resultIsFailure_, false, Properties::ResultIsFailure, {Properties::ShowErrorLog});
  Set(resultTitle_, Loc::Get("AiLink.Working"), Properties::ResultTitle);
  Set(resultIsDesktop_, isDesktop, Properties::ResultIsDesktop, {Properties::WindowTitle});
  SetScreen(AiScreen::Result);
}

// Adds a running entry without a detail and writes nothing to the details log. The AddStep that
// follows turns this entry into the finished one, so a step has to be finished before the next one
// begins.
void AiIntegrationViewModel::BeginStep(const std::string& title) {
  auto steps = steps_;
  steps.push_back({title, std::nullopt, StepStatus::Running, false});
  SetSteps(std::move(steps));
}

// Records a finished step. A running last entry is replaced, title included; otherwise the step is
// appended, which is how steps without a BeginStep, such as the backup, get in. Each call also
// adds one line to the details log: the status in brackets, the title and, if there is one, the
// detail.
void AiIntegrationViewModel::AddStep(const std::string& title, const std::optional<std::string>& detail,
                                     StepStatus status, bool mono) {
  auto steps = steps_;
  StepItem item{title, detail, status, mono};
  if (!steps.empty() && steps.back().IsRunning())
    steps.back() = std::move(item);
  else
    steps.push_back(std::move(item));
  SetSteps(std::move(steps));
  detailsLog_ += "[" + std::string(StepStatusName(status)) + "] " + title;
  if (detail && !detail->empty()) detailsLog_ += std::string(Dash) + *detail;
  detailsLog_ += "\n";
}

// Turns an unexpected exception into a failed step. The title is that of the running step, else
// the fallback, else the general "unexpected" text; the detail names the exception's short type
// and message in parentheses.
void AiIntegrationViewModel::FailRunningStep(const std::exception_ptr& failure,
                                             const std::optional<std::string>& fallbackTitle) {
  std::string title;
  if (!steps_.empty() && steps_.back().IsRunning())
    title = steps_.back().Title;
  else
    title = fallbackTitle.value_or(Loc::Get("AiLink.Err.Unexpected"));
  const std::string detail =
      Loc::Get("AiLink.Err.Unexpected") + " (" + ShortTypeName(failure) + ": " + MessageOf(failure) + ")";
  AddStep(title, detail, StepStatus::Failed, false);
}

void AiIntegrationViewModel::FinishSuccess(const std::string& title, bool showUsage, const std::string& note) {
  Set(resultTitle_, title, Properties::ResultTitle);
  Set(resultIsFailure_, false, Properties::ResultIsFailure, {Properties::ShowErrorLog});
  Set(showUsage_, showUsage, Properties::ShowUsage);
  Set(resultNote_, note, Properties::ResultNote);
}

// Sets the closing texts for a failed run. The steps and the error log stay as they are, so the
// caller fills them itself.
void AiIntegrationViewModel::FinishFailure(const std::string& title) {
  Set(resultTitle_, title, Properties::ResultTitle);
  Set(resultIsFailure_, true, Properties::ResultIsFailure, {Properties::ShowErrorLog});
  Set(showUsage_, false, Properties::ShowUsage);
  Set(resultNote_, Loc::Get("AiLink.Failed.Note"), Properties::ResultNote);
}

// Runs the backend's self-check on the program at mcpPath_ and returns whether it passed. Both
// desktop and code linking call it first and stop on false, before anything has been changed.
bool AiIntegrationViewModel::SelfCheckStepAsync() {
  const std::string title = Loc::Get("AiLink.Step.SelfCheck");
  BeginStep(title);
  // The worker reads this local copy, not the member: the event loop keeps running during the
  // wait, and the member belongs to the waiting thread.
  const std::string path = mcpPath_;
  const auto result = AwaitWorker([&] { return backend_->SelfCheck(path); });
  detailsLog_ += "[self-check] " + mcpPath_ + "\n" + result.Detail + "\n";
  if (result.Ok) {
    std::string detail = backend_->McpFileName();
    // Build data after a "+" is cut off: "1.4.2+abc" shows as "v1.4.2". Without a "+" the search
    // gives npos and the whole version is kept.
    if (result.Version && !result.Version->empty())
      detail += " / v" + result.Version->substr(0, result.Version->find('+'));
    AddStep(title, detail, StepStatus::Ok, true);
    return true;
  }
  AddStep(title, Loc::Get("AiLink.Err.SelfCheck"), StepStatus::Failed, false);
  Set(errorLog_, std::string(Core::Text::Trim("> " + mcpPath_ + "\n" + result.Detail)), Properties::ErrorLog,
      {Properties::ShowErrorLog});
  return false;
}

// What one Claude Desktop run has done so far, for its failure handling.
struct AiIntegrationViewModel::DesktopRun {
  bool Link = true;
  std::string FailureTitle;
  // Whether Claude Desktop ran at the start; if so, a successful run starts it again.
  bool WasRunning = false;
  // Set after a confirmed quit. Without it a failure leaves Claude Desktop alone.
  bool QuitDone = false;
  // Set before the start is tried, so that an exception from the start itself does not lead to a
  // second attempt.
  bool RestartAttempted = false;
  // Names the failed step in the exception handlers; empty until the quit or backup step is
  // reached.
  std::optional<std::string> CurrentStepTitle;
  // Empty when the backend made no backup; RevertDesktop then deletes the file instead of
  // restoring it.
  std::optional<std::string> BackupPath;
};

void AiIntegrationViewModel::RunDesktopAsync(bool link) {
  BeginResult(true);
  RunBusyAsync([&] { RunDesktopStepsAsync(link); });
}

// The desktop sequence: self-check (linking only), quit, backup, write with verification, start,
// closing texts. Each failure path adds its failed step before the closing texts are set. Once
// Claude Desktop has been quit, failures go through `fail`, which tries to bring it back.
void AiIntegrationViewModel::RunDesktopStepsAsync(bool link) {
  DesktopRun run;
  run.Link = link;
  run.FailureTitle = Loc::Get(link ? "AiLink.DesktopLink.Failed" : "AiLink.DesktopUnlink.Failed");
  // Claude Desktop is started again at most once, and only when this run quit it.
  const auto fail = [&] {
    if (run.QuitDone && !run.RestartAttempted) {
      run.RestartAttempted = true;
      TryRestartDesktopAfterFailure();
    }
    FinishFailure(run.FailureTitle);
  };
  try {
    if (link && !SelfCheckStepAsync()) {
      // Claude Desktop has not been touched yet, so there is nothing to restart and `fail` is not
      // needed.
      FinishFailure(run.FailureTitle);
      return;
    }
    run.WasRunning = backend_->IsDesktopRunning();
    if (!run.WasRunning) {
      AddStep(Loc::Get("AiLink.Step.Quit"), Loc::Get("AiLink.Step.Quit.NotRunning"), StepStatus::Skipped, false);
    } else {
      // A missing confirmation callback counts as a refusal. Refusing is not a failure: the steps
      // are cleared, the self-check's included, and the user returns to the screen the run came
      // from.
      if (!ConfirmDesktopQuitAsync || !ConfirmDesktopQuitAsync()) {
        SetSteps({});
        SetScreen(link ? AiScreen::DesktopLink : AiScreen::DesktopUnlink);
        return;
      }
      run.CurrentStepTitle = Loc::Get("AiLink.Step.Quit");
      BeginStep(*run.CurrentStepTitle);
      const bool quit = AwaitWorker([&] { return backend_->QuitDesktop(); });
      if (!quit) {
        AddStep(*run.CurrentStepTitle, Loc::Get("AiLink.Err.QuitFailed"), StepStatus::Failed, false);
        FinishFailure(run.FailureTitle);
        return;
      }
      AddStep(*run.CurrentStepTitle, std::nullopt, StepStatus::Ok, false);
      run.QuitDone = true;
    }

    run.CurrentStepTitle = Loc::Get("AiLink.Step.Backup");
    // Has to come before the write, since it is what RevertDesktop puts back. No backup is shown
    // as a skipped step and does not stop the run.
    run.BackupPath = backend_->BackupDesktopConfig(desktopConfigPath_);
    if (run.BackupPath)
      AddStep(*run.CurrentStepTitle, FileNameOf(*run.BackupPath), StepStatus::Ok, true);
    else
      AddStep(*run.CurrentStepTitle, Loc::Get("AiLink.Step.Backup.None"), StepStatus::Skipped, false);

    run.CurrentStepTitle = Loc::Get(link ? "AiLink.Step.Register" : "AiLink.Step.Remove");
    // WriteDesktopStep catches its own exceptions, reverts the file where needed and adds the
    // failed step, so what remains here is the restart and the closing texts.
    if (!WriteDesktopStep(link, run.BackupPath)) {
      fail();
      return;
    }
    if (run.WasRunning) {
      run.CurrentStepTitle = Loc::Get("AiLink.Step.Start");
      run.RestartAttempted = true;
      std::string message;
      // A start that returns false does not fail the run, because the configuration is already
      // written and verified. Its step shows the failure and tells the user to start Claude
      // Desktop by hand.
      const bool started = backend_->TryStartDesktop(message);
      AddStartStep(started, message);
    }
    FinishSuccess(Loc::Get(link ? "AiLink.DesktopLink.Done" : "AiLink.DesktopUnlink.Done"), link, "");
  } catch (const std::system_error& e) {
    // Files that cannot be read or written: the user's to mend, shown as they are.
    AddStep(run.CurrentStepTitle.value_or(Loc::Get("AiLink.Err.Unexpected")), std::string(e.what()), StepStatus::Failed,
            false);
    // Called after AddStep, so that the list shows the failed step first and the restart after it.
    fail();
  } catch (...) {
    ErrorReporting::ReportCaught(std::current_exception(), "Gui.AiLink.Desktop");
    FailRunningStep(std::current_exception(), run.CurrentStepTitle);
    fail();
  }
}

// Edits the configuration and proves the edit by reading the file again. Returns true if the state
// read back is the wanted one: LinkedHere after linking, NotLinked after unlinking. Otherwise the
// file is reverted and the failed step added, and the caller just ends the run.
bool AiIntegrationViewModel::WriteDesktopStep(bool link, const std::optional<std::string>& backupPath) {
  const std::string title = Loc::Get(link ? "AiLink.Step.Register" : "AiLink.Step.Remove");
  bool written = false;
  try {
    const auto text = backend_->ReadDesktopConfig(desktopConfigPath_);
    // The state before the edit serves the wording alone: it tells a new entry from a replaced or
    // an unchanged one.
    const auto before = AiLink::DesktopConfigEditor::Inspect(text, mcpPath_);
    const std::string edited =
        link ? AiLink::DesktopConfigEditor::Register(text, mcpPath_) : AiLink::DesktopConfigEditor::Unregister(text);
    backend_->WriteDesktopConfig(desktopConfigPath_, edited);
    // From here on the file has been rewritten, so an exception, say from reading it back, must
    // also revert it. One thrown earlier, while reading or editing, leaves the file alone.
    written = true;
    const auto after = AiLink::DesktopConfigEditor::Inspect(backend_->ReadDesktopConfig(desktopConfigPath_), mcpPath_);
    if (link && after.State == LinkState::LinkedHere) {
      const char* key = before.State == LinkState::LinkedHere        ? "AiLink.Step.Register.Same"
                        : before.State == LinkState::LinkedElsewhere ? "AiLink.Step.Register.Replaced"
                                                                     : "AiLink.Step.Register.New";
      AddStep(title, Loc::Get(key), StepStatus::Ok, false);
      return true;
    }
    if (!link && after.State == LinkState::NotLinked) {
      AddStep(title, std::nullopt, StepStatus::Ok, false);
      return true;
    }
    // The write went through but the state read back is wrong; RevertDesktop's text becomes the
    // step's detail.
    AddStep(title, RevertDesktop(backupPath), StepStatus::Failed, false);
    return false;
  } catch (...) {
    ErrorReporting::ReportCaught(std::current_exception(), "Gui.AiLink.DesktopWrite");
    std::string detail = MessageOf(std::current_exception());
    if (written) detail += std::string(Dash) + RevertDesktop(backupPath);
    AddStep(title, detail, StepStatus::Failed, false);
    return false;
  }
}

// Undoes the write and returns the text that tells the user how that went. With a backup the old
// file is restored; without one the written file is deleted. An exception from either is reported
// and becomes a text of its own, so the caller can still add its failed step.
std::string AiIntegrationViewModel::RevertDesktop(const std::optional<std::string>& backupPath) {
  try {
    if (backupPath) {
      backend_->RestoreDesktopConfig(*backupPath, desktopConfigPath_);
      return Loc::Get("AiLink.Err.VerifyFailed");
    }
    backend_->DeleteDesktopConfig(desktopConfigPath_);
    return Loc::Get("AiLink.Err.VerifyFailed.Removed");
  } catch (...) {
    ErrorReporting::ReportCaught(std::current_exception(), "Gui.AiLink.DesktopRevert");
    return Loc::Get("AiLink.Err.RevertFailed");
  }
}

// Catches what the start throws, because `fail` still has to set the closing texts afterwards. The
// exception's message then takes the place of the backend's.
void AiIntegrationViewModel::TryRestartDesktopAfterFailure() {
  bool started = false;
  std::string message;
  try {
    started = backend_->TryStartDesktop(message);
  } catch (...) {
    ErrorReporting::ReportCaught(std::current_exception(), "Gui.AiLink.DesktopRestart");
    started = false;
    message = MessageOf(std::current_exception());
  }
  AddStartStep(started, message);
}

// Shared by the normal start and the restart after a failure. On failure the detail is the advice
// to start by hand, followed by the backend's message in parentheses if there is one.
void AiIntegrationViewModel::AddStartStep(bool started, const std::string& message) {
  const std::string title = Loc::Get("AiLink.Step.Start");
  if (started) {
    AddStep(title, std::nullopt, StepStatus::Ok, false);
    return;
  }
  std::string detail = Loc::Get("AiLink.Step.Start.Manual");
  if (!message.empty()) detail += " (" + message + ")";
  AddStep(title, detail, StepStatus::Failed, false);
}

// The Claude Code sequence: self-check (linking only), then one run of the `claude` command on a
// worker. Unlike the desktop run it has no backup or revert of its own; the command's outcome
// decides between success and failure.
void AiIntegrationViewModel::RunCodeAsync(bool link) {
  const std::string failureTitle = Loc::Get(link ? "AiLink.CodeLink.Failed" : "AiLink.CodeUnlink.Failed");
  const std::string stepTitle = Loc::Get(link ? "AiLink.Step.CodeAdd" : "AiLink.Step.CodeRemove");
  BeginResult(false);
  RunBusyAsync([&] {
    try {
      if (link && !SelfCheckStepAsync()) {
        FinishFailure(failureTitle);
        return;
      }
      // An existing entry, for this program or another, has the backend replace it instead of just
      // adding one. The state is the one known before the command runs.
      const bool replace = link && (codeState_ == LinkState::LinkedHere || codeState_ == LinkState::LinkedElsewhere);
      BeginStep(stepTitle);
      const std::string claude = claudePath_, mcp = mcpPath_;
      const auto outcome = AwaitWorker(
          [&] { return link ? backend_->AddToCode(claude, mcp, replace) : backend_->RemoveFromCode(claude); });
      const std::string commandLine = link ? CodeAddCommandLine() : CodeRemoveCommandLine();
      // Recorded before the outcome is tested, so the details log holds the command and its output
      // for success and failure alike.
      RecordCommand(commandLine, outcome);
      if (outcome.Succeeded()) {
        // The step shows the command's file name only; the details log has the full path.
        const auto arguments =
            link ? AiLink::ClaudeCodeTarget::AddArguments(mcp) : AiLink::ClaudeCodeTarget::RemoveArguments();
        AddStep(stepTitle, UseCase::ProcessRunner::FormatCommandLine(FileNameOf(claude), arguments), StepStatus::Ok,
                true);
        FinishSuccess(Loc::Get(link ? "AiLink.CodeLink.Done" : "AiLink.CodeUnlink.Done"), link,
                      Loc::Get(link ? "AiLink.CodeDone.Note" : "AiLink.CodeUnlinkDone.Note"));
        return;
      }
      AddStep(stepTitle, Loc::Get(link ? "AiLink.Err.CodeAdd" : "AiLink.Err.CodeRemove"), StepStatus::Failed, false);
      // The step shows a general text; the command line and the start of its error output go to
      // the error log.
      Set(errorLog_, BuildErrorLog(commandLine, outcome), Properties::ErrorLog, {Properties::ShowErrorLog});
      FinishFailure(failureTitle);
    } catch (...) {
      ErrorReporting::ReportCaught(std::current_exception(), link ? "Gui.AiLink.CodeLink" : "Gui.AiLink.CodeUnlink");
      // No fallback title: if the exception came while no step was running, the general
      // "unexpected" text is the title.
      FailRunningStep(std::current_exception(), std::nullopt);
      FinishFailure(failureTitle);
    }
  });
}

// Supplies the localized wording for a time-out, a failed start and an exit code; the outcome
// itself picks what applies.
std::string AiIntegrationViewModel::FailureSummary(const UseCase::ProcessOutcome& outcome) const {
  return outcome.FailureSummary(Loc::Get("AiLink.Err.Timeout"), Loc::Get("AiLink.Err.StartFailed"),
                                Loc::Get("AiLink.Err.ExitCode"));
}

// Adds the full output to the details log, trimmed, and leaves out the heading of an empty stream.
// BuildErrorLog makes the short form for the screen.
void AiIntegrationViewModel::RecordCommand(const std::string& commandLine, const UseCase::ProcessOutcome& outcome) {
  detailsLog_ += "> " + commandLine + "\n" + FailureSummary(outcome) + "\n";
  if (!outcome.StdOut.empty()) detailsLog_ += "stdout:\n" + std::string(Core::Text::Trim(outcome.StdOut)) + "\n";
  if (!outcome.StdErr.empty()) detailsLog_ += "stderr:\n" + std::string(Core::Text::Trim(outcome.StdErr)) + "\n";
}

// Builds the excerpt shown after a failed command: command line, failure summary and up to three
// lines of the error output. Empty lines are skipped without counting, so "a", "", "b", "c", "d"
// gives a, b and c.
std::string AiIntegrationViewModel::BuildErrorLog(const std::string& commandLine,
                                                  const UseCase::ProcessOutcome& outcome) const {
  const std::string_view error = Core::Text::Trim(outcome.StdErr);
  std::string lines;
  int kept = 0;
  std::size_t start = 0;
  while (start <= error.size() && kept < 3) {
    // The last line may lack a line break: find then gives npos, and the minimum makes the end of
    // the text its end. `start` next becomes size + 1, which ends the loop.
    const std::size_t end = std::min(error.find('\n', start), error.size());
    std::string_view piece = error.substr(start, end - start);
    start = end + 1;
    if (piece.empty()) continue;
    while (!piece.empty() && piece.front() == '\r') piece.remove_prefix(1);
    while (!piece.empty() && piece.back() == '\r') piece.remove_suffix(1);
    // Eight spaces, the length of "stderr: ", so that further lines stand under the first.
    if (kept++ > 0) lines += "\n        ";
    lines += piece;
  }
  // Empty error output passes the loop once with an empty piece and keeps nothing, so a text
  // saying so takes its place.
  if (kept == 0) lines = Loc::Get("AiLink.Err.NoOutput");
  return "> " + commandLine + "\n" + FailureSummary(outcome) + "\nstderr: " + lines;
}

}  // namespace Ruvex::Gui
