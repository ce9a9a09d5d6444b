/*
 * Keeps the state the main window shows and declares the operations that change it. Reading is
 * direct: option getters look into one settings record, target getters into an array indexed by
 * TargetSlot, and the run flags have plain fields. Writing goes through setters and private
 * helpers, with property names passed to Notify. Work and input from the user reach the class from
 * two sides, the command objects it owns and the callbacks it is given. Two shared signals cover
 * its end: closing_ for runs when the window closes, and alive_ for deliveries that arrive after
 * destruction.
 */
#pragma once
// The main window's view model: the comparison mode, the targets A, B and O,
// the options (each one saved to the settings file when it changes), the run
// state with its log, and the commands. It never touches a window: pickers,
// prompts, dialogs, editors and quitting go through the callbacks below,
// which the main window fills; a step whose callback is empty is skipped.
//
// Everything runs on the user-interface thread. The "Async" members wait for
// workers and dialogs without freezing the windows (WorkerAwait.h) and return
// when the whole operation is over.

#include <array>
#include <chrono>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <type_traits>
#include <utility>
#include <vector>

#include "Ruvex.Core/Common/CancellationToken.h"
#include "Ruvex.Core/Comparison/ComparisonOptions.h"
#include "Ruvex.Core/Comparison/Pins/SheetPairAdjustments.h"
#include "Ruvex.Core/Matching/Correspondence.h"
#include "Ruvex.Excel/Errors/BookReadDiagnostics.h"
#include "Ruvex.Excel/ExcelReader.h"
#include "Ruvex.UseCase/DateTimeOffset.h"
#include "Ruvex.UseCase/RunLog/LogEntry.h"
#include "Ruvex.UseCase/RunLog/LogText.h"
#include "Ruvex.UseCase/Runners/SourceStamp.h"
#include "Ruvex.UseCase/Runners/ThreeWayPainted.h"
#include "Ruvex.UseCase/Sessions/ComparisonKind.h"
#include "Ruvex.UseCase/Sessions/ComparisonRows.h"
#include "Ruvex.UseCase/Sessions/SheetSnapshot.h"
#include "Ruvex.UseCase/Settings/AppSettings.h"
#include "Ruvex.UseCase/Settings/SettingsStore.h"
#include "Ruvex.UseCase/Updates/UpdateCheckResult.h"
#include "Ruvex.UseCase/Windows/WindowArranger.h"
#include "RuvexGui/Services/FilePasswordPort.h"
#include "RuvexGui/ViewModels/ConsentResult.h"
#include "RuvexGui/ViewModels/RelayCommand.h"
#include "RuvexGui/ViewModels/ViewModelBase.h"

namespace Ruvex::UseCase {
// Forward declarations are enough because the callbacks name such a type only behind a shared_ptr.
// Code that looks inside one of these contexts has to include its full header.
struct BookComparisonContext;
class FolderComparisonContext;
class TreeComparisonContext;
}  // namespace Ruvex::UseCase

namespace Ruvex::Gui {

// The dialog callbacks take these editors by shared_ptr, so this header does not need their
// definitions.
class PairingEditViewModel;
class SheetAdjustEditViewModel;

// Folder stands for two of the four modes on offer: recursive_ decides between a flat folder
// comparison and a tree comparison.
enum class ComparisonMode { Sheet = 0, Book = 1, Folder = 2 };
// The numbers are array indexes into slots_, so they must stay 0, 1 and 2 without gaps. A further
// slot would also need larger arrays in slots_ and Paths.
enum class TargetSlot { A = 0, B = 1, O = 2 };

// Owns its settings, targets, log and commands, and shares the password port and the editors
// through shared_ptr. Fields have no locks, which holds only as long as they are touched on the
// user-interface thread; workers should get copies of what they need.
class MainViewModel : public ViewModelBase {
 public:
  using OptText = std::optional<std::string>;
  using AccuracyLevel = UseCase::Settings::AccuracyLevel;
  using Pairing = Core::Matching::Pairing;
  using SheetInfos = std::vector<Excel::SheetInfo>;

