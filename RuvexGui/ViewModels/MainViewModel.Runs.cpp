#include "Ruvex.Core/Common/RunCancellation.h"
#include "Ruvex.Excel/Painting/Planning/PaintColors.h"
#include "Ruvex.Localization/Loc.h"
#include "Ruvex.UseCase/Runners/BookComparisonRunner.h"
#include "Ruvex.UseCase/Runners/Folders/FolderComparisonRunner.h"
#include "Ruvex.UseCase/Runners/Folders/FolderRunSpool.h"
#include "Ruvex.UseCase/Runners/Folders/TreeComparisonRunner.h"
#include "Ruvex.UseCase/Runners/Folders/TreeRunSpool.h"
#include "Ruvex.UseCase/Runners/SheetComparisonRunner.h"
#include "Ruvex.UseCase/Runners/UnfinishedResultFolder.h"
#include "Ruvex.UseCase/Sessions/FreshComparisonId.h"
#include "Ruvex.UseCase/Sessions/ResultFolderPath.h"
#include "Ruvex.UseCase/Sessions/TwoWayRecipes.h"
#include "Ruvex.UseCase/Telemetry/ErrorReporting.h"
#include "Ruvex.UseCase/Windows/OutputOpener.h"
#include "RuvexGui/Services/UiDispatch.h"
#include "RuvexGui/ViewModels/MainViewModel.Prepared.h"
#include "RuvexGui/ViewModels/MainViewModel.Renewing.h"

