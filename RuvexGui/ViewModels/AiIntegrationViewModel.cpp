/*
 * Detects the server program, Claude Desktop and Claude Code, and turns what it finds into the
 * status texts, button labels and enabled flags the window displays. A full refresh settles the
 * server path first, because the desktop and code checks both compare against mcpPath_ and skip
 * their inspection while mcpMissing_ is set. Paths that the user picks or types are stored as
 * overrides, which win over the detected defaults on later refreshes. Opening a confirmation page
 * copies the latest inspection results into fields shared by the pages, then switches the screen.
 */
#include "RuvexGui/ViewModels/AiIntegrationViewModel.h"

#include <filesystem>
#include <system_error>

#include "Ruvex.Core/Common/PathIdentity.h"
#include "Ruvex.Localization/Loc.h"
#include "Ruvex.UseCase/Platform/ProcessRunner.h"
#include "Ruvex.UseCase/ProductSite.h"
#include "Ruvex.UseCase/Telemetry/ErrorReporting.h"
#include "RuvexGui/Services/AiIntegration/ClaudeCodeTarget.h"
#include "RuvexGui/Services/AiIntegration/DesktopConfigEditor.h"
#include "RuvexGui/Services/AiIntegration/JsoncDocument.h"
#include "RuvexGui/Services/WorkerAwait.h"
#include "RuvexGui/ViewModels/MainViewModel.h"