  // Trimmed; a path wrapped in one pair of double quotation marks (as a file
  // manager copies it) loses the marks and is trimmed again. None gives "".
  static std::string NormalizeTypedPath(std::optional<std::string_view> text);

  // The throttle of the result text while a run logs.
  static constexpr std::chrono::milliseconds ResultTextInterval{100};
  // The automatic update check runs at most this often.
  static constexpr std::chrono::hours UpdateCheckInterval{2};

  explicit MainViewModel(UseCase::Settings::SettingsStore store);
  // Has to be defined where Prepared is a complete type, because destroying the unique_ptr in
  // prepared_ needs its definition. Defaulting it here in the class would not compile for users of
  // this header.
  ~MainViewModel() override;
  // A copy would share alive_ with its source, so the end of one would silence the deliveries of
  // the other.
  MainViewModel(const MainViewModel&) = delete;
  MainViewModel& operator=(const MainViewModel&) = delete;

  // --- user-interface callbacks (filled by the main window) ---
  std::function<OptText(const OptText& start)> PickExcelFileAsync;
  std::function<OptText(const OptText& start)> PickFolderAsync;
  std::function<OptText(const std::string& current)> PickWorkFolderAsync;
  std::function<OptText(const std::string& path, bool retry)> PromptPasswordAsync;
  std::function<bool(const std::string& message)> ConfirmAsync;
  std::function<void(const std::string& message)> ShowErrorAsync;
  std::function<void(const std::string& message)> ShowWarningAsync;
  std::function<void()> ShowSettingsDialogAsync;
  std::function<void()> ShowAiIntegrationDialogAsync;
  std::function<std::optional<ConsentResult>()> ShowConsentAsync;
  std::function<void()> RequestShutdown;
  std::function<void(const UseCase::Updates::UpdateCheckResult&)> ShowUpdateNoticeAsync;
  // Nothing and an empty Pairing are different answers: the optional lets the dialog return no
  // pairing at all, while an empty Pairing is still a value.
  std::function<std::optional<Pairing>(std::shared_ptr<PairingEditViewModel>)> EditPairingDialogAsync;
  std::function<std::optional<Core::Comparison::SheetPairAdjustments>(std::shared_ptr<SheetAdjustEditViewModel>)>
      EditAdjustAsync;
  // Unlike the two editors above, this one returns no edited value, only a bool. The context is
  // handed over as a shared, non-const object, so the edits have to be made in it directly.
  std::function<bool(std::shared_ptr<UseCase::TreeComparisonContext>, std::shared_ptr<FilePasswordPort>)> EditTreeAsync;

  // --- seams: how files and pages open, and how the update manifest is fetched ---
  std::function<void(const std::string& path)> OpenFile;
  std::function<UseCase::Updates::UpdateCheckResult()> RunUpdateCheckAsync;
  // Starts the side-by-side arrangement of outputs (never awaited). Empty:
  // the outputs are opened one by one.
  std::function<void(const OptText& left, const OptText& center, const OptText& right, const OptText& report)>
      ArrangeOutputs;

