/*
 * Keeps the window's display state behind read-only getters and changes it through one notifying
 * setter, so observers can follow each stored value. Three layers build on each other: optional
 * path overrides, the results of the last inspection, and the texts and flags derived from them.
 * The command accessors hand out lazily created objects, and the run commands reach one procedure
 * per product, with a bool choosing between linking and unlinking. The window fills the callbacks
 * and calls RefreshAsync to get the first real values, since construction inspects nothing.
 */
#pragma once
// The state and logic of the AI-integration window: where the MCP server
// program is, how Claude Desktop and Claude Code register it, the four
// confirmation pages and the procedures that connect and disconnect it, shown
// step by step on a result screen with a details log to copy.
//
// Everything runs on the user-interface thread; a call that waits on another
// program runs on a worker while a local event loop keeps the window alive
// (AwaitWorker), so the operations named "...Async" return when their work is
// done. The window fills the callbacks; an unset callback is skipped.

#include <functional>
#include <initializer_list>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "Ruvex.UseCase/Platform/ProcessOutcome.h"
#include "RuvexGui/Services/AiIntegration/IAiIntegrationBackend.h"
#include "RuvexGui/Services/ShellOpen.h"
#include "RuvexGui/ViewModels/RelayCommand.h"
#include "RuvexGui/ViewModels/StepItem.h"
#include "RuvexGui/ViewModels/ViewModelBase.h"

namespace Ruvex::Gui {

// Linking and unlinking have their own confirmation pages for each product, while Result is shared
// and relies on ResultIsDesktop() to tell the two apart.
enum class AiScreen { Home = 0, DesktopLink = 1, DesktopUnlink = 2, CodeLink = 3, CodeUnlink = 4, Result = 5 };

class AiIntegrationViewModel : public ViewModelBase {
 public:
  using Backend = AiIntegration::IAiIntegrationBackend;
  using LinkState = AiIntegration::LinkState;

  // The pages opened by the two link buttons.
  static std::string ClaudeDownloadPage();
  static std::string UsagePage();

  // Shares ownership of the backend, which must not be null because the refresh methods use it
  // unchecked.
  explicit AiIntegrationViewModel(std::shared_ptr<Backend> backend);

  // Callbacks.
  std::function<std::optional<std::string>(const std::string& title, const std::optional<std::string>& current)>
      PickFileAsync;
  // CopyDetailsCommand passes the whole details log here.
  std::function<void(const std::string& text)> CopyToClipboardAsync;
  std::function<bool()> ConfirmDesktopQuitAsync;
  std::function<void()> CloseWindow;
  // Receives the message when a web page could not be opened.
  std::function<void(const std::string& message)> ShowWarningAsync;
  // Opens a web page; the default application when unset.
  ShellOpen::Opener PageOpener;

  // Observable properties.
  AiScreen Screen() const { return screen_; }
  bool ResultIsDesktop() const { return resultIsDesktop_; }
  bool IsBusy() const { return isBusy_; }
  const std::string& McpPathLabel() const { return mcpPathLabel_; }
  const std::string& McpPath() const { return mcpPath_; }
  // Stores the edited text without acting on it; CommitMcpPathAsync makes it take effect.
  void SetMcpPath(std::string path);
  // True when the override is not a regular file, or when there is no override and no default was
  // found. McpPath() can still hold text in that case.
  bool McpMissing() const { return mcpMissing_; }
  const std::string& McpHint() const { return mcpHint_; }
  // Also true when reading the configuration failed, so that the status can say unreadable.
  bool DesktopFound() const { return desktopFound_; }
  const std::string& DesktopStatus() const { return desktopStatus_; }
  bool DesktopCanLink() const { return desktopCanLink_; }
  bool DesktopCanUnlink() const { return desktopCanUnlink_; }
  const std::string& DesktopLinkButton() const { return desktopLinkButton_; }
  bool CodeFound() const { return codeFound_; }
  const std::string& CodeStatus() const { return codeStatus_; }
  // False while a check is running and after one that failed, so linking waits for a completed
  // inspection.
  bool CodeCanLink() const { return codeCanLink_; }
  bool CodeCanUnlink() const { return codeCanUnlink_; }
  const std::string& CodeLinkButton() const { return codeLinkButton_; }
  const std::string& DesktopConfigPath() const { return desktopConfigPath_; }
  // Empty when no program was found.
  const std::string& ClaudePath() const { return claudePath_; }
  // Shared by the desktop and code pages and filled just before either one opens. It holds a
  // localized placeholder when no command is known.
  const std::string& CurrentCommand() const { return currentCommand_; }
  const std::string& NewCommand() const { return newCommand_; }
  bool ShowElsewhereWarning() const { return showElsewhereWarning_; }
  // A copy made when the code page is prepared, whereas CodeAddCommandLine() builds the line again
  // from the current paths.
  const std::string& CodeCommandLine() const { return codeCommandLine_; }
  const std::string& ResultTitle() const { return resultTitle_; }
  bool ResultIsFailure() const { return resultIsFailure_; }
  const std::string& ResultNote() const { return resultNote_; }
  bool ShowUsage() const { return showUsage_; }
  const std::string& ErrorLog() const { return errorLog_; }
  // Changes raise "Steps".
  const std::vector<StepItem>& Steps() const { return steps_; }
  const std::string& DetailsLog() const { return detailsLog_; }

