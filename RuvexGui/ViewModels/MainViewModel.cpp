/*
 * Holds the state behind the main window: the comparison mode, the saved options, the busy flag
 * and the commands. A setter that finds a new value stores it, raises the names of the properties
 * that depend on it and, for a saved option, writes the settings. Loading goes through the same
 * setters with saving switched off. Changes of mode or busy state also make the windows ask the
 * commands again, which CanExecute and CanEditPairing answer from the current slots.
 */
#include "RuvexGui/ViewModels/MainViewModel.h"

#include <cmath>
#include <filesystem>

#include "Ruvex.Localization/Loc.h"
#include "Ruvex.UseCase/AppPaths.h"
#include "Ruvex.UseCase/Diagnostics/AppVersion.h"
#include "Ruvex.UseCase/Runners/BookComparisonRunner.h"
#include "Ruvex.UseCase/Runners/Folders/FolderComparisonContext.h"
#include "Ruvex.UseCase/Runners/Folders/TreeComparisonContext.h"
#include "Ruvex.UseCase/Sessions/WorkFolders.h"
#include "Ruvex.UseCase/Settings/AccuracyLevelExtensions.h"
#include "Ruvex.UseCase/Windows/OutputOpener.h"
#include "RuvexGui/ViewModels/MainViewModel.Prepared.h"