  // --- mode and targets ---
  ComparisonMode Mode() const { return mode_; }
  void SetMode(ComparisonMode mode);
  bool IsThreeWay() const { return isThreeWay_; }
  void SetIsThreeWay(bool on);
  bool IsTwoWaySelected() const { return !isThreeWay_; }
  bool IsThreeWaySelected() const { return isThreeWay_; }
  // Acts only on true, as suits a pair of radio buttons where the one losing the selection reports
  // false. When the user goes from two-way to three-way, the false arriving here is ignored and
  // the true arriving at SetIsThreeWaySelected makes the single change, whichever comes first.
  void SetIsTwoWaySelected(bool on) {
    if (on) SetIsThreeWay(false);
  }
  void SetIsThreeWaySelected(bool on) {
    if (on) SetIsThreeWay(true);
  }
  bool Recursive() const { return recursive_; }
  void SetRecursive(bool on);
  bool IsSheetMode() const { return mode_ == ComparisonMode::Sheet; }
  bool IsBookMode() const { return mode_ == ComparisonMode::Book; }
  // The recursive flag counts only in Folder mode. With mode_ Book and recursive_ true, both this
  // and IsTreeMode are false and IsBookMode is true, so the flag can keep its value while another
  // mode is selected.
  bool IsFolderMode() const { return mode_ == ComparisonMode::Folder && !recursive_; }
  bool IsTreeMode() const { return mode_ == ComparisonMode::Folder && recursive_; }
  void SetIsSheetMode(bool on);
  void SetIsBookMode(bool on);
  void SetIsFolderMode(bool on);
  void SetIsTreeMode(bool on);
  std::vector<TargetSlot> VisibleSlots() const;

  // This group returns references into slots_, not copies. They show later changes to the slot, so
  // copy a value that has to stay the same across a wait or a change of target.
  const OptText& PathOf(TargetSlot slot) const { return Slot(slot).Path; }
  const std::string& PathTextOf(TargetSlot slot) const { return Slot(slot).PathText; }
  const OptText& PathErrorOf(TargetSlot slot) const { return Slot(slot).PathError; }
  const std::vector<std::string>& SheetNamesOf(TargetSlot slot) const { return Slot(slot).SheetNames; }
  const OptText& SelectedSheetOf(TargetSlot slot) const { return Slot(slot).SelectedSheet; }
  const SheetInfos& SheetInfosOf(TargetSlot slot) const { return Slot(slot).Infos; }
  const UseCase::SourceStamp& SheetStampOf(TargetSlot slot) const { return Slot(slot).Stamp; }
  void SetFilePath(TargetSlot slot, const OptText& path);
  // Leaving out the error passes none, so a caller that wants a message kept next to the text has
  // to hand it over again.
  void SetPathText(TargetSlot slot, std::string text, OptText error = std::nullopt);
  void SetSelectedSheet(TargetSlot slot, const OptText& name);
  std::optional<Core::Model::SheetKind> SelectedSheetKind(TargetSlot slot) const;

  void BrowseAsync(TargetSlot slot);
  void DropTargetsAsync(TargetSlot slot, const std::vector<std::string>& paths);
  void CommitPathAsync(TargetSlot slot);
  bool EnsureSheetListsFreshAsync();
  // The same, busy meanwhile.
  bool EnsureSheetListsFreshWhileBusy();

  // --- options ---
  bool ConsiderRowGaps() const { return settings_.ConsiderRowGaps; }
  bool ConsiderColumnGaps() const { return settings_.ConsiderColumnGaps; }
  bool EnableFuzzyNameMatching() const { return settings_.EnableFuzzyNameMatching; }
  bool CompareByFormula() const { return settings_.CompareByFormula; }
  // Derived from the same stored flag as CompareByFormula, so exactly one of the two is true.
  bool CompareByValue() const { return !settings_.CompareByFormula; }
  bool CompareExtras() const { return settings_.CompareExtras; }
  bool DetectMoves() const { return settings_.DetectMoves; }
  // Moves need at least one kind of gap handling. DetectMoves reports the stored wish alone: with
  // both gap options off and the stored flag on, DetectMoves is true while this is false, so code
  // that wants the effective state must ask both.
  bool CanDetectMoves() const { return settings_.ConsiderRowGaps || settings_.ConsiderColumnGaps; }
  AccuracyLevel Accuracy() const { return settings_.Accuracy; }
  // Both questions read the one stored level, so they can never be true together.
  bool IsSpeed() const { return settings_.Accuracy == AccuracyLevel::Speed; }
  bool IsAccuracy() const { return settings_.Accuracy == AccuracyLevel::Accuracy; }
  bool ShowPaintedSheets() const { return settings_.ShowPaintedSheets; }
  bool ArrangeSideBySide() const { return settings_.ArrangeSideBySide; }
  bool TidyPaintedBooks() const { return settings_.TidyPaintedBooks; }
  bool ShowLegend() const { return settings_.ShowLegend; }
  bool ShowResultReport() const { return settings_.ShowResultReport; }
  const std::string& AppLocale() const { return settings_.AppLocale; }
  int SelectedLanguageIndex() const;
  bool CheckUpdates() const { return settings_.CheckUpdates; }
  bool SendErrorInfo() const { return settings_.SendErrorInfo; }
  bool ShowSettings() const { return settings_.ShowSettings; }
  // The marks point the way the panel will go: the closing one while the settings are shown, the
  // opening one while they are hidden.
  std::string SettingsToggleText() const { return settings_.ShowSettings ? "《" : "》"; }