  // Computed properties.
  bool IsHome() const { return screen_ == AiScreen::Home; }
  bool IsDesktopLink() const { return screen_ == AiScreen::DesktopLink; }
  bool IsDesktopUnlink() const { return screen_ == AiScreen::DesktopUnlink; }
  bool IsCodeLink() const { return screen_ == AiScreen::CodeLink; }
  bool IsCodeUnlink() const { return screen_ == AiScreen::CodeUnlink; }
  bool IsResult() const { return screen_ == AiScreen::Result; }
  bool IsNotBusy() const { return !isBusy_; }
  bool HasMcp() const { return !mcpMissing_; }
  // Needs both a failure and some text, so a failure with an empty log gives false.
  bool ShowErrorLog() const { return resultIsFailure_ && !errorLog_.empty(); }
  std::string WindowTitle() const;
  std::string CodeAddCommandLine() const;
  std::string CodeRemoveCommandLine() const;

  // Called by the window when it has opened, and when the path box is committed.
  void RefreshAsync();
  // Reads the text from McpPath(), so the window must pass its edit through SetMcpPath first.
  void CommitMcpPathAsync();

  // Each accessor returns the same object on every call, and the reference is valid as long as
  // this view model.
  RelayCommand& OpenDesktopLinkCommand();
  RelayCommand& OpenDesktopUnlinkCommand();
  RelayCommand& OpenCodeLinkCommand();
  RelayCommand& OpenCodeUnlinkCommand();
  RelayCommand& RunDesktopLinkCommand();
  RelayCommand& RunDesktopUnlinkCommand();
  RelayCommand& RunCodeLinkCommand();
  RelayCommand& RunCodeUnlinkCommand();
  RelayCommand& BackToHomeCommand();
  RelayCommand& CloseCommand();
  RelayCommand& OpenClaudeDownloadCommand();
  RelayCommand& OpenUsageCommand();
  RelayCommand& CopyDetailsCommand();
  RelayCommand& ChangeMcpPathCommand();
  RelayCommand& ChangeDesktopConfigPathCommand();
  RelayCommand& ChangeClaudePathCommand();

  // The procedures behind the run commands.
  void RunDesktopLinkAsync() { RunDesktopAsync(true); }
  void RunDesktopUnlinkAsync() { RunDesktopAsync(false); }
  void RunCodeLinkAsync() { RunCodeAsync(true); }
  void RunCodeUnlinkAsync() { RunCodeAsync(false); }

 private:
  struct DesktopRun;

  // Notifies the property and then its dependents, changing before and changed after the store.
  template <class T>
  void Set(T& field, T value, PropertyName name, std::initializer_list<PropertyName> dependents = {}) {
    // An equal value raises nothing, which lets the refresh methods set every property without
    // causing needless updates. Both arguments must have the same type T, so a string field takes
    // a std::string and not a literal.
    if (field == value) return;
    RaiseChanging(name);
    for (auto dependent : dependents) RaiseChanging(dependent);
    // Handlers of the changing notices still read the old value, and handlers of the changed
    // notices read the new one, including through computed dependents. Going from Home to
    // CodeLink, IsCodeLink() is false during the first round and true during the second.
    field = std::move(value);
    RaiseChanged(name);
    for (auto dependent : dependents) RaiseChanged(dependent);
  }
  void SetScreen(AiScreen screen);
  RelayCommand& Command(std::unique_ptr<RelayCommand>& slot, std::function<void()> body);
  // Not meant to be nested, since the end of an inner call clears the busy flag for the outer one
  // too.
  void RunBusyAsync(const std::function<void()>& work);

