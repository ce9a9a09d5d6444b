/*
 * Drives MainViewModel without a window and checks its state, its notifications, the settings file
 * and the result folders it leaves on disk. A Harness gives a test its own temporary folder,
 * settings file and work folder, and replaces the dialog and open callbacks by recorders. A test
 * typically sets targets through drops or typed paths, executes a command and then reads Errors,
 * Warnings, Opened and the stored session record. The assertions follow directly after Execute or
 * an Async call, so the tests depend on those calls having finished their work when they return.
 */
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QEventLoop>
#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <limits>
#include <thread>

#include "Ruvex.Excel/Crypto/PasswordKeyDerivation.h"
#include "Ruvex.Localization/Loc.h"
#include "Ruvex.UseCase/Platform/ChildProcess.h"
#include "Ruvex.UseCase/Sessions/SessionRepository.h"
#include "Ruvex.UseCase/Settings/SettingsStore.h"
#include "RuvexGui/ViewModels/MainViewModel.h"
#include "RuvexGui/ViewModels/PairingEditViewModel.h"
#include "RuvexGui/tests/Support/GuiTestSupport.h"

namespace Ruvex::Gui {
namespace {

namespace fs = std::filesystem;
using Localization::Loc;
using Testing::ScopedLanguage;
using Testing::TempFolder;
using UseCase::Settings::AccuracyLevel;
using UseCase::Settings::AppSettings;
using UseCase::Settings::SettingsStore;

// The path is made absolute because the view model rejects relative ones, and because tests
// compare the paths as plain text.
std::string FixturePath(std::string_view name) {
  return fs::absolute(fs::path(RUVEX_GUI_TEST_DIR) / "fixtures" / "main" / name).string();
}

// A file that cannot be opened gives an empty text, not an error.
std::string ReadAll(const std::string& path) {
  std::ifstream in(path);
  return {std::istreambuf_iterator<char>(in), {}};
}

// A view model on a settings file of its own whose work folder lies in the
// temporary folder, with every dialog recorded instead of shown and every
// opening recorded instead of done.
struct Harness {
  // Declared first because the two paths below are built from it. Members are destroyed in reverse
  // order, so the folder also outlives the view model working in it.
  TempFolder Temp;
  std::string SettingsPath = Temp / "settings.json";
  std::string WorkRoot = Temp / "work";
  std::unique_ptr<MainViewModel> Vm;
  std::vector<std::string> Errors;
  std::vector<std::string> Warnings;
  std::vector<std::string> Opened;

  // With false no settings file is written, so the view model starts from its defaults and its
  // work folder is not set to WorkRoot. Tests that look at result folders need the default
  // argument.
  explicit Harness(bool withSettingsFile = true) {
    if (withSettingsFile) {
      AppSettings settings;
      settings.WorkDirBase = WorkRoot;
      SettingsStore(SettingsPath).Save(settings);
    }
    Vm = std::make_unique<MainViewModel>(SettingsStore(SettingsPath));
    // The callbacks capture this, so a Harness has to stay at the address where it was built.
    Vm->ShowErrorAsync = [this](const std::string& m) { Errors.push_back(m); };
    Vm->ShowWarningAsync = [this](const std::string& m) { Warnings.push_back(m); };
    Vm->OpenFile = [this](const std::string& path) { Opened.push_back(path); };
    Vm->ArrangeOutputs = [this](const auto& left, const auto& center, const auto& right, const auto& report) {
      // Center comes first, then left, right and the report, which matches the order used when
      // outputs are opened one by one. Outputs that are not set are skipped, so a two-way run
      // records three paths.
      for (const auto* p : {&center, &left, &right, &report})
        if (*p) Opened.push_back(**p);
    };
  }

  // Puts a fixture in the temporary folder and returns its path, so that a test can overwrite or
  // touch the file without altering the fixture itself.
  std::string Copy(std::string_view fixture, std::string_view as) const {
    const auto to = Temp / as;
    fs::copy_file(FixturePath(fixture), to, fs::copy_options::overwrite_existing);
    return to;
  }

  std::vector<fs::path> ResultFolders() const {
    std::vector<fs::path> folders;
    // With an error_code the iterator does not throw for a missing WorkRoot; the list simply stays
    // empty, which is what tests of runs that never began rely on.
    std::error_code error;
    // The "logs" folder lies beside the results and must not be counted as one.
    for (const auto& entry : fs::directory_iterator(WorkRoot, error))
      if (entry.is_directory() && entry.path().filename() != "logs") folders.push_back(entry.path());
    // Directory iteration has no defined order; sorting makes front() repeatable.
    std::sort(folders.begin(), folders.end());
    return folders;
  }