  void SetConsiderRowGaps(bool on);
  void SetConsiderColumnGaps(bool on);
  void SetEnableFuzzyNameMatching(bool on);
  void SetCompareByFormula(bool on);
  // Here false has an effect too, unlike in SetIsTwoWaySelected: SetCompareByValue(false) calls
  // SetCompareByFormula(true). A button that reports its own deselection therefore switches to
  // formulas.
  void SetCompareByValue(bool on) { SetCompareByFormula(!on); }
  void SetCompareExtras(bool on);
  void SetDetectMoves(bool on);
  void SetAccuracy(AccuracyLevel level);
  void SetIsSpeed(bool on);
  void SetIsAccuracy(bool on);
  void SetShowPaintedSheets(bool on);
  void SetArrangeSideBySide(bool on);
  void SetTidyPaintedBooks(bool on);
  void SetShowLegend(bool on);
  void SetShowResultReport(bool on);
  void SetAppLocale(const std::string& locale);
  void SetSelectedLanguageIndex(int index);
  void SetCheckUpdates(bool on);
  void SetSendErrorInfo(bool on);
  void SetShowSettings(bool on);

  // --- settings ---
  void LoadFromSettings(const UseCase::Settings::AppSettings& settings);
  UseCase::Settings::AppSettings BuildSettings() const;
  void PersistSettings();
  Core::Comparison::ComparisonOptions BuildOptions() const;
  void SaveWindowGeometry(double width, double height, bool maximized);
  std::optional<double> WindowWidth() const { return settings_.WindowWidth; }
  std::optional<double> WindowHeight() const { return settings_.WindowHeight; }
  bool WindowMaximized() const { return settings_.WindowMaximized; }
  // Refers to the store held by this object, so the reference must not be kept longer than the
  // view model.
  const UseCase::Settings::SettingsStore& Store() const { return store_; }
  std::string TargetWatermark() const;
  std::string TargetWatermarkO() const;
  std::string WindowTitle() const;

  // --- run state, log and messages ---
  bool IsBusy() const { return isBusy_; }
  bool IsNotBusy() const { return !isBusy_; }
  bool HasResult() const { return hasResult_; }
  double ProgressValue() const { return progressValue_; }
  bool ProgressIndeterminate() const { return progressIndeterminate_; }
  std::string ResultText() const;
  bool CanExecute() const;
  bool CanEditPairing() const;
  void AppendLog(const UseCase::LogEntry& entry);
  void NotifyResultText();
  void ShowError(const std::string& message);
  void ShowWarning(const std::string& message);

  // --- commands ---
  RelayCommand& ExecuteCommand();
  // The command getters return references to objects held by the unique_ptr fields at the end of
  // the class. A control bound to one must let go of it before the view model is destroyed.
  RelayCommand& EditPairingCommand();
  RelayCommand& BrowseCommand(TargetSlot slot);
  RelayCommand& OpenThreeWayHelpCommand();
  RelayCommand& OpenWorkFoldersCommand();
  RelayCommand& ChangeWorkFoldersCommand();
  RelayCommand& DeleteWorkFoldersCommand();
  RelayCommand& ShowSettingsCommand();
  RelayCommand& ShowAiIntegrationCommand();
  RelayCommand& OpenSettingsFileCommand();
  RelayCommand& ResetSettingsCommand();
  RelayCommand& OpenErrorReportPolicyCommand();
  RelayCommand& OpenWebsiteCommand();
  RelayCommand& CheckForUpdatesCommand();