  void RefreshMcp();
  void RefreshDesktop();
  void RefreshCodeAsync();
  // Here unknown means that a registration exists but its command could not be told; an empty
  // state gives the same text.
  std::string StatusText(bool found, std::optional<LinkState> state, bool unreadable, bool unknown) const;
  std::string LinkButtonText(std::optional<LinkState> state) const;
  void PrepareDesktopScreen();
  void PrepareCodeScreen();
  std::optional<std::string> PickAsync(const std::string& title, const std::string& current);
  void ChangeMcpPathAsync();
  void ChangeDesktopConfigPathAsync();
  void ChangeClaudePathAsync();
  void OpenPage(const std::string& page);

  // Result screen and steps.
  void BeginResult(bool isDesktop);
  void BeginStep(const std::string& title);
  void AddStep(const std::string& title, const std::optional<std::string>& detail, StepStatus status, bool mono);
  void FailRunningStep(const std::exception_ptr& failure, const std::optional<std::string>& fallbackTitle);
  void FinishSuccess(const std::string& title, bool showUsage, const std::string& note);
  void FinishFailure(const std::string& title);
  void SetSteps(std::vector<StepItem> steps);

  // Procedures.
  void RunDesktopAsync(bool link);
  void RunDesktopStepsAsync(bool link);
  bool WriteDesktopStep(bool link, const std::optional<std::string>& backupPath);
  std::string RevertDesktop(const std::optional<std::string>& backupPath);
  void TryRestartDesktopAfterFailure();
  void AddStartStep(bool started, const std::string& message);
  bool SelfCheckStepAsync();
  void RunCodeAsync(bool link);
  std::string FailureSummary(const UseCase::ProcessOutcome& outcome) const;
  void RecordCommand(const std::string& commandLine, const UseCase::ProcessOutcome& outcome);
  std::string BuildErrorLog(const std::string& commandLine, const UseCase::ProcessOutcome& outcome) const;

  std::shared_ptr<Backend> backend_;
  // Empty means that the detected default is used. Once set, it wins even if its file is missing,
  // until the path box is committed empty.
  std::optional<std::string> mcpPathOverride_;
  // The path shown by the last refresh, kept apart from mcpPath_ because that one follows edits
  // that are not yet committed.
  std::string lastCommittedMcpPath_;
  std::optional<std::string> configPathOverride_;
  std::optional<std::string> claudePathOverride_;
  // Empty when nothing was inspected or the read failed; desktopUnreadable_ tells the two cases
  // apart.
  std::optional<LinkState> desktopState_;
  std::optional<std::string> desktopCommand_;
  bool desktopUnreadable_ = false;
  std::optional<LinkState> codeState_;
  // May be empty although codeState_ says LinkedElsewhere, a combination that is displayed as
  // unknown.
  std::optional<std::string> codeCommand_;
  std::string detailsLog_;
  std::vector<StepItem> steps_;

  AiScreen screen_ = AiScreen::Home;
  bool resultIsDesktop_ = false;
  bool isBusy_ = false;
  std::string mcpPathLabel_;
  std::string mcpPath_;
  // RefreshMcp gives this its first checked value, and the desktop and code checks read it, so it
  // must be up to date before they run.
  bool mcpMissing_ = false;
  std::string mcpHint_;
  bool desktopFound_ = false;
  std::string desktopStatus_;
  bool desktopCanLink_ = false;
  bool desktopCanUnlink_ = false;
  std::string desktopLinkButton_;
  bool codeFound_ = false;
  std::string codeStatus_;
  bool codeCanLink_ = false;
  bool codeCanUnlink_ = false;
  std::string codeLinkButton_;
  std::string desktopConfigPath_;
  std::string claudePath_;
  std::string currentCommand_;
  std::string newCommand_;
  // Can become true for the desktop page; preparing the code page resets it.
  bool showElsewhereWarning_ = false;
  std::string codeCommandLine_;
  std::string resultTitle_;
  bool resultIsFailure_ = false;
  std::string resultNote_;
  bool showUsage_ = false;
  std::string errorLog_;

  // Each slot stays null until its command is first requested. Holding the commands by pointer
  // keeps their addresses fixed for callers that store the returned reference.
  std::unique_ptr<RelayCommand> openDesktopLink_, openDesktopUnlink_, openCodeLink_, openCodeUnlink_, runDesktopLink_,
      runDesktopUnlink_, runCodeLink_, runCodeUnlink_, backToHome_, close_, openClaudeDownload_, openUsage_,
      copyDetails_, changeMcpPath_, changeDesktopConfigPath_, changeClaudePath_;
};

}  // namespace Ruvex::Gui