namespace Ruvex::Gui {

using Localization::Loc;

MainViewModel::RunFrame::RunFrame(MainViewModel& vm)
    : Progress([&vm, alive = std::weak_ptr<bool>(vm.alive_)](double value) {
        PostToUi([&vm, alive, value] {
          if (const auto living = alive.lock(); living && *living) vm.SetProgressValue(value);
        });
      }),
      Log([&vm, alive = std::weak_ptr<bool>(vm.alive_)](const UseCase::LogEntry& entry) {
        PostToUi([&vm, alive, entry] {
          if (const auto living = alive.lock(); living && *living) vm.AppendLog(entry);
        });
      }) {}

// --- the frame -----------------------------------------------------------------

MainViewModel::Output MainViewModel::NewOutput() const {
  // No result folder of the work root (which the other programs share) has it yet.
  auto id = UseCase::FreshComparisonId::Draw({WorkRoot()});
  auto folder = UseCase::ResultFolderPath::Under(WorkRoot(), id);
  return {std::move(id), std::move(folder)};
}

void MainViewModel::BeginExecute() {
  SetIsBusy(true);
  SetHasResult(false);
  log_.Clear();
  NotifyResultText();
  SetProgressValue(0);
  SetProgressIndeterminate(true);
}

// Runs with nothing to prepare go straight from the start to their worker.
void MainViewModel::BeginWorkerPhase() {
  LogSourceRereadIfAny();
  SetProgressIndeterminate(false);
}

void MainViewModel::RestartProgress() {
  log_.Clear();
  NotifyResultText();
  SetProgressValue(0);
}

// No exception of the comparison work leaves a run: it is reported under the
// run's tag and shown, and the run ends without a result.
// A run that ended because the main window closed says nothing more, whatever
// it ended with. The window's closing is this thread's run cancellation while
// the run lasts, so that the run's UnfinishedResultFolder, kept until its
// result is back here, takes the result folder with it.
void MainViewModel::RunGuarded(std::string_view tag, const std::function<void()>& body) {
  const auto cancellation = Core::Common::RunCancellation::Bind(closing_.Token());
  try {
    body();
  } catch (const Core::Common::OperationCancelled&) {
    SetHasResult(false);
  } catch (const std::exception& failure) {
    SetHasResult(false);
    if (IsClosed()) return;
    UseCase::Telemetry::ErrorReporting::ReportCaught(std::current_exception(), tag);
    ShowError(Loc::Format("Vm.CompareError", failure.what()));
  } catch (...) {
    SetHasResult(false);
    if (IsClosed()) return;
    UseCase::Telemetry::ErrorReporting::ReportCaught(std::current_exception(), tag);
    ShowError(Loc::Format("Vm.CompareError", "unknown failure"));
  }
}

void MainViewModel::ExecuteAsync() {
  if (isThreeWay_) {
    if (mode_ == ComparisonMode::Folder)
      ExecuteThreeWayFolderAsync();
    else if (mode_ == ComparisonMode::Book)
      ExecuteThreeWayBookAsync();
    else
      ExecuteThreeWaySheetAsync();
    return;
  }
  if (mode_ == ComparisonMode::Folder)
    ExecuteFolderAsync();
  else if (mode_ == ComparisonMode::Book)
    ExecuteBookAsync();
  else
    ExecuteSheetAsync();
}

bool MainViewModel::SheetKindsAgree(std::initializer_list<std::pair<TargetSlot, TargetSlot>> pairs) {
  for (const auto& [first, second] : pairs) {
    if (SelectedSheetKind(first) != SelectedSheetKind(second)) {
      ShowWarning(Loc::Get("Vm.SheetKindMismatch"));
      return false;
    }
  }
  return true;
}

// --- the four two-way runs -------------------------------------------------------

void MainViewModel::ExecuteSheetAsync() {
  if (!SelectedSheetOf(TargetSlot::A) || !SelectedSheetOf(TargetSlot::B) || !PathOf(TargetSlot::A) ||
      !PathOf(TargetSlot::B))
    return;
  if (!EnsureSheetListsFreshWhileBusy() || !SelectedSheetOf(TargetSlot::A) || !SelectedSheetOf(TargetSlot::B)) return;
  if (!SheetKindsAgree({{TargetSlot::A, TargetSlot::B}})) return;

  const auto options = sheetAdjustments_.ApplyDirect(BuildOptions());
  const std::string pathA = *PathOf(TargetSlot::A), pathB = *PathOf(TargetSlot::B);
  const std::string sheetA = *SelectedSheetOf(TargetSlot::A), sheetB = *SelectedSheetOf(TargetSlot::B);
  const auto output = NewOutput();
  BeginExecute();
  const IdleAtEnd idle{*this};
  BeginWorkerPhase();
  RunFrame frame(*this);
  RunGuarded("Gui.CompareSheet", [&] {
    const bool tidy = TidyPaintedBooks(), legend = ShowLegend();
    const auto passwords = passwordMap_;
    UseCase::UnfinishedResultFolder unfinished(output.Folder);
    const auto result = ReadRenewingPasswordAsync(
        [&] {
          auto run = UseCase::SheetComparisonRunner::Run({.SrcA = pathA,
                                                          .SheetA = sheetA,
                                                          .SrcB = pathB,
                                                          .SheetB = sheetB,
                                                          .Options = options,
                                                          .OutputDir = output.Folder,
                                                          .Colors = Excel::PaintColors::Default(),
                                                          .Settings = {.PasswordA = passwords->Find(pathA),
                                                                       .PasswordB = passwords->Find(pathB),
                                                                       .Progress = &frame.Progress,
                                                                       .Log = frame.Log,
                                                                       .ResetPaintedViews = tidy,
                                                                       .ShowLegend = legend}});
          Core::Common::RunCancellation::ThrowIfRequested();
          UseCase::TwoWayRecipes::TrySave(UseCase::SessionRepository(WorkRoot()),
                                          UseCase::TwoWayRecipes::From({.Id = output.Id,
                                                                        .Origin = "gui",
                                                                        .ResultFolder = output.Folder,
                                                                        .Options = options,
                                                                        .PathA = pathA,
                                                                        .PathB = pathB},
                                                                       run, sheetA, sheetB));
          return run;
        },
        [this] { RestartProgress(); });
    unfinished.Finished();
    ShowDecryptedWarningIfNeeded({pathA, pathB});
    AutoOpenAsync(result.OutputPaths, result.ReportPath);
    ShowReadDiagnosticsWarningsIfNeeded(result.ReadDiagnostics, false, false);
  });
}

void MainViewModel::ExecuteBookAsync() {
  BeginExecute();
  const IdleAtEnd idle{*this};
  RunGuarded("Gui.CompareBook", [&] {
    if (!EnsureBookPreparedAsync()) return;
    LogSourceRereadIfAny();
    const auto context = prepared_->Book;
    const auto pairing = prepared_->BookPairing;
    const auto namesA = context->SheetNamesA();
    const auto options = Core::Comparison::SheetPairAdjustments::ApplyPerSheet(BuildOptions(), pairing, namesA,
                                                                               prepared_->BookAdjustments);
    const std::string pathA = *PathOf(TargetSlot::A), pathB = *PathOf(TargetSlot::B);
    const auto output = NewOutput();
    SetProgressIndeterminate(false);
    RunFrame frame(*this);
    const bool tidy = TidyPaintedBooks(), legend = ShowLegend();
    UseCase::UnfinishedResultFolder unfinished(output.Folder);
    const auto result = AwaitRunWorker([&] {
      auto run = UseCase::BookComparisonRunner::Execute(*context, pairing, output.Folder, Excel::PaintColors::Default(),
                                                        {.WriteReport = true,
                                                         .Options = options,
                                                         .Progress = &frame.Progress,
                                                         .Log = frame.Log,
                                                         .ResetPaintedViews = tidy,
                                                         .WriteOutputs = true,
                                                         .ShowLegend = legend});
      Core::Common::RunCancellation::ThrowIfRequested();
      UseCase::TwoWayRecipes::TrySave(UseCase::SessionRepository(WorkRoot()),
                                      UseCase::TwoWayRecipes::From({.Id = output.Id,
                                                                    .Origin = "gui",
                                                                    .ResultFolder = output.Folder,
                                                                    .Options = options,
                                                                    .PathA = pathA,
                                                                    .PathB = pathB,
                                                                    .Pairing = pairing},
                                                                   run));
      return run;
    });
    unfinished.Finished();
    ShowDecryptedWarningIfNeeded({pathA, pathB});
    AutoOpenAsync(result.OutputPaths, result.ReportPath);
    ShowReadDiagnosticsWarningsIfNeeded(result.ReadDiagnostics, false, false);
  });
  ForgetDecryptedBytes();
}

void MainViewModel::ExecuteFolderAsync() { ExecuteContainerAsync(recursive_); }

void MainViewModel::ExecuteTreeAsync() { ExecuteContainerAsync(true); }

// Folder and tree runs differ only in their preparation, runner and spool.
void MainViewModel::ExecuteContainerAsync(bool tree) {
  BeginExecute();
  const IdleAtEnd idle{*this};
  RunGuarded(tree ? "Gui.CompareTree" : "Gui.CompareFolder", [&] {
    if (!(tree ? EnsureTreePreparedAsync() : EnsureFolderPreparedAsync())) return;
    LogSourceRereadIfAny();
    const auto folder = prepared_->Folder;
    const auto context = prepared_->Tree;
    const auto pairing = prepared_->FolderPairing;
    const auto options = BuildOptions();
    const std::string pathA = *PathOf(TargetSlot::A), pathB = *PathOf(TargetSlot::B);
    const auto output = NewOutput();
    SetProgressIndeterminate(false);
    RunFrame frame(*this);
    const auto passwords = passwordMap_->Snapshot();
    const UseCase::FolderRunSettings settings{.Colors = &Excel::PaintColors::Default(),
                                              .Passwords = &passwords,
                                              .Progress = &frame.Progress,
                                              .Log = frame.Log,
                                              .Options = options,
                                              .ResetPaintedViews = TidyPaintedBooks(),
                                              .WriteOutputs = true,
                                              .ShowLegend = ShowLegend()};
    UseCase::TwoWayRecipes::RunFacts facts{.Id = output.Id,
                                           .Origin = "gui",
                                           .ResultFolder = output.Folder,
                                           .Options = options,
                                           .PathA = pathA,
                                           .PathB = pathB};
    if (!tree) facts.Pairing = pairing;
    // The record's entries go to the result folder as each pair finishes, as
    // ruvex does, so that thousands of pairs keep no comparison in memory.
    const auto run = [&](auto& spool, auto execute) {
      auto streamed = settings;
      streamed.Stream = spool.Stream();
      auto result = execute(streamed);
      Core::Common::RunCancellation::ThrowIfRequested();
      UseCase::TwoWayRecipes::TrySave(UseCase::SessionRepository(WorkRoot()),
                                      UseCase::TwoWayRecipes::From(std::move(facts), result, spool.Record()));
      return std::tuple{std::move(result.RejectedPasswords), result.OutputRootA, result.OutputRootB, result.ReportPath,
                        result.ReadDiagnostics};
    };
    UseCase::UnfinishedResultFolder unfinished(output.Folder);
    const auto [rejected, rootA, rootB, report, diagnostics] = AwaitRunWorker([&] {
      if (tree) {
        UseCase::TreeRunSpool spool(output.Folder, true, {});
        return run(spool, [&](const UseCase::FolderRunSettings& streamed) {
          return UseCase::TreeComparisonRunner::Execute(context.get(), output.Folder, streamed);
        });
      }
      UseCase::FolderRunSpool spool(output.Folder, true, {});
      return run(spool, [&](const UseCase::FolderRunSettings& streamed) {
        return UseCase::FolderComparisonRunner::Execute(folder.get(), &pairing, output.Folder, streamed);
      });
    });
    unfinished.Finished();
    ForgetRejectedPasswords(rejected);
    ShowDecryptedWarningIfNeeded({pathA, pathB});
    AutoOpenAsync(UseCase::OutputOpener::ExistingRoots(rootA, rootB), report);
    ShowReadDiagnosticsWarningsIfNeeded(diagnostics, true, false);
  });
}

// --- warnings after a run ----------------------------------------------------------

std::string MainViewModel::FallbackWarningText(const std::vector<std::string>& labels, std::string_view key,
                                               std::string_view flatKey) {
  std::vector<std::string> kept;
  for (const auto& label : labels)
    if (!label.empty()) kept.push_back(label);
  if (kept.empty()) return Loc::Get(flatKey);
  std::string list;
  for (std::size_t i = 0; i < kept.size() && i < 5; ++i) list += "\n  " + kept[i];
  if (kept.size() > 5) list += "\n  " + Loc::Format("Vm.FuzzyMatchingFallbackMore", static_cast<int>(kept.size() - 5));
  return Loc::Format(key, list);
}

std::string MainViewModel::FuzzyFallbackWarningText(const Excel::BookReadDiagnostics& diagnostics) {
  return FallbackWarningText(*diagnostics.FuzzyFallbackFolders(), "Vm.FuzzyMatchingFallbackWarning",
                             "Vm.FuzzyMatchingFallbackWarningFlat");
}

std::string MainViewModel::SheetFuzzyFallbackWarningText(const Excel::BookReadDiagnostics& diagnostics) {
  return FallbackWarningText(*diagnostics.FuzzyFallbackBooks(), "Vm.FuzzyMatchingFallbackSheetsWarning",
                             "Vm.FuzzyMatchingFallbackSheetsWarningFlat");
}

void MainViewModel::ShowReadDiagnosticsWarningsIfNeeded(const Excel::BookReadDiagnostics& diagnostics, bool folder,
                                                        bool threeWay) {
  const std::string suffix = threeWay ? "3" : "";
  if (diagnostics.UncachedFormulaCells() > 0)
    ShowWarning(Loc::Format(
        (folder ? std::string("Vm.UncachedFormulasWarningFolder") : std::string("Vm.UncachedFormulasWarning")) + suffix,
        diagnostics.UncachedFormulaCells(), diagnostics.AffectedBooks()));
  if (!diagnostics.FuzzyFallbackFolders()->empty()) ShowWarning(FuzzyFallbackWarningText(diagnostics));
  if (!diagnostics.FuzzyFallbackBooks()->empty()) ShowWarning(SheetFuzzyFallbackWarningText(diagnostics));
  if (!diagnostics.DateSystemMismatchItems()->empty()) {
    if (folder)
      ShowWarning(Loc::Format("Vm.DateSystemMismatchWarningFolder" + suffix,
                              static_cast<int>(diagnostics.DateSystemMismatchItems()->size())));
    else
      ShowWarning(Loc::Get("Vm.DateSystemMismatchWarning" + suffix));
  }
}

}  // namespace Ruvex::Gui