  void ExecuteAsync();
  void EditPairingAsync();
  void OpenThreeWayHelpAsync();
  void OpenWorkFoldersAsync();
  void ChangeWorkFoldersAsync();
  void DeleteWorkFoldersAsync();
  void ShowSettingsAsync();
  void ShowAiIntegrationAsync();
  void OpenSettingsFileAsync();
  void ResetSettingsAsync();
  void OpenErrorReportPolicyAsync();
  void OpenWebsiteAsync();

  // --- start-up flow and update checks ---
  void RunStartupFlowAsync();
  void CheckForUpdatesAsync();
  void CheckForUpdatesOnStartupAsync();
  void RecordUpdateChecked();
  static std::string ReleaseNotesUrlFor(std::string_view version);

  // --- texts after a run ---
  static std::string FallbackWarningText(const std::vector<std::string>& labels, std::string_view key,
                                         std::string_view flatKey);
  static std::string FuzzyFallbackWarningText(const Excel::BookReadDiagnostics& diagnostics);
  static std::string SheetFuzzyFallbackWarningText(const Excel::BookReadDiagnostics& diagnostics);
  void ShowReadDiagnosticsWarningsIfNeeded(const Excel::BookReadDiagnostics& diagnostics, bool folder, bool threeWay);
  static bool UsesEncryptedSource(const std::vector<std::string>& remembered, const std::vector<OptText>& sources);

  std::shared_ptr<FilePasswordPort> Passwords();
  // The work root of new result folders.
  static std::string WorkRoot();

  // --- closing ---
  // The main window has closed, which ends the program: the run in progress
  // is cancelled (its workers run with the closing as their run's
  // cancellation) and leaves no result folder, no further worker of it
  // starts, and nothing it still delivers is opened or shown.
  void OnWindowClosed();
  // Asks the same source that cancels the workers, so there is no separate closed flag that could
  // disagree with it. Code that resumes after a wait can check this before it opens or shows
  // something.
  bool IsClosed() const { return closing_.IsCancellationRequested(); }

 private:
  // All that is known about one target. The selected sheet, the sheet lists and the stamp belong
  // to the file in Path, so a change of path makes them stale and they have to be replaced or
  // cleared with it.
  struct SlotState {
    OptText Path;
    // Kept apart from Path because the text in the box can be something that is not an accepted
    // target, for example while PathError holds a message about it.
    std::string PathText;
    OptText PathError;
    std::vector<std::string> SheetNames;
    OptText SelectedSheet;
    SheetInfos Infos;
    // Travels with Infos through SetSheets, StoreSheetInfos and RefreshSheetList. Storing one
    // without the other would tie a sheet list to the wrong state of the file.
    UseCase::SourceStamp Stamp;
  };
  // Only the paths, without sheet lists or errors, as the array has to hold no more than what is
  // needed to name the targets again.
  struct Paths {
    std::array<OptText, 3> Slots;
  };
  struct Output {
    std::string Id;
    std::string Folder;
  };
  struct RunFrame;
  // Declared here and defined elsewhere, so its content can change without touching this header.
  // Only pointers and references to it can be used until the definition is seen.
  struct Prepared;
  // Ends a busy operation however it ends.
  struct IdleAtEnd {
    // A plain reference, so the guard must be a local of an operation that ends before the view
    // model does.
    MainViewModel& Vm;
    // Runs on an early return and on an exception as well as at the normal end. It does not
    // remember the earlier value, so a guard nested inside another busy operation would mark the
    // outer one idle too soon. Destructors are noexcept, so an exception leaving SetIsBusy here
    // would end the program.
    ~IdleAtEnd() { Vm.SetIsBusy(false); }
  };

