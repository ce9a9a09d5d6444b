/*
 * Carries out the main window's commands around a comparison: opening outputs, web pages and
 * folders, moving or deleting the work folders, resetting the settings, and the start-up and
 * update checks. Dialogs are reached through callbacks that may be unset, and the commands test
 * for that before calling. Outputs are opened inside OpenOutputsAsync, which turns a failure to
 * open into a warning. Choices that must outlast the program are put into settings_ first and then
 * written by PersistSettings.
 */
#include <atomic>
#include <filesystem>
#include <system_error>
#include <thread>

#include "Ruvex.Localization/Loc.h"
#include "Ruvex.UseCase/AppPaths.h"
#include "Ruvex.UseCase/Diagnostics/AppVersion.h"
#include "Ruvex.UseCase/Platform/FileSystem.h"
#include "Ruvex.UseCase/ProductSite.h"
#include "Ruvex.UseCase/Sessions/WorkFolders.h"
#include "Ruvex.UseCase/Telemetry/ErrorReporting.h"
#include "Ruvex.UseCase/Updates/NoticeDecision.h"
#include "Ruvex.UseCase/Windows/OutputOpener.h"
#include "Ruvex.UseCase/Windows/WindowArranger.h"
#include "Ruvex.UseCase/Windows/WindowPlatform.h"
#include "RuvexGui/Services/ShellOpen.h"
#include "RuvexGui/Services/UiDispatch.h"
#include "RuvexGui/Services/UpdateCheckService.h"
#include "RuvexGui/Services/WorkerAwait.h"
#include "RuvexGui/ViewModels/MainViewModel.Prepared.h"