namespace Ruvex::Gui {

using Localization::Loc;

MainViewModel::MainViewModel(UseCase::Settings::SettingsStore store)
    : store_(std::move(store)), passwordMap_(std::make_shared<PasswordMap>()), prepared_(std::make_unique<Prepared>()) {
  OpenFile = &UseCase::OutputOpener::OpenWithDefaultApp;
  // Has to come after prepared_ is created, because the setters for fuzzy matching, formulas and
  // extras write to it.
  LoadFromSettings(store_.Load());
}

// Code that shares this flag can see from it that the view model is gone and must not be used.
MainViewModel::~MainViewModel() { *alive_ = false; }

void MainViewModel::OnWindowClosed() {
  closing_.Cancel();
  // While busy, a worker may still read from the prepared books; their bytes
  // go when it has ended (SetIsBusy).
  if (!isBusy_) ForgetDecryptedBytes();
}

std::string_view MainViewModel::Suffix(TargetSlot slot) {
  switch (slot) {
    case TargetSlot::A:
      return "A";
    case TargetSlot::B:
      return "B";
    case TargetSlot::O:
      return "O";
  }
  // Reached only with a value outside the three enumerators; it keeps the return defined.
  return "A";
}

void MainViewModel::Notify(std::initializer_list<std::string_view> properties) {
  for (const auto property : properties) RaiseChanged(property);
}

// The windows ask a command whether it may run again when its name changes.
void MainViewModel::ReevaluateCommands(bool execute, bool editPairing) {
  if (execute) RaiseChanged("ExecuteCommand");
  if (editPairing) RaiseChanged("EditPairingCommand");
}

// Stores, announces, then saves, and does none of it when the value is unchanged. Turning row gaps
// on raises "ConsiderRowGaps", then "CanDetectMoves", then saves once; a second identical call
// stops at the first line.
template <class T>
void MainViewModel::SetSaved(T& field, const T& value, std::string_view property,
                             std::initializer_list<std::string_view> also) {
  if (!SetProperty(field, value, property)) return;
  Notify(also);
  PersistSettings();
}

// --- mode -------------------------------------------------------------------

void MainViewModel::SetMode(ComparisonMode mode) {
  if (mode_ == mode) return;
  RaiseChanging("Mode");
  const auto old = mode_;
  // Assigned before OnModeChanged so that whatever the path changes trigger already sees the new
  // mode. "Mode" is raised after it, when the paths have been exchanged.
  mode_ = mode;
  OnModeChanged(old, mode);
  RaiseChanged("Mode");
  Notify({"IsSheetMode", "IsBookMode", "IsFolderMode", "IsTreeMode", "TargetWatermark", "TargetWatermarkO"});
  ReevaluateCommands(true, true);
}

// File paths and folder paths are kept apart, and they are exchanged only when Folder mode is
// entered or left. From Book to Folder the current paths go to fileModePaths_ and those of
// folderModePaths_ come back; from Sheet to Book both sides of the test are false and the paths
// stay.
void MainViewModel::OnModeChanged(ComparisonMode oldMode, ComparisonMode newMode) {
  if ((oldMode == ComparisonMode::Folder) != (newMode == ComparisonMode::Folder)) {
    sourceRereadPending_ = false;
    // The order A, B, O must match the numeric values of TargetSlot, because the loop below
    // indexes Slots with the enumerator.
    const Paths current{{Slot(TargetSlot::A).Path, Slot(TargetSlot::B).Path, Slot(TargetSlot::O).Path}};
    Paths taken;
    if (oldMode == ComparisonMode::Folder) {
      folderModePaths_ = current;
      taken = fileModePaths_;
    } else {
      fileModePaths_ = current;
      taken = folderModePaths_;
    }
    for (const auto slot : {TargetSlot::A, TargetSlot::B, TargetSlot::O})
      SetFilePath(slot, taken.Slots[static_cast<int>(slot)]);
  }
  // Runs on each mode change, even when no paths were exchanged: the shown text is set back to the
  // held path, or to empty text if the slot has none.
  for (const auto slot : {TargetSlot::A, TargetSlot::B, TargetSlot::O})
    SetPathText(slot, PathOf(slot).value_or(""), std::nullopt);
}

void MainViewModel::SetIsThreeWay(bool on) {
  if (!SetProperty(isThreeWay_, on, "IsThreeWay")) return;
  Notify({"IsTwoWaySelected", "IsThreeWaySelected"});
  // Both commands depend on this: a three-way run also needs O, and pairing can be edited only in
  // a two-way comparison.
  ReevaluateCommands(true, true);
}

// Folder and tree are one ComparisonMode told apart by this flag, so both names are raised. The
// flag is not written to the settings.
void MainViewModel::SetRecursive(bool on) {
  if (!SetProperty(recursive_, on, "Recursive")) return;
  Notify({"IsFolderMode", "IsTreeMode"});
  ReevaluateCommands(false, true);
}

// Turning a mode off does nothing by itself, here and in the three setters below; the mode changes
// when another one is turned on.
void MainViewModel::SetIsSheetMode(bool on) {
  if (on) SetMode(ComparisonMode::Sheet);
}
void MainViewModel::SetIsBookMode(bool on) {
  if (on) SetMode(ComparisonMode::Book);
}
void MainViewModel::SetIsFolderMode(bool on) {
  if (!on) return;
  // Set before the mode, so that listeners to "Mode" already find the right kind of folder
  // comparison.
  SetRecursive(false);
  SetMode(ComparisonMode::Folder);
}
// From folder to tree the mode stays Folder and SetMode returns at once, so the notices then come
// from SetRecursive alone.
void MainViewModel::SetIsTreeMode(bool on) {
  if (!on) return;
  SetRecursive(true);
  SetMode(ComparisonMode::Folder);
}

std::vector<TargetSlot> MainViewModel::VisibleSlots() const {
  if (isThreeWay_) return {TargetSlot::O, TargetSlot::A, TargetSlot::B};
  return {TargetSlot::A, TargetSlot::B};
}

// --- options ------------------------------------------------------------------

void MainViewModel::SetConsiderRowGaps(bool on) {
  SetSaved(settings_.ConsiderRowGaps, on, "ConsiderRowGaps", {"CanDetectMoves"});
}
void MainViewModel::SetConsiderColumnGaps(bool on) {
  SetSaved(settings_.ConsiderColumnGaps, on, "ConsiderColumnGaps", {"CanDetectMoves"});
}
void MainViewModel::SetEnableFuzzyNameMatching(bool on) {
  if (settings_.EnableFuzzyNameMatching == on) return;
  // SetSaved makes the same comparison, but the marks must be set only on a real change and before
  // listeners are told, hence the earlier check.
  prepared_->BookFuzzyChanged = prepared_->FolderFuzzyChanged = prepared_->TreeFuzzyChanged = true;
  SetSaved(settings_.EnableFuzzyNameMatching, on, "EnableFuzzyNameMatching");
}
// Does not use SetSaved because the order differs: "CompareByValue" is raised first, then the
// prepared book is dropped and the settings are saved, and "CompareByFormula" comes last, when all
// of that is done.
void MainViewModel::SetCompareByFormula(bool on) {
  if (settings_.CompareByFormula == on) return;
  RaiseChanging("CompareByFormula");
  settings_.CompareByFormula = on;
  RaiseChanged("CompareByValue");
  prepared_->Book.reset();
  PersistSettings();
  RaiseChanged("CompareByFormula");
}
void MainViewModel::SetCompareExtras(bool on) {
  if (settings_.CompareExtras == on) return;
  // The book was prepared under the old setting. It is dropped before the notice, so no listener
  // finds it still there.
  prepared_->Book.reset();
  SetSaved(settings_.CompareExtras, on, "CompareExtras");
}
void MainViewModel::SetDetectMoves(bool on) { SetSaved(settings_.DetectMoves, on, "DetectMoves"); }
void MainViewModel::SetAccuracy(AccuracyLevel level) {
  SetSaved(settings_.Accuracy, level, "Accuracy", {"IsSpeed", "IsAccuracy"});
}
void MainViewModel::SetIsSpeed(bool on) {
  if (on) SetAccuracy(AccuracyLevel::Speed);
}
void MainViewModel::SetIsAccuracy(bool on) {
  if (on) SetAccuracy(AccuracyLevel::Accuracy);
}
void MainViewModel::SetShowPaintedSheets(bool on) { SetSaved(settings_.ShowPaintedSheets, on, "ShowPaintedSheets"); }
void MainViewModel::SetArrangeSideBySide(bool on) { SetSaved(settings_.ArrangeSideBySide, on, "ArrangeSideBySide"); }
void MainViewModel::SetTidyPaintedBooks(bool on) { SetSaved(settings_.TidyPaintedBooks, on, "TidyPaintedBooks"); }
void MainViewModel::SetShowLegend(bool on) { SetSaved(settings_.ShowLegend, on, "ShowLegend"); }
void MainViewModel::SetShowResultReport(bool on) { SetSaved(settings_.ShowResultReport, on, "ShowResultReport"); }
void MainViewModel::SetAppLocale(const std::string& locale) {
  SetSaved(settings_.AppLocale, locale, "AppLocale", {"SelectedLanguageIndex"});
}
void MainViewModel::SetCheckUpdates(bool on) { SetSaved(settings_.CheckUpdates, on, "CheckUpdates"); }
void MainViewModel::SetSendErrorInfo(bool on) { SetSaved(settings_.SendErrorInfo, on, "SendErrorInfo"); }
void MainViewModel::SetShowSettings(bool on) {
  SetSaved(settings_.ShowSettings, on, "ShowSettings", {"SettingsToggleText"});
}

// Gives the position of the saved locale in the supported list, so the third language yields 2. A
// locale that is not in the list falls back to 0.
int MainViewModel::SelectedLanguageIndex() const {
  const auto languages = Loc::SupportedLanguages();
  for (std::size_t i = 0; i < languages.size(); ++i)
    if (languages[i] == settings_.AppLocale) return static_cast<int>(i);
  return 0;
}

void MainViewModel::SetSelectedLanguageIndex(int index) {
  const auto languages = Loc::SupportedLanguages();
  // An index outside the list, such as -1, leaves the locale as it is.
  if (index < 0 || static_cast<std::size_t>(index) >= languages.size()) return;
  SetAppLocale(std::string(languages[static_cast<std::size_t>(index)]));
}

// --- settings -----------------------------------------------------------------

void MainViewModel::LoadFromSettings(const UseCase::Settings::AppSettings& loaded) {
  loadingSettings_ = true;
  // Clears the flag on each way out, including an exception; if it stayed set, PersistSettings
  // would do nothing from then on.
  struct Done {
    bool& Flag;
    ~Done() { Flag = false; }
  } done{loadingSettings_};
  // Through the setters, so that every notification and hook runs; nothing is
  // written while loading.
  settings_.SchemaVersion = loaded.SchemaVersion;
  settings_.ClientId = loaded.ClientId;
  SetConsiderRowGaps(loaded.ConsiderRowGaps);
  SetConsiderColumnGaps(loaded.ConsiderColumnGaps);
  SetEnableFuzzyNameMatching(loaded.EnableFuzzyNameMatching);
  SetCompareByFormula(loaded.CompareByFormula);
  SetCompareExtras(loaded.CompareExtras);
  SetDetectMoves(loaded.DetectMoves);
  SetAccuracy(loaded.Accuracy);
  SetShowPaintedSheets(loaded.ShowPaintedSheets);
  SetArrangeSideBySide(loaded.ArrangeSideBySide);
  SetTidyPaintedBooks(loaded.TidyPaintedBooks);
  SetShowLegend(loaded.ShowLegend);
  SetShowResultReport(loaded.ShowResultReport);
  SetAppLocale(loaded.AppLocale);
  SetCheckUpdates(loaded.CheckUpdates);
  settings_.LastCheckUpdates = loaded.LastCheckUpdates;
  SetSendErrorInfo(loaded.SendErrorInfo);
  settings_.AgreedEulaVersion = loaded.AgreedEulaVersion;
  settings_.LastNoticeVersion = loaded.LastNoticeVersion;
  settings_.WindowWidth = loaded.WindowWidth;
  settings_.WindowHeight = loaded.WindowHeight;
  settings_.WindowMaximized = loaded.WindowMaximized;
  SetShowSettings(loaded.ShowSettings);
  settings_.WorkDirBase = loaded.WorkDirBase;
  // The default goes only to WorkFolders. WorkDirBase itself stays empty, so the settings do not
  // pin the default folder as a choice.
  UseCase::WorkFolders::SetRoot(
      loaded.WorkDirBase ? loaded.WorkDirBase : std::optional<std::string>(UseCase::AppPaths::DefaultWorkFolder()));
}

UseCase::Settings::AppSettings MainViewModel::BuildSettings() const { return settings_; }

void MainViewModel::PersistSettings() {
  if (loadingSettings_) return;
  store_.Save(BuildSettings());
}

Core::Comparison::ComparisonOptions MainViewModel::BuildOptions() const {
  Core::Comparison::ComparisonOptions options;
  options.ConsiderRowGaps = settings_.ConsiderRowGaps;
  options.ConsiderColumnGaps = settings_.ConsiderColumnGaps;
  options.EnableFuzzyNameMatching = settings_.EnableFuzzyNameMatching;
  options.CompareByFormula = settings_.CompareByFormula;
  options.CompareExtras = settings_.CompareExtras;
  options.DetectMoves = settings_.DetectMoves;
  // Fixed here and not taken from the settings.
  options.UseRarityWeight = true;
  // Applied last, so the accuracy level works on options that already hold the individual choices.
  return UseCase::Settings::AccuracyLevelExtensions::ApplyTo(settings_.Accuracy, options);
}

void MainViewModel::SaveWindowGeometry(double width, double height, bool maximized) {
  // A maximized window keeps the last normal size for when it is restored: after 1200 by 800,
  // closing maximized saves 1200 by 800 with the flag set. Sizes that are NaN, infinite or not
  // positive are dropped too, while the flag is stored in either case.
  if (!maximized && std::isfinite(width) && std::isfinite(height) && width > 0 && height > 0) {
    settings_.WindowWidth = width;
    settings_.WindowHeight = height;
  }
  settings_.WindowMaximized = maximized;
  PersistSettings();
}

std::string MainViewModel::TargetWatermark() const {
  return Loc::Get(FolderModeWide() ? "Main.Watermark.Folder" : "Main.Watermark.File");
}

std::string MainViewModel::TargetWatermarkO() const {
  return Loc::Get(FolderModeWide() ? "Main.Watermark.FolderO" : "Main.Watermark.FileO");
}

std::string MainViewModel::WindowTitle() const {
  std::string version = UseCase::Diagnostics::AppVersion::Current();
  // Cuts build metadata from the version: "1.2.3+abc" becomes "1.2.3", and the title ends in
  // "v1.2.3".
  if (const auto plus = version.find('+'); plus != std::string::npos) version.erase(plus);
  return Loc::Get("Window.Main") + "  -  v" + version;
}

std::string MainViewModel::WorkRoot() {
  return UseCase::WorkFolders::Root().value_or(UseCase::AppPaths::DefaultWorkFolder());
}

// --- run state ------------------------------------------------------------------

void MainViewModel::SetIsBusy(bool on) {
  if (!SetProperty(isBusy_, on, "IsBusy")) return;
  RaiseChanged("IsNotBusy");
  // Result text whose refresh was put off is announced once the run is over.
  if (!on && refreshPending_) NotifyResultText();
  // Counterpart of OnWindowClosed: a window closed during a run leaves the decrypted bytes to be
  // forgotten here, when no worker reads them any more.
  if (!on && IsClosed()) ForgetDecryptedBytes();
  ReevaluateCommands(true, true);
}
void MainViewModel::SetHasResult(bool on) { SetProperty(hasResult_, on, "HasResult"); }
void MainViewModel::SetProgressValue(double value) { SetProperty(progressValue_, value, "ProgressValue"); }
void MainViewModel::SetProgressIndeterminate(bool on) {
  SetProperty(progressIndeterminate_, on, "ProgressIndeterminate");
}

// Sheet mode asks for selected sheets, the other modes for paths. With only A and B filled, a
// two-way run is allowed and a three-way run is not.
bool MainViewModel::CanExecute() const {
  if (isBusy_) return false;
  if (mode_ == ComparisonMode::Sheet) {
    const bool ab = SelectedSheetOf(TargetSlot::A) && SelectedSheetOf(TargetSlot::B);
    return ab && (!isThreeWay_ || SelectedSheetOf(TargetSlot::O));
  }
  const bool ab = PathOf(TargetSlot::A) && PathOf(TargetSlot::B);
  return ab && (!isThreeWay_ || PathOf(TargetSlot::O));
}

bool MainViewModel::CanEditPairing() const {
  if (isBusy_ || isThreeWay_) return false;
  if (mode_ == ComparisonMode::Sheet) return SelectedSheetOf(TargetSlot::A) && SelectedSheetOf(TargetSlot::B);
  return PathOf(TargetSlot::A) && PathOf(TargetSlot::B);
}

// --- commands -------------------------------------------------------------------

RelayCommand& MainViewModel::Command(std::unique_ptr<RelayCommand>& slot, void (MainViewModel::*body)()) {
  // Built on first request and then kept, so callers get the same object each time. The body is
  // used only while the holder is empty: two getters sharing one holder would both run whichever
  // body came first.
  if (!slot) slot = std::make_unique<RelayCommand>([this, body] { (this->*body)(); });
  return *slot;
}

RelayCommand& MainViewModel::ExecuteCommand() { return Command(executeCommand_, &MainViewModel::ExecuteAsync); }
RelayCommand& MainViewModel::EditPairingCommand() {
  return Command(editPairingCommand_, &MainViewModel::EditPairingAsync);
}
RelayCommand& MainViewModel::BrowseCommand(TargetSlot slot) {
  // Commands that take a slot do not fit Command, which binds a method without arguments. A slot
  // other than A or B gets the holder for O.
  auto& held = slot == TargetSlot::A ? browseA_ : slot == TargetSlot::B ? browseB_ : browseO_;
  if (!held) held = std::make_unique<RelayCommand>([this, slot] { BrowseAsync(slot); });
  return *held;
}
RelayCommand& MainViewModel::OpenThreeWayHelpCommand() {
  return Command(threeWayHelp_, &MainViewModel::OpenThreeWayHelpAsync);
}
RelayCommand& MainViewModel::OpenWorkFoldersCommand() {
  return Command(openWorkFolders_, &MainViewModel::OpenWorkFoldersAsync);
}
RelayCommand& MainViewModel::ChangeWorkFoldersCommand() {
  return Command(changeWorkFolders_, &MainViewModel::ChangeWorkFoldersAsync);
}
RelayCommand& MainViewModel::DeleteWorkFoldersCommand() {
  return Command(deleteWorkFolders_, &MainViewModel::DeleteWorkFoldersAsync);
}
RelayCommand& MainViewModel::ShowSettingsCommand() { return Command(showSettings_, &MainViewModel::ShowSettingsAsync); }
RelayCommand& MainViewModel::ShowAiIntegrationCommand() {
  return Command(showAi_, &MainViewModel::ShowAiIntegrationAsync);
}
RelayCommand& MainViewModel::OpenSettingsFileCommand() {
  return Command(openSettingsFile_, &MainViewModel::OpenSettingsFileAsync);
}
RelayCommand& MainViewModel::ResetSettingsCommand() {
  return Command(resetSettings_, &MainViewModel::ResetSettingsAsync);
}
RelayCommand& MainViewModel::OpenErrorReportPolicyCommand() {
  return Command(errorPolicy_, &MainViewModel::OpenErrorReportPolicyAsync);
}
RelayCommand& MainViewModel::OpenWebsiteCommand() { return Command(website_, &MainViewModel::OpenWebsiteAsync); }
RelayCommand& MainViewModel::CheckForUpdatesCommand() {
  return Command(checkUpdates_, &MainViewModel::CheckForUpdatesAsync);
}

}  // namespace Ruvex::Gui