  // The enum value is the index, without a range check: O gives slots_[2], the last element. A
  // value cast from some other number would read outside the array.
  SlotState& Slot(TargetSlot slot) { return slots_[static_cast<int>(slot)]; }
  const SlotState& Slot(TargetSlot slot) const { return slots_[static_cast<int>(slot)]; }
  static std::string_view Suffix(TargetSlot slot);
  // The list and its views are borrowed for the duration of the call. A callee that defers the
  // notification has to copy the names first.
  void Notify(std::initializer_list<std::string_view> properties);
  void ReevaluateCommands(bool execute, bool editPairing);
  // T is deduced from both field and value, so the two must have exactly the same type. The names
  // in also are for properties computed from the same field: ConsiderRowGaps, for instance, also
  // decides CanDetectMoves.
  template <class T>
  void SetSaved(T& field, const T& value, std::string_view property, std::initializer_list<std::string_view> also = {});
  void SetIsBusy(bool on);
  void SetHasResult(bool on);
  void SetProgressValue(double value);
  void SetProgressIndeterminate(bool on);
  // True for flat folders and trees alike. With Folder and recursive_ on, IsFolderMode is false
  // but this is true, so use this one where the question is whether the targets are folders rather
  // than files.
  bool FolderModeWide() const { return mode_ == ComparisonMode::Folder; }
  void OnModeChanged(ComparisonMode oldMode, ComparisonMode newMode);

  // Targets.
  void SetTargetPath(TargetSlot slot, const OptText& path);
  void CommitPathCoreAsync(TargetSlot slot);
  void SetFileTargetAsync(TargetSlot slot, const std::string& path, bool typed);
  void RejectUnconfirmedPasswordAsync(TargetSlot slot, bool clear);
  void SetSheets(TargetSlot slot, const OptText& path, const SheetInfos& infos, const UseCase::SourceStamp& stamp);
  void ClearTarget(TargetSlot slot, bool pathOnly);
  void StoreSheetInfos(TargetSlot slot, const SheetInfos& infos, const UseCase::SourceStamp& stamp);
  void RefreshSheetList(TargetSlot slot, const SheetInfos& infos, const UseCase::SourceStamp& stamp);
  // Returns the list and the stamp as one pair, so a caller cannot store the sheets of one reading
  // with the stamp of another by mistake.
  std::pair<SheetInfos, UseCase::SourceStamp> ReadSheetInfosStamped(const std::string& path) const;
  // The return type is deduced from the body, so the definition must come before the first use in
  // a source file. The default for onRenewed is an empty function, which must be tested before it
  // is called.
  template <class F>
  auto ReadRenewingPasswordAsync(F read, const std::function<void()>& onRenewed = {});
  void ForgetRejectedPasswords(const std::vector<std::string>& paths);
  void ShowDecryptedWarningIfNeeded(const std::vector<OptText>& sources);
  void NotifySourceRefreshAsync(bool reread, bool editsLost);
  void LogSourceRereadIfAny();

  // Preparation and edits.
  bool EnsureBookPreparedAsync();
  bool EnsureFolderPreparedAsync();
  bool EnsureTreePreparedAsync();
  void EditSheetAdjustAsync();
  void EditTreePairingAsync();
  void PruneBookAdjustments();
  bool BusyReading(std::string_view tag, const std::function<bool()>& read);
  void InvalidatePrepared();
  void ForgetDecryptedBytes();