namespace Ruvex::Gui {

using Localization::Loc;
using UseCase::OutputOpener;
using UseCase::WindowArranger;

namespace {

std::string SitePage(std::string_view path) {
  std::string top = UseCase::ProductSite::Default().TopPage();
  // The paths passed in begin with a slash, so one at the end of the top page is dropped;
  // otherwise the joined address would have two in a row.
  if (!top.empty() && top.back() == '/') top.pop_back();
  return top + std::string(path);
}

}  // namespace

// --- outputs ----------------------------------------------------------------------

namespace {

// The system's text of an opening failure, said once: a program that could
// not be started carries that text both as its message and as its code.
std::string OpenFailureText(const std::exception& failure) {
  const std::string what = failure.what();
  if (const auto* system = dynamic_cast<const std::system_error*>(&failure)) {
    const std::string code = system->code().message();
    // With the code text "No such file", a message of "No such file: No such file" is cut to the
    // single text. A message that says more stays whole.
    if (what == code + ": " + code) return code;
  }
  return what;
}

std::vector<WindowArranger::BookEntry> TwoWayBooks(const std::string& first, const std::optional<std::string>& second) {
  if (!second) return {{first, UseCase::WindowSlot::Full}};
  return {{first, UseCase::WindowSlot::LeftHalf}, {*second, UseCase::WindowSlot::RightHalf}};
}

}  // namespace

void MainViewModel::OpenOutputsAsync(const std::function<void()>& open) {
  try {
    open();
  } catch (const std::exception& failure) {
    // Only a failure to open a file becomes a warning; other exceptions go on to the caller.
    if (!OutputOpener::IsOpenFailure(failure)) throw;
    ShowWarning(Loc::Format("Vm.OpenFailed", OpenFailureText(failure)));
  }
}

// Side by side where this system can place windows, in the background and
// never awaited: the run ends while the windows are still being placed, and
// a file that does not open is told from there. Where it cannot (Linux), the
// outputs open here one by one, in the order the arrangement uses, so that a
// failure is shown as when nothing is arranged.
void MainViewModel::ArrangeOrOpenOneByOne(std::vector<WindowArranger::BookEntry> books, const OptText& report) {
  UseCase::IWindowPlatform* const platform = UseCase::WindowPlatform::Current();
  if (platform == nullptr) {
    WindowArranger::OpenAll(books, report, OpenFile);
    return;
  }
  // Shared by all copies of the opener. exchange gives false only to the first failure, so several
  // files that fail to open lead to one warning.
  auto told = std::make_shared<std::atomic<bool>>(false);
  // The detached thread can outlive this object, so the opener owns copies of what it needs.
  // `this` is used only inside the posted call, after alive_ has shown that the object still
  // exists.
  auto opener = [this, openFile = OpenFile, alive = std::weak_ptr<bool>(alive_), told](const std::string& path) {
    try {
      openFile(path);
    } catch (const std::exception& failure) {
      if (OutputOpener::IsOpenFailure(failure) && !told->exchange(true))
        PostToUi([this, alive, text = Loc::Format("Vm.OpenFailed", OpenFailureText(failure))] {
          if (const auto living = alive.lock(); living && *living) ShowWarning(text);
        });
      // Thrown on, so that Arrange learns of the failure too and not only the user.
      throw;
    }
  };
  std::thread([books = std::move(books), report, opener = std::move(opener), platform] {
    try {
      WindowArranger::Arrange(books, report, opener, platform, WindowArranger::DefaultLimit);
    } catch (...) {
      // An exception that left the thread's function would end the whole program, so everything is
      // caught here.
      UseCase::Telemetry::ErrorReporting::ReportCaught(std::current_exception(), "Gui.Arrange");
    }
  }).detach();
}

void MainViewModel::AutoOpenAsync(const std::vector<std::string>& painted, const OptText& report) {
  OpenOutputsAsync([&] {
    // Stays empty unless painted sheets are both shown and to be placed side by side; AutoOpen
    // then has only OpenFile to work with.
    OutputOpener::Arrange arrange;
    if (ShowPaintedSheets() && ArrangeSideBySide())
      arrange = [this](const std::string& first, const OptText& second, const OptText& shownReport) {
        // A set ArrangeOutputs takes over the placing. Two outputs fill its left and right, so the
        // centre is passed as empty.
        if (ArrangeOutputs) return ArrangeOutputs(first, std::nullopt, second, shownReport);
        ArrangeOrOpenOneByOne(TwoWayBooks(first, second), shownReport);
      };
    OutputOpener::AutoOpen(ShowPaintedSheets(), painted, ShowResultReport(), report, OpenFile, arrange);
  });
}

void MainViewModel::AutoOpenThreeWayAsync(const UseCase::ThreeWayPainted& painted, const OptText& report) {
  OpenOutputsAsync([&] {
    OutputOpener::ArrangeThreeWay arrange;
    if (ShowPaintedSheets() && ArrangeSideBySide())
      arrange = [this](const OptText& left, const OptText& center, const OptText& right, const OptText& shownReport) {
        if (ArrangeOutputs) return ArrangeOutputs(left, center, right, shownReport);
        ArrangeOrOpenOneByOne(WindowArranger::ThreeWay(left, center, right), shownReport);
      };
    OutputOpener::AutoOpenThreeWay(ShowPaintedSheets(), painted.O, painted.A, painted.B, ShowResultReport(), report,
                                   OpenFile, arrange);
  });
}

void MainViewModel::OpenPage(const std::string& address) {
  ShellOpen::OpenAsync(
      address, [this](const std::string& message) { ShowWarning(message); }, OpenFile);
}

void MainViewModel::OpenThreeWayHelpAsync() { OpenPage(SitePage("/usage/three-way/")); }
void MainViewModel::OpenErrorReportPolicyAsync() { OpenPage(SitePage("/privacypolicy/#error-report")); }
void MainViewModel::OpenWebsiteAsync() { OpenPage(SitePage("/")); }

// --- work folders -------------------------------------------------------------------

void MainViewModel::OpenWorkFoldersAsync() {
  const std::string root = WorkRoot();
  const auto openFile = OpenFile;
  ShellOpen::OpenAsync(
      root, [this](const std::string& message) { ShowWarning(message); },
      [openFile](const std::string& target) {
        // Made as private as the default root: painted copies of protected
        // workbooks lie there decrypted.
        UseCase::Platform::CreatePrivateFolders(target);
        if (openFile) openFile(target);
      });
}

void MainViewModel::ChangeWorkFoldersAsync() {
  if (!PickWorkFolderAsync) return;
  OptText chosen;
  try {
    chosen = PickWorkFolderAsync(WorkRoot());
  } catch (const std::exception& failure) {
    UseCase::Telemetry::ErrorReporting::ReportCaught(std::current_exception(), "Gui.PickWorkFolder");
    ShowError(Loc::Format("Vm.PickError", failure.what()));
    return;
  }
  if (!chosen) return;
  // Trailing slashes go first, because filename() of a path that ends in one is empty and the
  // application's folder name would be added twice. A lone "/" is kept.
  std::string path = *chosen;
  while (path.size() > 1 && path.back() == '/') path.pop_back();
  // The root always ends in the application's own folder: with an identifier of "App", choosing
  // "/data" gives "/data/App", while "/data/App" stays as it is.
  if (std::filesystem::path(path).filename().string() != UseCase::AppPaths::ApplicationId)
    path = (std::filesystem::path(path) / UseCase::AppPaths::ApplicationId).string();
  settings_.WorkDirBase = path;
  UseCase::WorkFolders::SetRoot(path);
  PersistSettings();
}

void MainViewModel::DeleteWorkFoldersAsync() {
  // An unset ConfirmAsync counts as a yes here, and likewise when the settings are reset.
  if (ConfirmAsync && !ConfirmAsync(Loc::Get("Vm.DeleteWorkFoldersConfirm"))) return;
  const std::string root = WorkRoot();
  AwaitWorker([&] { return UseCase::WorkFolders::DeleteAll(root); });
}

// --- settings and the other windows --------------------------------------------------

void MainViewModel::ShowSettingsAsync() {
  if (ShowSettingsDialogAsync) ShowSettingsDialogAsync();
}

void MainViewModel::ShowAiIntegrationAsync() {
  if (ShowAiIntegrationDialogAsync) ShowAiIntegrationDialogAsync();
}

void MainViewModel::OpenSettingsFileAsync() {
  std::error_code error;
  // The settings file may not exist yet, so the current settings are saved to have something to
  // open. With the error_code form, a failed test reads as absent instead of throwing.
  if (!std::filesystem::exists(store_.Path(), error)) store_.Save(BuildSettings());
  ShellOpen::OpenAsync(
      store_.Path(), [this](const std::string& message) { ShowWarning(message); }, OpenFile);
}

void MainViewModel::ResetSettingsAsync() {
  if (ConfirmAsync && !ConfirmAsync(Loc::Get("Vm.ResetConfirm"))) return;
  const auto reset = store_.Reset();
  // What was prepared under the old options is dropped, so that the next run prepares again under
  // the reset ones.
  InvalidatePrepared();
  LoadFromSettings(reset);
}

// --- start-up flow and update checks ---------------------------------------------------

void MainViewModel::RunStartupFlowAsync() {
  const std::string current = UseCase::Diagnostics::AppVersion::Current();
  const auto notice =
      UseCase::Updates::NoticeDecision::Decide(settings_.AgreedEulaVersion, settings_.LastNoticeVersion, current);
  if (notice == UseCase::Updates::StartupNotice::ConsentRequired) {
    if (!ShowConsentAsync) return;
    const auto consent = ShowConsentAsync();
    // Declining stores no agreed version and asks the program to end. The return also skips the
    // update check below, so no request is made without consent.
    if (!consent) {
      if (RequestShutdown) RequestShutdown();
      return;
    }
    SetAppLocale(consent->Locale);
    SetSendErrorInfo(consent->SendTelemetry);
    settings_.AgreedEulaVersion = current;
    // The version just agreed to is recorded as noticed too, so that both records name the running
    // version.
    settings_.LastNoticeVersion = current;
    PersistSettings();
  } else if (notice == UseCase::Updates::StartupNotice::NewVersionNotice) {
    // Must be worked out before LastNoticeVersion is overwritten below, since it compares the
    // former value with the current version.
    const bool reveal = UseCase::Updates::NoticeDecision::ShouldRevealSettings(settings_.LastNoticeVersion, current);
    if (reveal) SetShowSettings(true);
    settings_.LastNoticeVersion = current;
    // Saved before the prompts open, so the record does not depend on how they are answered or
    // closed.
    PersistSettings();
    if (ConfirmAsync && ConfirmAsync(Loc::Get("Vm.NewVersionPrompt"))) OpenPage(ReleaseNotesUrlFor(current));
    if (reveal && ShowSettingsDialogAsync) ShowSettingsDialogAsync();
  }
  CheckForUpdatesOnStartupAsync();
}

void MainViewModel::CheckForUpdatesOnStartupAsync() {
  if (!CheckUpdates()) return;
  // A check is due when none was recorded or when the full interval has passed since the last one.
  if (settings_.LastCheckUpdates &&
      std::chrono::system_clock::now() < settings_.LastCheckUpdates->Utc + UpdateCheckInterval)
    return;
  const auto result = CheckForUpdatesUntilClosed();
  // The window may have closed during the wait. A check cut short by that must not be recorded as
  // done, and no dialog may open.
  if (IsClosed()) return;
  RecordUpdateChecked();
  // At start-up only an available update opens a dialog, whereas CheckForUpdatesAsync passes on
  // whatever the outcome was.
  if (result.Outcome == UseCase::Updates::UpdateCheckOutcome::UpdateAvailable && ShowUpdateNoticeAsync)
    ShowUpdateNoticeAsync(result);
}

void MainViewModel::CheckForUpdatesAsync() {
  const auto result = CheckForUpdatesUntilClosed();
  if (IsClosed()) return;
  RecordUpdateChecked();
  if (ShowUpdateNoticeAsync) ShowUpdateNoticeAsync(result);
}

// The window's closing ends a request in flight, so that the program does
// not wait for a slow server to end.
UseCase::Updates::UpdateCheckResult MainViewModel::CheckForUpdatesUntilClosed() {
  // A set RunUpdateCheckAsync replaces the service altogether and is not given the closing token.
  if (RunUpdateCheckAsync) return RunUpdateCheckAsync();
  return UpdateCheckService(UpdateCheckService::DefaultManifestUrl(), UseCase::Diagnostics::AppVersion::Current())
      .CheckAsync(closing_.Token());
}

void MainViewModel::RecordUpdateChecked() {
  settings_.LastCheckUpdates = UseCase::DateTimeOffset::Now();
  PersistSettings();
}

std::string MainViewModel::ReleaseNotesUrlFor(std::string_view version) {
  // Everything from the first "+" or "-" is cut and dots become hyphens, so "1.2.3-beta+5" leads
  // to "/releasenotes/v1-2-3/". With neither sign, find_first_of gives npos and substr keeps the
  // whole version.
  std::string core(version.substr(0, version.find_first_of("+-")));
  for (auto& c : core)
    if (c == '.') c = '-';
  return SitePage("/releasenotes/v" + core + "/");
}

}  // namespace Ruvex::Gui