namespace Ruvex::Gui {

namespace {

using Localization::Loc;
using UseCase::Telemetry::ErrorReporting;
namespace Ai = AiIntegration;

// An empty optional equals neither state, so a registration that was not inspected counts as not
// linked.
bool IsLinked(std::optional<Ai::LinkState> state) {
  return state == Ai::LinkState::LinkedHere || state == Ai::LinkState::LinkedElsewhere;
}

// The error_code overload reports a failed lookup as false instead of throwing. A directory also
// gives false.
bool FileExists(const std::string& path) {
  std::error_code error;
  return std::filesystem::is_regular_file(path, error);
}

}  // namespace

std::string AiIntegrationViewModel::ClaudeDownloadPage() { return "https://claude.ai/download"; }

// The suffix is joined without a separator, so TopPage() has to end with a slash.
std::string AiIntegrationViewModel::UsagePage() { return UseCase::ProductSite::Default().TopPage() + "usage/mcp/"; }

AiIntegrationViewModel::AiIntegrationViewModel(std::shared_ptr<Backend> backend) : backend_(std::move(backend)) {}

// The flags and the title are computed from screen_ and have no storage of their own, so a new
// property derived from the screen must be added to this list for observers to hear of it.
void AiIntegrationViewModel::SetScreen(AiScreen screen) {
  Set(screen_, screen, Properties::Screen,
      {Properties::IsHome, Properties::IsDesktopLink, Properties::IsDesktopUnlink, Properties::IsCodeLink,
       Properties::IsCodeUnlink, Properties::IsResult, Properties::WindowTitle});
}

// Changes the displayed text alone. The override and the last committed path stay as they are
// until CommitMcpPathAsync runs.
void AiIntegrationViewModel::SetMcpPath(std::string path) { Set(mcpPath_, std::move(path), Properties::McpPath); }

std::string AiIntegrationViewModel::WindowTitle() const {
  switch (screen_) {
    case AiScreen::Home:
      return Loc::Get("AiLink.Title");
    case AiScreen::DesktopLink:
    case AiScreen::DesktopUnlink:
      return Loc::Get("AiLink.Title.Desktop");
    case AiScreen::CodeLink:
    case AiScreen::CodeUnlink:
      return Loc::Get("AiLink.Title.Code");
    // The result screen serves both products, so its title is chosen below from resultIsDesktop_.
    case AiScreen::Result:
      break;
  }
  return Loc::Get(resultIsDesktop_ ? "AiLink.Title.Desktop" : "AiLink.Title.Code");
}

// Built from the current paths on each call; PrepareCodeScreen stores a copy for the confirmation
// page.
std::string AiIntegrationViewModel::CodeAddCommandLine() const {
  return UseCase::ProcessRunner::FormatCommandLine(claudePath_, Ai::ClaudeCodeTarget::AddArguments(mcpPath_));
}

std::string AiIntegrationViewModel::CodeRemoveCommandLine() const {
  return UseCase::ProcessRunner::FormatCommandLine(claudePath_, Ai::ClaudeCodeTarget::RemoveArguments());
}

// Creates the command on the first request and returns the same object afterwards, so a body
// passed on a later call is discarded. The bodies capture this, which ties the commands to the
// lifetime of the view model that owns them.
RelayCommand& AiIntegrationViewModel::Command(std::unique_ptr<RelayCommand>& slot, std::function<void()> body) {
  if (!slot) slot = std::make_unique<RelayCommand>(std::move(body));
  return *slot;
}

RelayCommand& AiIntegrationViewModel::OpenDesktopLinkCommand() {
  return Command(openDesktopLink_, [this] {
    // The page fields are filled before the switch, so observers told of the new screen already
    // read the values for this product.
    PrepareDesktopScreen();
    SetScreen(AiScreen::DesktopLink);
  });
}

RelayCommand& AiIntegrationViewModel::OpenDesktopUnlinkCommand() {
  return Command(openDesktopUnlink_, [this] {
    PrepareDesktopScreen();
    SetScreen(AiScreen::DesktopUnlink);
  });
}

RelayCommand& AiIntegrationViewModel::OpenCodeLinkCommand() {
  return Command(openCodeLink_, [this] {
    PrepareCodeScreen();
    SetScreen(AiScreen::CodeLink);
  });
}

RelayCommand& AiIntegrationViewModel::OpenCodeUnlinkCommand() {
  return Command(openCodeUnlink_, [this] {
    PrepareCodeScreen();
    SetScreen(AiScreen::CodeUnlink);
  });
}

RelayCommand& AiIntegrationViewModel::RunDesktopLinkCommand() {
  return Command(runDesktopLink_, [this] { RunDesktopLinkAsync(); });
}

RelayCommand& AiIntegrationViewModel::RunDesktopUnlinkCommand() {
  return Command(runDesktopUnlink_, [this] { RunDesktopUnlinkAsync(); });
}

RelayCommand& AiIntegrationViewModel::RunCodeLinkCommand() {
  return Command(runCodeLink_, [this] { RunCodeLinkAsync(); });
}

RelayCommand& AiIntegrationViewModel::RunCodeUnlinkCommand() {
  return Command(runCodeUnlink_, [this] { RunCodeUnlinkAsync(); });
}

RelayCommand& AiIntegrationViewModel::BackToHomeCommand() {
  return Command(backToHome_, [this] {
    // Home appears at once with the earlier statuses, and the refresh then replaces them. The
    // refresh may wait on a worker, so the opposite order would hold the old page open meanwhile.
    SetScreen(AiScreen::Home);
    RefreshAsync();
  });
}

RelayCommand& AiIntegrationViewModel::CloseCommand() {
  return Command(close_, [this] {
    if (CloseWindow) CloseWindow();
  });
}

RelayCommand& AiIntegrationViewModel::OpenClaudeDownloadCommand() {
  return Command(openClaudeDownload_, [this] { OpenPage(ClaudeDownloadPage()); });
}

RelayCommand& AiIntegrationViewModel::OpenUsageCommand() {
  return Command(openUsage_, [this] { OpenPage(UsagePage()); });
}

RelayCommand& AiIntegrationViewModel::CopyDetailsCommand() {
  return Command(copyDetails_, [this] {
    if (CopyToClipboardAsync) CopyToClipboardAsync(detailsLog_);
  });
}

RelayCommand& AiIntegrationViewModel::ChangeMcpPathCommand() {
  return Command(changeMcpPath_, [this] { ChangeMcpPathAsync(); });
}

RelayCommand& AiIntegrationViewModel::ChangeDesktopConfigPathCommand() {
  return Command(changeDesktopConfigPath_, [this] { ChangeDesktopConfigPathAsync(); });
}

RelayCommand& AiIntegrationViewModel::ChangeClaudePathCommand() {
  return Command(changeClaudePath_, [this] { ChangeClaudePathAsync(); });
}

void AiIntegrationViewModel::OpenPage(const std::string& page) {
  ShellOpen::OpenAsync(
      page,
      [this](const std::string& message) {
        // The callback is looked up when the message arrives, so one assigned after the page was
        // requested still receives it.
        if (ShowWarningAsync) ShowWarningAsync(message);
      },
      PageOpener);
}

// Keeps the busy flag set while the work runs and clears it on both the normal and the throwing
// path before passing the exception on. The flag is a plain bool, not a counter: a nested call
// would clear it while the outer work was still running.
void AiIntegrationViewModel::RunBusyAsync(const std::function<void()>& work) {
  Set(isBusy_, true, Properties::IsBusy, {Properties::IsNotBusy});
  try {
    work();
  } catch (...) {
    Set(isBusy_, false, Properties::IsBusy, {Properties::IsNotBusy});
    throw;
  }
  Set(isBusy_, false, Properties::IsBusy, {Properties::IsNotBusy});
}

void AiIntegrationViewModel::RefreshAsync() {
  RunBusyAsync([this] {
    // This must come first: it sets mcpPath_ and mcpMissing_, which the next two steps read.
    RefreshMcp();
    RefreshDesktop();
    RefreshCodeAsync();
  });
}

// Picks the server path and records whether it can be used. An override that is not a regular file
// stays in the box but counts as missing: with an override of /x/server that has been deleted,
// mcpPath_ is still /x/server, mcpMissing_ becomes true and the hint is filled.
void AiIntegrationViewModel::RefreshMcp() {
  Set(mcpPathLabel_, Loc::Format("AiLink.McpPath", backend_->McpFileName()), Properties::McpPathLabel);
  std::optional<std::string> candidate;
  // A set override rules out the default even when its file is gone, so the user's choice is not
  // silently swapped for another program.
  if (mcpPathOverride_) {
    if (FileExists(*mcpPathOverride_)) candidate = mcpPathOverride_;
  } else {
    try {
      candidate = backend_->DefaultMcpPath();
    } catch (...) {
      ErrorReporting::ReportCaught(std::current_exception(), "Gui.AiLink.RefreshMcp");
    }
  }
  // The override comes first, then the detected default, then an empty string.
  SetMcpPath(mcpPathOverride_.value_or(candidate.value_or("")));
  // CommitMcpPathAsync compares the typed text with this value to tell a real edit from an
  // unchanged box.
  lastCommittedMcpPath_ = mcpPath_;
  Set(mcpMissing_, !candidate.has_value(), Properties::McpMissing, {Properties::HasMcp});
  // Stays empty when a program was found, which clears a hint left by an earlier refresh.
  std::string hint;
  if (!candidate)
    hint = Loc::Format(backend_->IsTranslocated() ? "AiLink.McpTranslocated" : "AiLink.McpMissing",
                       backend_->McpFileName());
  Set(mcpHint_, hint, Properties::McpHint);
}

void AiIntegrationViewModel::RefreshDesktop() {
  // Cleared first, so a skipped inspection does not leave the previous result behind.
  desktopState_.reset();
  desktopCommand_.reset();
  desktopUnreadable_ = false;
  try {
    Set(desktopConfigPath_, configPathOverride_.value_or(backend_->DefaultDesktopConfigPath()),
        Properties::DesktopConfigPath);
    Set(desktopFound_, backend_->DesktopConfigFolderExists(desktopConfigPath_), Properties::DesktopFound);
    if (desktopFound_ && !mcpMissing_) {
      const auto inspection =
          Ai::DesktopConfigEditor::Inspect(backend_->ReadDesktopConfig(desktopConfigPath_), mcpPath_);
      desktopState_ = inspection.State;
      desktopCommand_ = inspection.Command;
    }
  } catch (...) {
    // Unreadable or malformed files are the user's to mend, not failures to report.
    try {
      // Rethrowing inside the handler sorts the exception by type. The first two handlers swallow
      // it, the last reports it, and all three continue with the unreadable state set below.
      throw;
    } catch (const Ai::JsonConfigError&) {
    } catch (const std::system_error&) {
    } catch (...) {
      ErrorReporting::ReportCaught(std::current_exception(), "Gui.AiLink.RefreshDesktop");
    }
    // StatusText tests found before unreadable, so without this a failure could be shown as not
    // found.
    Set(desktopFound_, true, Properties::DesktopFound);
    desktopState_.reset();
    desktopCommand_.reset();
    desktopUnreadable_ = true;
  }
  // Without a server program nothing was inspected: "found" is all that is known.
  Set(desktopStatus_,
      desktopFound_ && mcpMissing_ && !desktopUnreadable_
          ? Loc::Get("AiLink.Found")
          : StatusText(desktopFound_, desktopState_, desktopUnreadable_, false),
      Properties::DesktopStatus);
  Set(desktopCanLink_, desktopFound_ && !mcpMissing_ && !desktopUnreadable_, Properties::DesktopCanLink);
  // Unlinking needs everything linking needs plus an existing registration: a NotLinked result
  // gives link true and unlink false, while LinkedElsewhere gives true for both.
  Set(desktopCanUnlink_, desktopCanLink_ && IsLinked(desktopState_), Properties::DesktopCanUnlink);
  Set(desktopLinkButton_, LinkButtonText(desktopState_), Properties::DesktopLinkButton);
}

// Works in two stages: it publishes an interim status with both actions disabled, then replaces it
// once the worker has inspected the registration. Returning early or failing in the inspection
// leaves the actions disabled.
void AiIntegrationViewModel::RefreshCodeAsync() {
  // An override is taken as it stands, with no check that the file exists, and it skips the
  // search.
  std::string claude = claudePathOverride_.value_or("");
  if (!claudePathOverride_) {
    try {
      claude = backend_->FindClaude().value_or("");
    } catch (...) {
      ErrorReporting::ReportCaught(std::current_exception(), "Gui.AiLink.FindClaude");
    }
  }
  Set(claudePath_, claude, Properties::ClaudePath, {Properties::CodeRemoveCommandLine});
  Set(codeFound_, !claudePath_.empty(), Properties::CodeFound);
  codeState_.reset();
  codeCommand_.reset();
  const std::string found = Loc::Get("AiLink.Found") + " / ";
  // Set before the wait below, because the window keeps handling events during it and can show
  // that a check is in progress.
  Set(codeStatus_, codeFound_ ? found + Loc::Get("AiLink.Checking") : Loc::Get("AiLink.NotFound"),
      Properties::CodeStatus);
  Set(codeCanLink_, false, Properties::CodeCanLink);
  Set(codeCanUnlink_, false, Properties::CodeCanUnlink);
  Set(codeLinkButton_, LinkButtonText(std::nullopt), Properties::CodeLinkButton);
  if (!codeFound_) return;
  // With no server path there is nothing to compare a registration with, so the status goes back
  // from checking to plain found.
  if (mcpMissing_) {
    Set(codeStatus_, Loc::Get("AiLink.Found"), Properties::CodeStatus);
    return;
  }
  try {
    // The worker reads these copies because the window stays alive during the wait and the members
    // could change on the user-interface thread. Capturing them by reference works because
    // AwaitWorker returns after the work is done.
    const std::string path = claudePath_, mcp = mcpPath_;
    const auto inspection = AwaitWorker([&] { return backend_->InspectCode(path, mcp); });
    codeState_ = inspection.State;
    codeCommand_ = inspection.Command;
    // A registration that points elsewhere but yielded no command is shown as unknown, although
    // unlinking it stays possible.
    Set(codeStatus_, StatusText(true, codeState_, false, codeState_ == LinkState::LinkedElsewhere && !codeCommand_),
        Properties::CodeStatus);
    Set(codeCanLink_, true, Properties::CodeCanLink);
    Set(codeCanUnlink_, IsLinked(codeState_), Properties::CodeCanUnlink);
    Set(codeLinkButton_, LinkButtonText(codeState_), Properties::CodeLinkButton);
  } catch (...) {
    ErrorReporting::ReportCaught(std::current_exception(), "Gui.AiLink.RefreshCode");
    Set(codeStatus_, found + Loc::Get("AiLink.State.CheckFailed"), Properties::CodeStatus);
  }
}

// The first matching case wins: not found, then unreadable, then unknown or not inspected, and
// last the link state itself. For example, found with an empty state and both flags false gives
// the unknown text.
std::string AiIntegrationViewModel::StatusText(bool found, std::optional<LinkState> state, bool unreadable,
                                               bool unknown) const {
  if (!found) return Loc::Get("AiLink.NotFound");
  std::string_view key = "AiLink.State.Unknown";
  if (unreadable)
    key = "AiLink.State.Unreadable";
  else if (unknown || !state)
    key = "AiLink.State.Unknown";
  else if (*state == LinkState::NotLinked)
    key = "AiLink.State.NotLinked";
  else if (*state == LinkState::LinkedHere)
    key = "AiLink.State.LinkedHere";
  else
    key = "AiLink.State.LinkedElsewhere";
  return Loc::Get("AiLink.Found") + " / " + Loc::Get(key);
}

std::string AiIntegrationViewModel::LinkButtonText(std::optional<LinkState> state) const {
  return Loc::Get(IsLinked(state) ? "AiLink.Btn.Relink" : "AiLink.Btn.Link");
}

// Copies the last inspection into the page fields, so it has to run again after any RefreshDesktop
// done while the page is open.
void AiIntegrationViewModel::PrepareDesktopScreen() {
  Set(currentCommand_, desktopCommand_.value_or(Loc::Get("AiLink.None")), Properties::CurrentCommand);
  Set(newCommand_, mcpPath_, Properties::NewCommand);
  Set(showElsewhereWarning_, desktopState_ == LinkState::LinkedElsewhere, Properties::ShowElsewhereWarning);
}

void AiIntegrationViewModel::PrepareCodeScreen() {
  // With no command known, LinkedElsewhere reads as unknown rather than none, since a registration
  // does exist.
  std::string current = codeCommand_.value_or(
      Loc::Get(codeState_ == LinkState::LinkedElsewhere ? "AiLink.State.Unknown" : "AiLink.None"));
  Set(currentCommand_, current, Properties::CurrentCommand);
  Set(newCommand_, mcpPath_, Properties::NewCommand);
  // The flag is shared with the desktop page, so it is cleared here to drop a warning set there.
  Set(showElsewhereWarning_, false, Properties::ShowElsewhereWarning);
  Set(codeCommandLine_, CodeAddCommandLine(), Properties::CodeCommandLine);
}

// Turns the text in the box into an override and refreshes everything, unless it names the same
// path as the last refresh.
void AiIntegrationViewModel::CommitMcpPathAsync() {
  const std::string typed = MainViewModel::NormalizeTypedPath(mcpPath_);
  if (Core::Common::PathIdentity::Comparer().Equals(typed, lastCommittedMcpPath_)) {
    // Restores the committed spelling, dropping differences that the comparison ignores.
    SetMcpPath(lastCommittedMcpPath_);
    return;
  }
  if (typed.empty()) {
    // Clearing the box returns to the detected default.
    mcpPathOverride_.reset();
  } else {
    std::error_code error;
    const auto full = std::filesystem::absolute(typed, error);
    // Normalising works on the text alone, so /a/b/../c becomes /a/c without following links. If
    // no absolute form can be made, the typed text is kept.
    mcpPathOverride_ = error ? typed : full.lexically_normal().string();
  }
  RefreshAsync();
}

// An unset callback and a picker that throws both give an empty result, which callers treat as no
// change.
std::optional<std::string> AiIntegrationViewModel::PickAsync(const std::string& title, const std::string& current) {
  if (!PickFileAsync) return std::nullopt;
  try {
    return PickFileAsync(title, current.empty() ? std::nullopt : std::optional<std::string>(current));
  } catch (...) {
    ErrorReporting::ReportCaught(std::current_exception(), "Gui.AiLink.Pick");
    return std::nullopt;
  }
}

void AiIntegrationViewModel::ChangeMcpPathAsync() {
  const auto picked = PickAsync(Loc::Format("AiLink.Picker.Mcp", backend_->McpFileName()), mcpPath_);
  if (!picked) return;
  mcpPathOverride_ = picked;
  // Both products are compared with the server path, so a full refresh is needed.
  RefreshAsync();
}

void AiIntegrationViewModel::ChangeDesktopConfigPathAsync() {
  const auto picked = PickAsync(Loc::Get("AiLink.Picker.Config"), desktopConfigPath_);
  if (!picked) return;
  configPathOverride_ = picked;
  // The refresh has to precede the page update, which copies the command it finds. The server path
  // and Claude Code do not depend on this file and are left alone.
  RefreshDesktop();
  PrepareDesktopScreen();
}

void AiIntegrationViewModel::ChangeClaudePathAsync() {
  const auto picked = PickAsync(Loc::Get("AiLink.Picker.Claude"), claudePath_);
  if (!picked) return;
  claudePathOverride_ = picked;
  // Marked busy because this check waits on a worker; the page is refilled afterwards from the new
  // result.
  RunBusyAsync([this] { RefreshCodeAsync(); });
  PrepareCodeScreen();
}

}  // namespace Ruvex::Gui