  // Uses EXPECT with explicit fallbacks because the ASSERT macros return without a value and
  // cannot be used in a function that returns one. After a failure the caller gets an empty
  // record.
  UseCase::SessionRecord OnlyRecord() const {
    const auto folders = ResultFolders();
    EXPECT_EQ(folders.size(), 1u);
    if (folders.empty()) return {};
    const auto record = UseCase::SessionRepository::TryReadRecipe(folders.front().string());
    EXPECT_TRUE(record.has_value());
    return record.value_or(UseCase::SessionRecord{});
  }
};

// One drop fills all the slots: starting on O the paths go to O, A, B, and in two-way mode to A,
// B. The mode therefore has to be set before this is called.
void SetTargets(MainViewModel& vm, const std::vector<std::string>& paths) {
  vm.DropTargetsAsync(vm.IsThreeWay() ? TargetSlot::O : TargetSlot::A, paths);
}

// --- state, options and settings ---------------------------------------------------

TEST(MainViewModelSettings, StartsFromDefaultsAndLoadingWritesNothing) {
  Harness h(false);
  const auto& vm = *h.Vm;
  EXPECT_EQ(vm.Mode(), ComparisonMode::Book);
  EXPECT_FALSE(vm.IsThreeWay());
  EXPECT_TRUE(vm.ConsiderRowGaps() && vm.ConsiderColumnGaps() && vm.EnableFuzzyNameMatching() && vm.DetectMoves());
  EXPECT_FALSE(vm.CompareByFormula() || vm.CompareExtras());
  EXPECT_EQ(vm.Accuracy(), AccuracyLevel::Accuracy);
  EXPECT_TRUE(vm.ShowPaintedSheets() && vm.ArrangeSideBySide() && vm.TidyPaintedBooks() && vm.ShowLegend() &&
              vm.ShowResultReport());
  EXPECT_TRUE(vm.CheckUpdates());
  EXPECT_FALSE(vm.SendErrorInfo() || vm.ShowSettings());
  EXPECT_TRUE(vm.ProgressIndeterminate());
  EXPECT_EQ(vm.SettingsToggleText(), "》");
  EXPECT_FALSE(fs::exists(h.SettingsPath));
}

TEST(MainViewModelSettings, LoadingASavedFileGoesThroughTheSettersWithoutWriting) {
  TempFolder temp;
  const auto path = temp / "settings.json";
  AppSettings saved;
  saved.Accuracy = AccuracyLevel::Speed;
  saved.CompareByFormula = true;
  saved.AppLocale = "zh";
  saved.ClientId = "0123456789abcdef0123456789abcdef";
  saved.WorkDirBase = temp / "work";
  SettingsStore(path).Save(saved);
  // Text and time are both remembered, because rewriting the same content would leave the text
  // equal and show only in the time.
  const auto before = fs::last_write_time(path);
  const auto text = ReadAll(path);
  MainViewModel vm{SettingsStore(path)};
  EXPECT_TRUE(vm.IsSpeed());
  // CompareByValue is the opposite of the saved CompareByFormula; it is not a setting of its own.
  EXPECT_FALSE(vm.CompareByValue());
  EXPECT_EQ(vm.SelectedLanguageIndex(), 2);
  EXPECT_EQ(ReadAll(path), text);
  EXPECT_EQ(fs::last_write_time(path), before);
  // The keys the view model does not hold survive its writes.
  vm.SetDetectMoves(false);
  // The setter has already saved, so another store on the same path sees the change without any
  // further call.
  const auto written = SettingsStore(path).Load();
  EXPECT_EQ(written.ClientId, saved.ClientId);
  EXPECT_FALSE(written.DetectMoves);
}

TEST(MainViewModelSettings, AccuracyIsSavedAndShapesTheOptions) {
  Harness h;
  auto& vm = *h.Vm;
  // The settings written by the harness leave the accuracy at its default, so these are the
  // thorough options: up to 10 iterations and both orders, against 1 iteration and a single order
  // under Speed.
  auto options = vm.BuildOptions();
  EXPECT_EQ(options.MaxRcIterations, 10);
  EXPECT_TRUE(options.TryBothOrders);
  EXPECT_EQ(options.WeakMatchReleaseFloor, 0.7);
  EXPECT_TRUE(options.UseRarityWeight);
  vm.SetIsSpeed(true);
  EXPECT_NE(ReadAll(h.SettingsPath).find("\"Speed\""), std::string::npos);
  options = vm.BuildOptions();
  EXPECT_EQ(options.MaxRcIterations, 1);
  EXPECT_FALSE(options.TryBothOrders);
  EXPECT_EQ(options.WeakMatchReleaseFloor, 0.0);
  // False names no level to change to, so Speed stays in force.
  vm.SetIsSpeed(false);  // ignored
  EXPECT_TRUE(vm.IsSpeed());
}

TEST(MainViewModelSettings, CompareByValueOffTurnsFormulasOnWithOneNotificationEach) {
  Harness h;
  auto& vm = *h.Vm;
  std::vector<std::string> changed;
  vm.SubscribeChanged([&](std::string_view p) { changed.emplace_back(p); });
  // The two properties mirror each other, so one setter changes both. Exactly one notification
  // each shows that the change does not bounce back and forth between them.
  vm.SetCompareByValue(false);
  EXPECT_TRUE(vm.CompareByFormula());
  EXPECT_EQ(std::count(changed.begin(), changed.end(), "CompareByFormula"), 1);
  EXPECT_EQ(std::count(changed.begin(), changed.end(), "CompareByValue"), 1);
  EXPECT_TRUE(SettingsStore(h.SettingsPath).Load().CompareByFormula);
}

TEST(MainViewModelSettings, MovesAreOfferedOnlyWhileSomeGapsAreConsidered) {
  Harness h;
  auto& vm = *h.Vm;
  // Column gaps are still considered, and one of the two is enough for moves to be offered.
  vm.SetConsiderRowGaps(false);
  EXPECT_TRUE(vm.CanDetectMoves());
  vm.SetConsiderColumnGaps(false);
  EXPECT_FALSE(vm.CanDetectMoves());
  // The choice itself is kept while it cannot be offered, so it is still there when gaps are
  // considered again.
  EXPECT_TRUE(vm.DetectMoves());
}

TEST(MainViewModelSettings, WindowGeometryKeepsTheLastNormalSize) {
  Harness h;
  auto& vm = *h.Vm;
  vm.SaveWindowGeometry(900, 720, false);
  // A maximized window passes on only its flag; its 1920 by 1080 must not replace the 900 by 720
  // to return to.
  vm.SaveWindowGeometry(1920, 1080, true);
  EXPECT_EQ(vm.WindowWidth(), 900);
  EXPECT_EQ(vm.WindowHeight(), 720);
  EXPECT_TRUE(vm.WindowMaximized());
  // One unusable dimension discards the whole size: neither the valid height 700 nor the valid
  // width 800 is stored beside a bad partner.
  for (const double bad : {0.0, -5.0, std::numeric_limits<double>::infinity(), std::nan("")}) {
    vm.SaveWindowGeometry(bad, 700, false);
    vm.SaveWindowGeometry(800, bad, false);
  }
  const auto saved = SettingsStore(h.SettingsPath).Load();
  EXPECT_EQ(saved.WindowWidth, 900);
  EXPECT_EQ(saved.WindowHeight, 720);
  // The flag is still taken from the calls with a rejected size; it was true before them and they
  // all pass false.
  EXPECT_FALSE(saved.WindowMaximized);
}

TEST(MainViewModelSettings, LanguageIndexSelectsTheLanguageAndIgnoresOutOfRange) {
  Harness h;
  auto& vm = *h.Vm;
  vm.SetSelectedLanguageIndex(1);
  EXPECT_EQ(vm.AppLocale(), "en");
  EXPECT_EQ(SettingsStore(h.SettingsPath).Load().AppLocale, "en");
  // 3 and -1 are the nearest indexes outside the three languages. Here they leave the language
  // alone, whereas the consent dialog's model falls back to Japanese.
  vm.SetSelectedLanguageIndex(3);
  vm.SetSelectedLanguageIndex(-1);
  EXPECT_EQ(vm.AppLocale(), "en");
}

TEST(MainViewModelModes, FolderModeSwapsPathMemoriesAndFileModesKeepTheFiles) {
  Harness h;
  auto& vm = *h.Vm;
  const auto a = FixturePath("a.xlsx"), b = FixturePath("b.xlsx");
  SetTargets(vm, {a, b});
  ASSERT_EQ(vm.PathOf(TargetSlot::A), a);
  // Sheet and Book mode work on the same files, so switching between them keeps the paths.
  vm.SetIsSheetMode(true);
  EXPECT_EQ(vm.PathOf(TargetSlot::B), b);
  // This switch puts the file paths aside and brings up those of the folder modes, which are still
  // empty.
  vm.SetIsFolderMode(true);
  EXPECT_FALSE(vm.PathOf(TargetSlot::A));
  EXPECT_EQ(vm.PathTextOf(TargetSlot::A), "");
  const auto folderA = FixturePath("folders/a");
  vm.DropTargetsAsync(TargetSlot::A, {folderA});
  // Tree shares the folder paths, just as Sheet shares those of Book.
  vm.SetIsTreeMode(true);
  EXPECT_EQ(vm.PathOf(TargetSlot::A), folderA);
  vm.SetIsBookMode(true);
  EXPECT_EQ(vm.PathOf(TargetSlot::A), a);
  EXPECT_EQ(vm.PathTextOf(TargetSlot::B), b);
  vm.SetIsFolderMode(true);
  EXPECT_EQ(vm.PathOf(TargetSlot::A), folderA);
  // Coming from Book, the folder mode is the plain one, although Tree was the last folder mode in
  // use.
  EXPECT_FALSE(vm.IsTreeMode());
}

TEST(MainViewModelModes, ExecuteAndPairingAvailability) {
  Harness h;
  auto& vm = *h.Vm;
  EXPECT_FALSE(vm.CanExecute());
  SetTargets(vm, {FixturePath("a.xlsx"), FixturePath("b.xlsx")});
  EXPECT_TRUE(vm.CanExecute());
  EXPECT_TRUE(vm.CanEditPairing());
  // A and B remain set, but the origin is empty, and a three-way run needs all three.
  vm.SetIsThreeWaySelected(true);
  EXPECT_FALSE(vm.CanExecute());
  EXPECT_FALSE(vm.CanEditPairing());
  vm.SetIsSheetMode(true);
  EXPECT_FALSE(vm.CanExecute());  // no origin sheet
  vm.DropTargetsAsync(TargetSlot::O, {FixturePath("origin.xlsx")});
  EXPECT_TRUE(vm.CanExecute());
  // Having every target is enough to run but not enough for the pairing editor, which stays
  // unavailable here.
  EXPECT_FALSE(vm.CanEditPairing());
}

// --- targets -----------------------------------------------------------------------

TEST(MainViewModelTargets, DropsFillTheSlotsInTheirOrder) {
  struct Case {
    bool ThreeWay;
    TargetSlot On;
    std::vector<std::string> Dropped;
    std::vector<std::pair<TargetSlot, std::string>> Expected;
  };
  // The first usable path goes to the slot it was dropped on, the others to the remaining slots.
  // Two-way, a drop on B gives B, A; three-way, a drop on A gives A, O, B and one on B gives B, O,
  // A. A fourth workbook is ignored. The CSV file uses up no slot, so "b.xlsx" behind it still
  // lands on A, and a folder sets nothing in a file mode.
  const std::vector<Case> cases{
      {false, TargetSlot::B, {"a.xlsx", "b.xlsx"}, {{TargetSlot::B, "a.xlsx"}, {TargetSlot::A, "b.xlsx"}}},
      {false, TargetSlot::A, {"notes.csv", "b.xlsx"}, {{TargetSlot::A, "b.xlsx"}}},
      {true,
       TargetSlot::A,
       {"a.xlsx", "origin.xlsx", "b.xlsx", "chart_first.xlsx"},
       {{TargetSlot::A, "a.xlsx"}, {TargetSlot::O, "origin.xlsx"}, {TargetSlot::B, "b.xlsx"}}},
      {true,
       TargetSlot::B,
       {"b.xlsx", "origin.xlsx", "a.xlsx"},
       {{TargetSlot::B, "b.xlsx"}, {TargetSlot::O, "origin.xlsx"}, {TargetSlot::A, "a.xlsx"}}},
      {false, TargetSlot::A, {"folders/a"}, {}},
  };
  for (const auto& c : cases) {
    Harness h;
    auto& vm = *h.Vm;
    vm.SetIsThreeWay(c.ThreeWay);
    std::vector<std::string> dropped;
    for (const auto& name : c.Dropped) dropped.push_back(FixturePath(name));
    vm.DropTargetsAsync(c.On, dropped);
    int set = 0;
    // Counting the filled slots also catches a path that landed in a slot the case does not list.
    for (const auto slot : {TargetSlot::A, TargetSlot::B, TargetSlot::O}) set += vm.PathOf(slot).has_value();
    EXPECT_EQ(set, static_cast<int>(c.Expected.size())) << c.Dropped.front();
    for (const auto& [slot, name] : c.Expected) EXPECT_EQ(vm.PathOf(slot), FixturePath(name)) << name;
    EXPECT_TRUE(h.Errors.empty() && h.Warnings.empty());
  }
  // A workbook dropped in folder mode changes nothing either.
  Harness h;
  h.Vm->SetIsFolderMode(true);
  h.Vm->DropTargetsAsync(TargetSlot::A, {FixturePath("a.xlsx")});
  EXPECT_FALSE(h.Vm->PathOf(TargetSlot::A));
}

TEST(MainViewModelTargets, TypedPathErrorsKeepTheTypedText) {
  struct Case {
    bool Folder;
    std::string Typed;
    std::string Key;
  };
  // An existing workbook typed in folder mode counts as a folder that was not found, since only
  // directories are accepted there.
  const std::vector<Case> cases{
      {false, "a.xlsx", "Main.PathError.Relative"},
      {false, FixturePath("missing.xlsx"), "Main.PathError.FileNotFound"},
      {false, FixturePath("notes.csv"), "Main.PathError.NotExcel"},
      {true, FixturePath("a.xlsx"), "Main.PathError.FolderNotFound"},
  };
  const ScopedLanguage english("en");
  for (const auto& c : cases) {
    Harness h;
    auto& vm = *h.Vm;
    if (c.Folder) vm.SetIsFolderMode(true);
    // A valid target is set first, so the checks below show that a failed commit removes the old
    // path and, for files, its sheet names, instead of leaving them beside a text that no longer
    // matches.
    vm.DropTargetsAsync(TargetSlot::A, {c.Folder ? FixturePath("folders/a") : FixturePath("b.xlsx")});
    ASSERT_TRUE(vm.PathOf(TargetSlot::A));
    vm.SetPathText(TargetSlot::A, "  " + c.Typed + " ");
    vm.CommitPathAsync(TargetSlot::A);
    EXPECT_FALSE(vm.PathOf(TargetSlot::A)) << c.Typed;
    // The text stays exactly as typed, spaces included, so that the user can correct it.
    EXPECT_EQ(vm.PathTextOf(TargetSlot::A), "  " + c.Typed + " ");
    EXPECT_EQ(vm.PathErrorOf(TargetSlot::A), Loc::Get(c.Key));
    EXPECT_TRUE(vm.SheetNamesOf(TargetSlot::A).empty() || c.Folder);
  }
  // The loop compares Loc with Loc and would not notice a wrong text, so one message is also
  // checked literally.
  EXPECT_EQ(Loc::Get("Main.PathError.Relative"), "Relative paths cannot be used. Specify the full path.");
}

TEST(MainViewModelTargets, TypedPathIsCleanedResolvedAndNotReadTwice) {
  Harness h;
  auto& vm = *h.Vm;
  const auto path = h.Copy("a.xlsx", "typed.xlsx");
  fs::create_directories(h.Temp / "sub");
  // The path leads through "sub" and back, and resolves to the copy made above. The commit has to
  // drop the outer spaces and the quotes, resolve the dots and put the cleaned path back into the
  // text box.
  const auto dotted = (fs::path(h.Temp / "sub") / ".." / "typed.xlsx").string();
  vm.SetPathText(TargetSlot::A, "  \"" + dotted + "\"  ");
  vm.CommitPathAsync(TargetSlot::A);
  EXPECT_EQ(vm.PathOf(TargetSlot::A), path);
  EXPECT_EQ(vm.PathTextOf(TargetSlot::A), path);
  EXPECT_EQ(vm.SheetNamesOf(TargetSlot::A), (std::vector<std::string>{"Data", "Notes"}));
  // The same path typed again only restores the text: the changed file is not read.
  fs::copy_file(FixturePath("chart_first.xlsx"), path, fs::copy_options::overwrite_existing);
  vm.SetPathText(TargetSlot::A, "\"" + path + "\"");
  vm.CommitPathAsync(TargetSlot::A);
  EXPECT_EQ(vm.PathTextOf(TargetSlot::A), path);
  // Reading the file again would have listed "Chart1" first, since the copy now holds the
  // chart_first workbook.
  EXPECT_EQ(vm.SheetNamesOf(TargetSlot::A), (std::vector<std::string>{"Data", "Notes"}));
  // An empty text clears the target.
  vm.SetPathText(TargetSlot::A, "   ");
  vm.CommitPathAsync(TargetSlot::A);
  EXPECT_FALSE(vm.PathOf(TargetSlot::A));
  EXPECT_TRUE(vm.SheetNamesOf(TargetSlot::A).empty());
}

TEST(MainViewModelTargets, FirstWorksheetIsSelectedElseTheFirstChartSheet) {
  Harness h;
  auto& vm = *h.Vm;
  // The first workbook has the chart sheet "Chart1" ahead of the worksheet "Values", the second
  // has no worksheet at all. One drop thus covers the rule on slot A and its fallback on slot B.
  vm.DropTargetsAsync(TargetSlot::A, {FixturePath("chart_first.xlsx"), FixturePath("charts_only.xlsx")});
  EXPECT_EQ(vm.SheetNamesOf(TargetSlot::A).front(), "Chart1");
  EXPECT_EQ(vm.SelectedSheetOf(TargetSlot::A), "Values");
  EXPECT_EQ(vm.SelectedSheetKind(TargetSlot::A), Core::Model::SheetKind::Worksheet);
  EXPECT_EQ(vm.SelectedSheetOf(TargetSlot::B), "Chart1");
  EXPECT_EQ(vm.SelectedSheetKind(TargetSlot::B), Core::Model::SheetKind::ChartSheet);
}

TEST(MainViewModelTargets, SheetListsAreReReadWhenTheirStampChanges) {
  Harness h;
  auto& vm = *h.Vm;
  vm.SetIsSheetMode(true);
  // Copies are used because both books are overwritten during the test.
  const auto a = h.Copy("a.xlsx", "a.xlsx"), b = h.Copy("b.xlsx", "b.xlsx");
  SetTargets(vm, {a, b});
  EXPECT_TRUE(vm.EnsureSheetListsFreshAsync());
  const auto stamp = vm.SheetStampOf(TargetSlot::A);
  // Saved again with the same sheets: re-read silently, logged by the next run.
  fs::copy_file(FixturePath("origin.xlsx"), a, fs::copy_options::overwrite_existing);
  // Moving the time forward makes the stamp differ even if both copies were written within one
  // tick of the file system's clock.
  fs::last_write_time(a, fs::last_write_time(a) + std::chrono::seconds(5));
  vm.ExecuteCommand().Execute();
  EXPECT_NE(vm.SheetStampOf(TargetSlot::A), stamp);
  ASSERT_TRUE(h.Errors.empty()) << h.Errors.front();
  const auto text = vm.ResultText();
  EXPECT_EQ(text.substr(0, text.find('\n')), Loc::Get("Vm.SourceRereadLog"));
  // The search starts at 1 to pass over the line found at 0, so a second log entry for the same
  // re-read would be caught.
  EXPECT_EQ(text.find(Loc::Get("Vm.SourceRereadLog"), 1), std::string::npos);
  // The selected sheet has gone: the run stops with a warning naming it.
  const auto folders = h.ResultFolders().size();
  fs::copy_file(FixturePath("chart_first.xlsx"), b, fs::copy_options::overwrite_existing);
  fs::last_write_time(b, fs::last_write_time(b) + std::chrono::seconds(10));
  vm.ExecuteCommand().Execute();
  ASSERT_EQ(h.Warnings.size(), 1u);
  EXPECT_EQ(h.Warnings[0], Loc::Format("Vm.SelectedSheetGoneWarning", "Data"));
  // The first sheet of the new list takes over here, although a fresh drop of this workbook
  // selects the worksheet "Values".
  EXPECT_EQ(vm.SelectedSheetOf(TargetSlot::B), "Chart1");
  // The warning comes before the run has made a folder, so the number of results is unchanged.
  EXPECT_EQ(h.ResultFolders().size(), folders);
  EXPECT_FALSE(vm.IsBusy());
}

TEST(MainViewModelTargets, CancelledPasswordKeepsAPickedTargetAndClearsATypedOne) {
  const auto protectedBook = fs::absolute(fs::path(RUVEX_GUI_TEST_DIR) / "fixtures" / "protected.xlsx").string();
  for (const bool typed : {false, true}) {
    Harness h;
    auto& vm = *h.Vm;
    int prompts = 0;
    // Returning no value plays the user cancelling the prompt; the counter shows that the question
    // is not repeated after that.
    vm.PromptPasswordAsync = [&](const std::string&, bool) -> std::optional<std::string> {
      ++prompts;
      return std::nullopt;
    };
    vm.DropTargetsAsync(TargetSlot::A, {FixturePath("a.xlsx")});
    if (typed) {
      vm.SetPathText(TargetSlot::A, protectedBook);
      vm.CommitPathAsync(TargetSlot::A);
    } else {
      vm.DropTargetsAsync(TargetSlot::A, {protectedBook});
    }
    EXPECT_EQ(prompts, 1);
    ASSERT_EQ(h.Errors.size(), 1u);
    EXPECT_EQ(h.Errors[0], Loc::Get("Vm.PasswordUnconfirmed"));
    EXPECT_EQ(vm.PathOf(TargetSlot::A), typed ? std::nullopt : std::optional<std::string>(FixturePath("a.xlsx")));
    // A cancelled prompt empties the typed text too, unlike the path errors, which leave it for
    // correction.
    EXPECT_EQ(vm.PathTextOf(TargetSlot::A), typed ? "" : FixturePath("a.xlsx"));
    EXPECT_FALSE(vm.IsBusy());
  }
}

TEST(MainViewModelTargets, AConfirmedPasswordIsAskedOnceAndWarnsAboutDecryptedCopies) {
  const auto protectedBook = fs::absolute(fs::path(RUVEX_GUI_TEST_DIR) / "fixtures" / "protected.xlsx").string();
  const auto plainBook = fs::absolute(fs::path(RUVEX_GUI_TEST_DIR) / "fixtures" / "plain.xlsx").string();
  Harness h;
  auto& vm = *h.Vm;
  std::vector<bool> prompts;
  // The second argument tells the dialog whether an earlier answer was wrong: false for the first
  // prompt, true for the one that follows the wrong password.
  vm.PromptPasswordAsync = [&](const std::string&, bool retry) -> std::optional<std::string> {
    prompts.push_back(retry);
    // The accepted password ends in a non-ASCII letter given as its UTF-8 bytes, so it has to pass
    // unchanged from the dialog to the decryption.
    return std::string(prompts.size() == 1 ? "wrong" : "right-\xC3\x84");
  };
  vm.DropTargetsAsync(TargetSlot::A, {protectedBook, plainBook});
  EXPECT_EQ(prompts, (std::vector<bool>{false, true}));
  EXPECT_EQ(vm.PathOf(TargetSlot::A), protectedBook);
  EXPECT_FALSE(vm.SheetNamesOf(TargetSlot::A).empty());
  // Set again after clearing: the password is remembered.
  vm.SetPathText(TargetSlot::A, "");
  vm.CommitPathAsync(TargetSlot::A);
  vm.DropTargetsAsync(TargetSlot::A, {protectedBook});
  // Still the two prompts from before; the second drop asked nothing.
  EXPECT_EQ(prompts.size(), 2u);
  vm.ExecuteCommand().Execute();
  ASSERT_TRUE(h.Errors.empty()) << h.Errors.front();
  ASSERT_FALSE(h.Warnings.empty());
  EXPECT_EQ(h.Warnings.front(), Loc::Get("Vm.DecryptedWarning"));
  // The password never reaches the record.
  const auto folders = h.ResultFolders();
  ASSERT_EQ(folders.size(), 1u);
  // Only the ASCII part of the password is searched for, so an escaped spelling of its last letter
  // in the JSON could not hide a match.
  EXPECT_EQ(ReadAll((folders[0] / "session.json").string()).find("right-"), std::string::npos);
}

// --- runs ----------------------------------------------------------------------------

TEST(MainViewModelRuns, EachTwoWayKindWritesItsRecordAndOpensItsOutputs) {
  struct Case {
    ComparisonMode Mode;
    bool Recursive;
    UseCase::ComparisonKind Kind;
  };
  // Tree is not a mode of its own here: Folder mode with Recursive set produces it.
  for (const auto& c : std::vector<Case>{{ComparisonMode::Sheet, false, UseCase::ComparisonKind::Sheet},
                                         {ComparisonMode::Book, false, UseCase::ComparisonKind::Workbook},
                                         {ComparisonMode::Folder, false, UseCase::ComparisonKind::Folder},
                                         {ComparisonMode::Folder, true, UseCase::ComparisonKind::Tree}}) {
    Harness h;
    auto& vm = *h.Vm;
    vm.SetMode(c.Mode);
    vm.SetRecursive(c.Recursive);
    const bool folders = c.Mode == ComparisonMode::Folder;
    SetTargets(vm, folders ? std::vector{FixturePath("folders/a"), FixturePath("folders/b")}
                           : std::vector{FixturePath("a.xlsx"), FixturePath("b.xlsx")});
    std::vector<std::string> changed;
    vm.SubscribeChanged([&](std::string_view p) { changed.emplace_back(p); });
    vm.ExecuteCommand().Execute();
    ASSERT_TRUE(h.Errors.empty()) << h.Errors.front();
    EXPECT_FALSE(vm.IsBusy());
    EXPECT_TRUE(vm.HasResult());
    EXPECT_FALSE(vm.ProgressIndeterminate());
    EXPECT_EQ(vm.ProgressValue(), 1.0);
    EXPECT_FALSE(vm.ResultText().empty());
    EXPECT_NE(std::find(changed.begin(), changed.end(), "ResultText"), changed.end());
    const auto record = h.OnlyRecord();
    EXPECT_EQ(record.Origin, "gui");
    EXPECT_EQ(record.Kind, c.Kind);
    // Only a sheet comparison records a sheet name. "Data" was never chosen by the test; the drop
    // selected it as the first worksheet.
    EXPECT_EQ(record.SheetA, c.Mode == ComparisonMode::Sheet ? std::optional<std::string>("Data") : std::nullopt);
    // A pairing is recorded for Workbook and Folder, not for a single pair of sheets nor for Tree.
    // The container part, checked next, belongs to both folder kinds.
    const bool pairing = c.Kind == UseCase::ComparisonKind::Workbook || c.Kind == UseCase::ComparisonKind::Folder;
    EXPECT_EQ(record.Pairing != nullptr, pairing);
    EXPECT_EQ(record.Container != nullptr, folders);
    ASSERT_TRUE(record.ReportPath);
    EXPECT_TRUE(fs::exists(*record.ReportPath));
    // Arranged side by side: the painted copies (or output folders) and the report.
    EXPECT_EQ(h.Opened.size(), 3u);
    EXPECT_EQ(h.Opened.back(), *record.ReportPath);
  }
}

TEST(MainViewModelRuns, ThreeWayRunsWriteTheirSubRecords) {
  for (const bool folders : {false, true}) {
    Harness h;
    auto& vm = *h.Vm;
    vm.SetIsThreeWaySelected(true);
    if (folders) vm.SetIsTreeMode(true);
    // Sends the outputs through OpenFile one by one instead of ArrangeOutputs. Both callbacks
    // record into Opened, so the order is read from the same list.
    vm.SetArrangeSideBySide(false);
    // For folders the first path only fills the origin slot so that all three are set; the block
    // below replaces it by a folder of its own.
    SetTargets(vm, folders ? std::vector{FixturePath("folders/a"), FixturePath("folders/a"), FixturePath("folders/b")}
                           : std::vector{FixturePath("origin.xlsx"), FixturePath("a.xlsx"), FixturePath("b.xlsx")});
    if (folders) {  // three distinct folders
      // The path may be set before the folder exists; it has to be there by the time the run
      // starts.
      vm.SetFilePath(TargetSlot::O, h.Temp / "o");
      fs::create_directories(h.Temp / "o");
      fs::copy_file(FixturePath("origin.xlsx"), h.Temp / "o/same.xlsx");
    }
    vm.ExecuteCommand().Execute();
    ASSERT_TRUE(h.Errors.empty()) << h.Errors.front();
    const auto record = h.OnlyRecord();
    EXPECT_EQ(record.Origin, "gui");
    EXPECT_EQ(record.Kind, folders ? UseCase::ComparisonKind::Tree3 : UseCase::ComparisonKind::Workbook3);
    if (!folders) {
      const auto dir = h.ResultFolders().front();
      // A three-way book run keeps one further record for each side against the origin. Its Id is
      // that of the main record followed by "-oa" or "-ob".
      for (const auto* suffix : {"oa", "ob"}) {
        const auto sub = UseCase::SessionRepository::TryRead(
            (dir / UseCase::SessionRepository::RecordFileNameOf(std::string(suffix))).string());
        ASSERT_TRUE(sub) << suffix;
        EXPECT_EQ(sub->Id, record.Id.value_or("") + "-" + suffix);
      }
    }
    // Opened one by one: O, A, B, then the report.
    ASSERT_EQ(h.Opened.size(), 4u);
    EXPECT_EQ(h.Opened.back(), record.ReportPath.value_or(""));
    if (!folders) {
      // "OAB"[i] picks the letter expected in the file name: O for i = 0, A for 1 and B for 2.
      for (std::size_t i = 0; i < 3; ++i)
        EXPECT_NE(h.Opened[i].find(std::string("【") + "OAB"[i] + "】"), std::string::npos) << h.Opened[i];
    }
  }
}

TEST(MainViewModelRuns, SheetsOfDifferentKindsAreNotCompared) {
  Harness h;
  auto& vm = *h.Vm;
  vm.SetIsSheetMode(true);
  // The drop selects the worksheet "Data" on A but a chart sheet on B, since that workbook has
  // nothing else. Both targets are set, so the command runs and the mismatch is found only during
  // the run.
  SetTargets(vm, {FixturePath("a.xlsx"), FixturePath("charts_only.xlsx")});
  vm.ExecuteCommand().Execute();
  ASSERT_EQ(h.Warnings.size(), 1u);
  EXPECT_EQ(h.Warnings[0], Loc::Get("Vm.SheetKindMismatch"));
  EXPECT_TRUE(h.ResultFolders().empty());
  EXPECT_FALSE(vm.IsBusy());
  // Unset sheet B: nothing at all.
  vm.SetSelectedSheet(TargetSlot::B, std::nullopt);
  // Called directly and not through the command, so ExecuteAsync itself has to notice the missing
  // sheet. The count stays at the one earlier warning.
  vm.ExecuteAsync();
  EXPECT_EQ(h.Warnings.size(), 1u);
}

TEST(MainViewModelRuns, AnUnreadableBookEndsTheRunWithTheCompareError) {
  Harness h;
  auto& vm = *h.Vm;
  const auto a = h.Copy("a.xlsx", "a.xlsx");
  SetTargets(vm, {a, FixturePath("b.xlsx")});
  vm.ExecuteCommand().Execute();
  // A successful run comes first, so that the check at the end shows the failed run taking the old
  // result away.
  ASSERT_TRUE(vm.HasResult());
  { std::ofstream(a, std::ios::trunc) << "not a workbook"; }
  vm.ExecuteCommand().Execute();
  ASSERT_EQ(h.Errors.size(), 1u);
  // Formatting with an empty detail gives the fixed start of the message, and its first five bytes
  // are compared. rfind with position 0 tests for a prefix only, so the reader's own error text
  // may follow freely.
  EXPECT_EQ(h.Errors[0].rfind(Loc::Format("Vm.CompareError", "").substr(0, 5), 0), 0u) << h.Errors[0];
  EXPECT_FALSE(vm.HasResult());
  EXPECT_FALSE(vm.IsBusy());
}

TEST(MainViewModelRuns, EditsLostWarningWhenTheStructureChangedUnderAnEditedPairing) {
  Harness h;
  auto& vm = *h.Vm;
  const auto b = h.Copy("b.xlsx", "b.xlsx");
  SetTargets(vm, {FixturePath("a.xlsx"), b});
  int dialogs = 0;
  vm.EditPairingDialogAsync = [&](std::shared_ptr<PairingEditViewModel>) -> std::optional<Core::Matching::Pairing> {
    ++dialogs;
    return Core::Matching::Pairing{{0, 1}, {1, 0}};  // Data with Notes, crosswise
  };
  vm.EditPairingCommand().Execute();
  // Editing twice with the files unchanged must not warn; only a changed structure may cost the
  // user the edits.
  vm.EditPairingCommand().Execute();
  EXPECT_EQ(dialogs, 2);
  EXPECT_TRUE(h.Warnings.empty());
  // The replacement starts with "Chart1" and "Values", so the edited pairs no longer fit its
  // sheets. The run goes on without the edits and reports that as a warning, not as an error.
  fs::copy_file(FixturePath("chart_first.xlsx"), b, fs::copy_options::overwrite_existing);
  fs::last_write_time(b, fs::last_write_time(b) + std::chrono::seconds(5));
  vm.ExecuteCommand().Execute();
  ASSERT_FALSE(h.Warnings.empty());
  EXPECT_EQ(h.Warnings.front(), Loc::Get("Vm.SourceEditsLostWarning"));
  EXPECT_TRUE(h.Errors.empty());
}

TEST(MainViewModelRuns, BookPairingEditorAlignsMatchedSheetsAndACancelPutsTheirAdjustmentsBack) {
  Harness h;
  auto& vm = *h.Vm;
  SetTargets(vm, {FixturePath("a.xlsx"), FixturePath("b.xlsx")});
  Core::Comparison::SheetPairAdjustments weighted;
  // Row index 1 on side A gets the factor 5; rows not named keep the neutral factor 1, which the
  // last checks read back for row 0.
  weighted.Weights.RowFactorsA = Core::Comparison::WeightFactorMap({{1, 5.0}});
  std::vector<Core::Comparison::SheetPairAdjustments> loaded;
  bool confirm = false;
  vm.EditPairingDialogAsync =
      [&](std::shared_ptr<PairingEditViewModel> model) -> std::optional<Core::Matching::Pairing> {
    const auto& rows = model->Rows();
    const auto matched = std::find_if(rows.begin(), rows.end(), [](const PairRowVm& row) { return row.IsMatched(); });
    // ADD_FAILURE records the failure but does not leave the lambda, so the next line has to
    // return before matched is dereferenced.
    if (matched == rows.end()) ADD_FAILURE() << "no matched sheet pair";
    if (matched == rows.end()) return std::nullopt;
    // Taken before this dialog commits anything, so each entry shows what the previous dialog
    // left: empty at first, empty again after the cancel, and the factor 5 after the confirmed
    // edit.
    loaded.push_back(model->AdjustEditorFor(&*matched)->BuildAdjustments());
    // The commit takes effect while the dialog is still open. A cancel therefore has to restore
    // the earlier adjustments actively; returning no pairing is not enough.
    model->CommitAdjust(&*matched, &weighted);
    if (!confirm) return std::nullopt;
    return model->CurrentPairing();
  };
  vm.EditPairingCommand().Execute();  // cancelled: the weight is put back
  confirm = true;
  vm.EditPairingCommand().Execute();  // kept
  vm.EditPairingCommand().Execute();
  ASSERT_EQ(loaded.size(), 3u);
  EXPECT_TRUE(loaded[0].IsEmpty());
  EXPECT_TRUE(loaded[1].IsEmpty());
  // The editor's own rebuild of the kept weight.
  EXPECT_FALSE(loaded[2].HasPins());
  EXPECT_EQ(loaded[2].Weights.RowFactorsA.FactorOf(1), 5.0) << loaded[2].Weights.ToString();
  EXPECT_EQ(loaded[2].Weights.RowFactorsA.FactorOf(0), 1.0);
  EXPECT_TRUE(h.Errors.empty());
}

// Closing the main window ends the program: the run is cancelled, whatever
// it still delivers afterwards opens and shows nothing, and it leaves no
// result folder, whether it was closed before its worker started or while
// its runner was comparing.
TEST(MainViewModelRuns, AfterTheWindowClosedARunOpensAndShowsNothing) {
  struct Case {
    const char* Name;
    ComparisonMode Mode;
    bool ThreeWay;
    const char* CloseOn;  // the property whose change closes the window
  };
  // "IsBusy" changes as the run begins, before any comparing, and "ProgressValue" once the work is
  // under way. The two names thus place the closing at an early and a late point of the same run.
  const Case cases[] = {
      {"book, before its preparation", ComparisonMode::Book, false, "IsBusy"},
      {"book, while comparing", ComparisonMode::Book, false, "ProgressValue"},
      {"sheet, before its worker", ComparisonMode::Sheet, false, "IsBusy"},
      {"sheet, while comparing", ComparisonMode::Sheet, false, "ProgressValue"},
      {"folder, before its preparation", ComparisonMode::Folder, false, "IsBusy"},
      {"folder, while comparing", ComparisonMode::Folder, false, "ProgressValue"},
      {"three-way book, while comparing", ComparisonMode::Book, true, "ProgressValue"},
      {"three-way folder, while comparing", ComparisonMode::Folder, true, "ProgressValue"},
  };
  for (const auto& c : cases) {
    Harness h;
    auto& vm = *h.Vm;
    vm.SetMode(c.Mode);
    vm.SetIsThreeWaySelected(c.ThreeWay);
    const bool folders = c.Mode == ComparisonMode::Folder;
    if (c.ThreeWay && folders) {
      SetTargets(vm, {FixturePath("folders/a"), FixturePath("folders/a"), FixturePath("folders/b")});
      fs::create_directories(h.Temp / "o");
      fs::copy_file(FixturePath("origin.xlsx"), h.Temp / "o/same.xlsx");
      vm.SetFilePath(TargetSlot::O, h.Temp / "o");
    } else if (c.ThreeWay) {
      SetTargets(vm, {FixturePath("origin.xlsx"), FixturePath("a.xlsx"), FixturePath("b.xlsx")});
    } else {
      SetTargets(vm, folders ? std::vector{FixturePath("folders/a"), FixturePath("folders/b")}
                             : std::vector{FixturePath("a.xlsx"), FixturePath("b.xlsx")});
    }
    // If the targets did not allow a run, nothing would be opened or shown and the checks below
    // would hold without testing anything.
    ASSERT_TRUE(vm.CanExecute()) << c.Name;
    bool closed = false;
    vm.SubscribeChanged([&](std::string_view property) {
      // The window closes once, at the first matching change during a run. The IsBusy test leaves
      // out the change that reports the end of the run.
      if (!closed && property == c.CloseOn && vm.IsBusy()) {
        closed = true;
        vm.OnWindowClosed();
      }
    });
    vm.ExecuteCommand().Execute();
    // Proves that the awaited property did change, so the case really reached the moment it is
    // named after.
    EXPECT_TRUE(closed) << c.Name;
    EXPECT_TRUE(vm.IsClosed()) << c.Name;
    EXPECT_FALSE(vm.IsBusy()) << c.Name;
    // front() is safe to write on a list expected to be empty, because the streamed part is
    // evaluated only when the check fails.
    EXPECT_TRUE(h.Opened.empty()) << c.Name << ": " << h.Opened.front();
    EXPECT_TRUE(h.Errors.empty()) << c.Name << ": " << h.Errors.front();
    EXPECT_TRUE(h.Warnings.empty()) << c.Name << ": " << h.Warnings.front();
    EXPECT_TRUE(h.ResultFolders().empty()) << c.Name << ": " << h.ResultFolders().front();
    // And nothing starts any more.
    vm.ExecuteCommand().Execute();
    EXPECT_TRUE(h.Opened.empty()) << c.Name;
  }
}

// The prepared books are kept for the next run, but not the bytes decrypted
// for them: once a run has ended they are let go, and a re-run of the same
// protected book (prepared once) decrypts it again for its painting.
TEST(MainViewModelRuns, ARunLetsGoOfTheDecryptedBytesOfItsPreparedBooks) {
  const auto protectedBook = fs::absolute(fs::path(RUVEX_GUI_TEST_DIR) / "fixtures" / "protected.xlsx").string();
  const auto plainBook = fs::absolute(fs::path(RUVEX_GUI_TEST_DIR) / "fixtures" / "plain.xlsx").string();
  Harness h;
  auto& vm = *h.Vm;
  vm.PromptPasswordAsync = [](const std::string&, bool) -> std::optional<std::string> {
    return std::string("right-\xC3\x84");
  };
  vm.DropTargetsAsync(TargetSlot::A, {protectedBook, plainBook});
  ASSERT_EQ(vm.PathOf(TargetSlot::A), protectedBook);
  // The counter only grows, so each run is measured as a difference. The derivation made while the
  // book was dropped and unlocked lies before the first reading and is not included.
  const auto derivations = [&] {
    const auto before = Excel::Crypto::PasswordKeyDerivation::Count();
    vm.ExecuteCommand().Execute();
    return Excel::Crypto::PasswordKeyDerivation::Count() - before;
  };
  EXPECT_EQ(derivations(), 1u) << "read and painted from one decryption";
  EXPECT_EQ(derivations(), 1u) << "prepared before, decrypted again";
  EXPECT_TRUE(h.Errors.empty()) << h.Errors.front();
  // Both runs got as far as writing a result, so the second count does not come from a run that
  // stopped early.
  EXPECT_EQ(h.ResultFolders().size(), 2u);
}

// An output that does not open is told once, with the system's text once,
// whether or not the outputs were to be arranged side by side (on Linux both
// open them one by one, in the order the arrangement uses).
TEST(MainViewModelRuns, AnOutputThatDoesNotOpenIsToldOnceArrangedOrNot) {
  const ScopedLanguage english("en");
  for (const bool arranged : {true, false}) {
    Harness h;
    auto& vm = *h.Vm;
    // Without this callback, a request to arrange side by side has to fall back to opening the
    // outputs through OpenFile.
    vm.ArrangeOutputs = nullptr;
    vm.SetArrangeSideBySide(arranged);
    std::vector<std::string> tried;
    vm.OpenFile = [&](const std::string& path) {
      tried.push_back(path);
      // Only the report fails, and it comes last, so both painted copies have been tried by then.
      if (path.ends_with("report.xlsx")) throw UseCase::ProcessStartError(ENOENT, std::strerror(ENOENT));
    };
    SetTargets(vm, {FixturePath("a.xlsx"), FixturePath("b.xlsx")});
    vm.ExecuteCommand().Execute();
    ASSERT_TRUE(h.Errors.empty()) << h.Errors.front();
    ASSERT_EQ(tried.size(), 3u) << arranged;
    EXPECT_NE(tried[0].find("【A】"), std::string::npos) << tried[0];
    EXPECT_NE(tried[1].find("【B】"), std::string::npos) << tried[1];
    // Comparing the whole list checks two things at once: there is a single warning, and the
    // system's text appears in it just once.
    EXPECT_EQ(h.Warnings, std::vector<std::string>{Loc::Format("Vm.OpenFailed", "No such file or directory")})
        << arranged;
  }
}

// "Open" makes a work folder that is not there yet as private as the
// default one: painted copies of protected workbooks lie there decrypted.
TEST(MainViewModelCommands, AWorkFolderMadeByOpenIsPrivate) {
  Harness h;
  auto& vm = *h.Vm;
  // Neither "new" nor "work" exists yet, so the command has to create the parent folder as well.
  const std::string root = h.Temp / "new/work";
  vm.LoadFromSettings([&] {
    AppSettings settings;
    settings.WorkDirBase = root;
    return settings;
  }());
  vm.OpenWorkFoldersCommand().Execute();
  ASSERT_TRUE(fs::is_directory(root));
  // The mask leaves only the ordinary permission bits, without special ones such as the sticky
  // bit. owner_all is mode 0700: nothing for the group or for others.
  EXPECT_EQ(fs::status(root).permissions() & fs::perms::all, fs::perms::owner_all);
  EXPECT_EQ(h.Opened, std::vector<std::string>{root});
  EXPECT_TRUE(h.Warnings.empty());
}

// --- texts ------------------------------------------------------------------------------

TEST(MainViewModelTexts, FuzzyFallbackListsAtMostFiveLabels) {
  const ScopedLanguage english("en");
  // The first key takes the list of labels, the second is the wording without a list, used when no
  // label has any text.
  const auto key = "Vm.FuzzyMatchingFallbackWarning", flat = "Vm.FuzzyMatchingFallbackWarningFlat";
  EXPECT_EQ(MainViewModel::FallbackWarningText({"", ""}, key, flat), Loc::Get(flat));
  // The empty label is skipped and gets no line of its own.
  EXPECT_EQ(MainViewModel::FallbackWarningText({"", "one"}, key, flat), Loc::Format(key, "\n  one"));
  // Seven labels give five lines and a closing line for the other 7 - 5 = 2.
  const auto seven = MainViewModel::FallbackWarningText({"1", "2", "3", "4", "5", "6", "7"}, key, flat);
  EXPECT_EQ(seven, Loc::Format(key, "\n  1\n  2\n  3\n  4\n  5\n  " + Loc::Format("Vm.FuzzyMatchingFallbackMore", 2)));
}

TEST(MainViewModelTexts, ReleaseNotesAndDecryptedSources) {
  // The dots of the version become dashes in the address, and anything after the three numbers is
  // cut: "2.1.0-beta+abc" also leads to "v2-1-0".
  EXPECT_NE(MainViewModel::ReleaseNotesUrlFor("2.0.0").find("/releasenotes/v2-0-0/"), std::string::npos);
  EXPECT_NE(MainViewModel::ReleaseNotesUrlFor("2.1.0-beta+abc").find("/releasenotes/v2-1-0/"), std::string::npos);
  // A path from the first list counts when the second names it or a folder above it. A trailing
  // slash makes no difference, and unset entries are passed over.
  EXPECT_TRUE(MainViewModel::UsesEncryptedSource({"/data/in/x.xlsx"}, {"/data/in/", std::nullopt}));
  EXPECT_TRUE(MainViewModel::UsesEncryptedSource({"/data/in/x.xlsx"}, {"/data/in/x.xlsx"}));
  // "/data/in" is the beginning of "/data/input" as text but not a folder above it, so comparing
  // bare prefixes would give the wrong answer.
  EXPECT_FALSE(MainViewModel::UsesEncryptedSource({"/data/input/x.xlsx"}, {"/data/in"}));
  EXPECT_FALSE(MainViewModel::UsesEncryptedSource({}, {"/data/in"}));
}

TEST(MainViewModelTexts, ResultTextIsThrottledAndShownInFullWhenTheRunEnds) {
  Harness h;
  auto& vm = *h.Vm;
  int refreshes = 0;
  vm.SubscribeChanged([&](std::string_view p) { refreshes += p == "ResultText"; });
  vm.AppendLog({.Text = "first"});
  // Lets a refresh waiting in the event queue run, so the count is taken after it.
  QCoreApplication::processEvents();
  EXPECT_EQ(refreshes, 1);  // after a quiet spell: at once
  // Two lines within the interval must not cause a refresh each; they share the one the timer
  // makes later. ResultText itself already returns all the lines, as checked below.
  vm.AppendLog({.Text = "second"});
  vm.AppendLog({.Text = "third"});
  QCoreApplication::processEvents();
  EXPECT_EQ(vm.ResultText(), "first\nsecond\nthird");
  EXPECT_TRUE(vm.HasResult());
  // Within the interval only the timer may refresh; wait for it.
  QEventLoop loop;
  const auto token = vm.SubscribeChanged([&](std::string_view p) {
    if (p == "ResultText") loop.quit();
  });
  // If the timer has fired already, no further refresh is due and the loop would never be left, so
  // it is entered only while the second one is outstanding.
  if (refreshes == 1) loop.exec();
  // The callback refers to the local loop and is finished with; the next refresh comes from
  // another thread and must not reach it.
  vm.Unsubscribe(token);
  EXPECT_EQ(refreshes, 2);
  // Off the user-interface thread the text refreshes at once.
  std::thread([&] { vm.AppendLog({.Text = "fourth"}); }).join();
  EXPECT_EQ(refreshes, 3);
}

TEST(MainViewModelTexts, MessagesWithoutCallbacksShowNothing) {
  Harness h;
  auto& vm = *h.Vm;
  // Calling an empty std::function throws std::bad_function_call, so the view model has to test
  // its callbacks first. The run at the end takes the same path with a warning about two sheets of
  // different kinds.
  vm.ShowErrorAsync = nullptr;
  vm.ShowWarningAsync = nullptr;
  vm.ShowError("x");
  vm.ShowWarning("y");
  vm.SetIsSheetMode(true);
  SetTargets(vm, {FixturePath("a.xlsx"), FixturePath("charts_only.xlsx")});
  vm.ExecuteAsync();
  EXPECT_TRUE(h.Errors.empty() && h.Warnings.empty());
}

// --- start-up flow --------------------------------------------------------------------

TEST(MainViewModelStartup, ConsentIsStoredAndUpdateChecksKeepTheirInterval) {
  Harness h;
  auto& vm = *h.Vm;
  int checks = 0;
  vm.RunUpdateCheckAsync = [&] {
    ++checks;
    return UseCase::Updates::UpdateCheckResult{};
  };
  vm.ShowConsentAsync = [] { return std::optional<ConsentResult>(ConsentResult{"en", true}); };
  // The flow asks for consent first and then makes the automatic update check. The answer ends up
  // in three settings: the language, the telemetry choice as SendErrorInfo, and the agreed licence
  // version.
  vm.RunStartupFlowAsync();
  auto saved = SettingsStore(h.SettingsPath).Load();
  EXPECT_EQ(saved.AppLocale, "en");
  EXPECT_TRUE(saved.SendErrorInfo);
  EXPECT_TRUE(saved.AgreedEulaVersion);
  // The time of the check is stored even though the callback returned a default result; the
  // interval tested below is counted from it.
  EXPECT_TRUE(saved.LastCheckUpdates);
  EXPECT_EQ(checks, 1);
  // Within two hours of the last check the automatic one does not run; the manual one does.
  vm.CheckForUpdatesOnStartupAsync();
  EXPECT_EQ(checks, 1);
  vm.CheckForUpdatesCommand().Execute();
  EXPECT_EQ(checks, 2);
}

// An update check that the window's closing ended (it stops the request in
// flight, so that the program need not wait for the server) is neither
// recorded nor told.
TEST(MainViewModelStartup, AnUpdateCheckEndedByTheClosingIsNeitherRecordedNorShown) {
  for (const bool manual : {false, true}) {
    Harness h;
    auto& vm = *h.Vm;
    // The raw text is kept because a recorded check time would change the file even if nothing
    // else did.
    const auto before = ReadAll(h.SettingsPath);
    vm.RunUpdateCheckAsync = [&] {
      // The window closes while the check is still running, and the check then delivers a newer
      // version all the same. That is a result which would otherwise be recorded and shown.
      vm.OnWindowClosed();
      return UseCase::Updates::UpdateCheckResult{.Outcome = UseCase::Updates::UpdateCheckOutcome::UpdateAvailable,
                                                 .LatestVersion = "9.0.0"};
    };
    bool shown = false;
    vm.ShowUpdateNoticeAsync = [&](const UseCase::Updates::UpdateCheckResult&) { shown = true; };
    if (manual)
      vm.CheckForUpdatesCommand().Execute();
    else
      vm.CheckForUpdatesOnStartupAsync();
    EXPECT_FALSE(shown) << manual;
    EXPECT_EQ(ReadAll(h.SettingsPath), before) << manual;
  }
}

TEST(MainViewModelStartup, DecliningTheLicenceQuitsAndSavesNothing) {
  Harness h;
  auto& vm = *h.Vm;
  const auto before = ReadAll(h.SettingsPath);
  bool quit = false;
  // A check after a declined licence fails the test at the moment of the call, so no counter is
  // needed.
  vm.RunUpdateCheckAsync = [] {
    ADD_FAILURE() << "no update check after a declined licence";
    return UseCase::Updates::UpdateCheckResult{};
  };
  // An empty optional stands for a declined licence, as opposed to a ConsentResult with the chosen
  // values.
  vm.ShowConsentAsync = [] { return std::optional<ConsentResult>(); };
  // The callback only notes the request, so the test carries on and can look at the settings file
  // afterwards.
  vm.RequestShutdown = [&] { quit = true; };
  vm.RunStartupFlowAsync();
  EXPECT_TRUE(quit);
  EXPECT_EQ(ReadAll(h.SettingsPath), before);
}

}  // namespace
}  // namespace Ruvex::Gui