  // Runs.
  Output NewOutput() const;
  void BeginExecute();
  void BeginWorkerPhase();
  void RestartProgress();
  void RunGuarded(std::string_view tag, const std::function<void()>& body);
  // AwaitWorker for the work of a run (MainViewModel.RunWorker.h).
  template <class F>
  auto AwaitRunWorker(F&& work) -> std::invoke_result_t<F>;
  void ExecuteSheetAsync();
  void ExecuteBookAsync();
  void ExecuteFolderAsync();
  void ExecuteTreeAsync();
  void ExecuteContainerAsync(bool tree);
  void ExecuteThreeWaySheetAsync();
  void ExecuteThreeWayBookAsync();
  void ExecuteThreeWayFolderAsync();
  // Takes slot pairs rather than fixed slots, so that a two-way run can ask about A and B alone
  // and a three-way run about several pairs in one call.
  bool SheetKindsAgree(std::initializer_list<std::pair<TargetSlot, TargetSlot>> pairs);
  void AutoOpenAsync(const std::vector<std::string>& painted, const OptText& report);
  void AutoOpenThreeWayAsync(const UseCase::ThreeWayPainted& painted, const OptText& report);
  void ArrangeOrOpenOneByOne(std::vector<UseCase::WindowArranger::BookEntry> books, const OptText& report);
  void OpenOutputsAsync(const std::function<void()>& open);
  void OpenPage(const std::string& address);
  // The body has to be a member without parameters. BrowseAsync takes a slot and does not fit, so
  // the browse commands cannot be made by passing it here.
  RelayCommand& Command(std::unique_ptr<RelayCommand>& slot, void (MainViewModel::*body)());
  UseCase::Updates::UpdateCheckResult CheckForUpdatesUntilClosed();

  UseCase::Settings::SettingsStore store_;
  UseCase::Settings::AppSettings settings_;  // loaded settings with the view model's values
  bool loadingSettings_ = false;
  // Together with the two flags below this starts the view model as a two-way book comparison:
  // IsBookMode and IsTwoWaySelected are true before any setting is loaded.
  ComparisonMode mode_ = ComparisonMode::Book;
  bool isThreeWay_ = false;
  bool recursive_ = false;
  std::array<SlotState, 3> slots_;
  // File targets and folder targets have a set each, separate from the live slots_, because a path
  // to a workbook is no use as a folder target and the other way round.
  Paths fileModePaths_;
  Paths folderModePaths_;
  // A set, so a slot is in it once at most. Waits let the event loop go on, which means that
  // another commit for the same slot can arrive before the first has returned.
  std::set<TargetSlot> committingSlots_;
  bool sourceRereadPending_ = false;
  std::shared_ptr<PasswordMap> passwordMap_;
  // Shared because Passwords() gives it out, and a dialog or a reading function may hold on to it
  // after the call that passed it.
  std::shared_ptr<FilePasswordPort> passwords_;
  Core::Comparison::SheetPairAdjustments sheetAdjustments_;
  std::unique_ptr<Prepared> prepared_;

  bool isBusy_ = false;
  bool hasResult_ = false;
  double progressValue_ = 0;
  bool progressIndeterminate_ = true;
  UseCase::LogText log_;
  bool refreshPending_ = false;
  // Unsigned, so passing the highest value wraps to 0 in a defined way. After a wrap a newer
  // number is the smaller one, so compare generations for equality, not for order.
  std::uint32_t refreshGeneration_ = 0;
  // A steady clock never goes back, so setting the system time during a run can neither stall nor
  // rush the refresh throttle.
  std::chrono::steady_clock::time_point lastRefresh_{};
  // Cleared on destruction, so that deliveries posted to the event loop after
  // the view model is gone do nothing.
  std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
  // Cancelled once, when the main window closes.
  Core::Common::CancellationSource closing_;

  // Declared last and therefore destroyed first, while the fields that the command bodies use
  // still exist. The objects stay at a fixed address behind the pointers, which keeps the
  // references given out valid.
  std::unique_ptr<RelayCommand> executeCommand_, editPairingCommand_, browseA_, browseB_, browseO_, threeWayHelp_,
      openWorkFolders_, changeWorkFolders_, deleteWorkFolders_, showSettings_, showAi_, openSettingsFile_,
      resetSettings_, errorPolicy_, website_, checkUpdates_;
};

}  // namespace Ruvex::Gui
