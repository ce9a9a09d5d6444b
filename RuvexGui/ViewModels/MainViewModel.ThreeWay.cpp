/*
 * Runs a three-way comparison of sheets, books or folders and presents its outcome. Each entry
 * point returns early when an input is absent, then fixes the options and the output folder before
 * the run begins. The worker lambda compares, checks for cancellation and saves a recipe. After it
 * the result folder is marked as finished, and only then are warnings shown and results opened, so
 * an exception on the way skips those steps. Sheet and book runs look passwords up in the shared
 * map, while the folder run works from a snapshot.
 */
#include "Ruvex.Core/Common/RunCancellation.h"
#include "Ruvex.Localization/Loc.h"
#include "Ruvex.UseCase/Runners/ThreeWay/ThreeWayBookComparisonRunner.h"
#include "Ruvex.UseCase/Runners/ThreeWay/ThreeWayFolderComparisonRunner.h"
#include "Ruvex.UseCase/Runners/ThreeWay/ThreeWaySheetComparisonRunner.h"
#include "Ruvex.UseCase/Runners/UnfinishedResultFolder.h"
#include "Ruvex.UseCase/Sessions/SessionRepository.h"
#include "Ruvex.UseCase/Sessions/ThreeWayRecipes.h"
#include "RuvexGui/ViewModels/MainViewModel.Prepared.h"
#include "RuvexGui/ViewModels/MainViewModel.Renewing.h"

namespace Ruvex::Gui {

using Localization::Loc;

// Nothing is prepared or edited before a three-way run: the runner reads,
// pairs and compares everything on the worker, as ruvex does.

void MainViewModel::ExecuteThreeWaySheetAsync() {
  for (const auto slot : {TargetSlot::O, TargetSlot::A, TargetSlot::B})
    if (!SelectedSheetOf(slot) || !PathOf(slot)) return;
  // This comes after the cheap check above, so the lists are not looked at for a run that lacks an
  // input anyway.
  if (!EnsureSheetListsFreshWhileBusy()) return;
  // A selection that held before the lists were brought up to date may be gone now, and the
  // dereferences below need one in each slot.
  for (const auto slot : {TargetSlot::O, TargetSlot::A, TargetSlot::B})
    if (!SelectedSheetOf(slot)) return;
  // O is the common side, so it is checked against A and against B; A and B are not paired with
  // each other.
  if (!SheetKindsAgree({{TargetSlot::O, TargetSlot::A}, {TargetSlot::O, TargetSlot::B}})) return;

  const auto options = BuildOptions();
  // Filled by position, so the order matters: path, then sheet, for O, A and B in turn.
  const UseCase::ThreeWaySheets sheets{*PathOf(TargetSlot::O), *SelectedSheetOf(TargetSlot::O),
                                       *PathOf(TargetSlot::A), *SelectedSheetOf(TargetSlot::A),
                                       *PathOf(TargetSlot::B), *SelectedSheetOf(TargetSlot::B)};
  const auto output = NewOutput();
  BeginExecute();
  // Declared before the frame and therefore destroyed after it, also when an exception leaves this
  // method.
  const IdleAtEnd idle{*this};
  BeginWorkerPhase();
  RunFrame frame(*this);
  // The lambda captures locals by reference, so it must have ended before this method returns.
  RunGuarded("Gui.CompareSheet3", [&] {
    // Read once, outside the worker lambda, so a repeated attempt uses the same two values.
    const bool tidy = TidyPaintedBooks(), legend = ShowLegend();
    // Copies the shared pointer, not the entries: the map stays alive for the run, and a password
    // changed in it meanwhile can still be found.
    const auto passwords = passwordMap_;
    // If anything below throws, this object is destroyed without a call to Finished, which is how
    // it can tell an abandoned folder from a complete one.
    UseCase::UnfinishedResultFolder unfinished(output.Folder);
    const auto result = ReadRenewingPasswordAsync(
        [&] {
          // The lookups stand inside the lambda so that each attempt asks the map again. Taken
          // outside, a renewed password would not reach the next attempt.
          auto run = UseCase::ThreeWaySheetComparisonRunner::Run(sheets, options, output.Folder,
                                                                 {.PasswordO = passwords->Find(sheets.SrcO),
                                                                  .PasswordA = passwords->Find(sheets.SrcA),
                                                                  .PasswordB = passwords->Find(sheets.SrcB),
                                                                  .Progress = &frame.Progress,
                                                                  .Log = frame.Log,
                                                                  .ResetPaintedViews = tidy,
                                                                  .ShowLegend = legend});
          // Checked between the run and the recipe: a run cancelled by now throws here, leaving no
          // recipe and never reaching Finished.
          Core::Common::RunCancellation::ThrowIfRequested();
          // The recipe carries the same Id and folder that NewOutput gave this run, plus the three
          // sheet names, which the book run does not pass.
          UseCase::ThreeWayRecipes::TrySave(
              UseCase::SessionRepository(WorkRoot()),
              UseCase::ThreeWayRecipes::From({.Origin = "gui",
                                              .Id = output.Id,
                                              .ResultFolder = output.Folder,
                                              .Options = options,
                                              .PathO = sheets.SrcO,
                                              .PathA = sheets.SrcA,
                                              .PathB = sheets.SrcB},
                                             run, {sheets.SheetO, sheets.SheetA, sheets.SheetB}));
          return run;
        },
        [this] { RestartProgress(); });
    // Must precede everything that shows or opens the result, so that a failure there no longer
    // counts the folder as unfinished.
    unfinished.Finished();
    ShowDecryptedWarningIfNeeded({sheets.SrcO, sheets.SrcA, sheets.SrcB});
    AutoOpenThreeWayAsync(result.Painted, result.ReportPath);
    ShowReadDiagnosticsWarningsIfNeeded(result.ReadDiagnostics, false, true);
  });
}

void MainViewModel::ExecuteThreeWayBookAsync() {
  // Copies of the paths are held for the whole run, so a slot edited later does not change what is
  // read or what the recipe records.
  const auto o = PathOf(TargetSlot::O), a = PathOf(TargetSlot::A), b = PathOf(TargetSlot::B);
  if (!o || !a || !b) return;
  const auto options = BuildOptions();
  const auto output = NewOutput();
  BeginExecute();
  const IdleAtEnd idle{*this};
  BeginWorkerPhase();
  RunFrame frame(*this);
  RunGuarded("Gui.CompareBook3", [&] {
    const bool tidy = TidyPaintedBooks(), legend = ShowLegend();
    const auto passwords = passwordMap_;
    UseCase::UnfinishedResultFolder unfinished(output.Folder);
    const auto result = ReadRenewingPasswordAsync(
        [&] {
          // No sheets are named in the request; pairing them is left to the runner.
          const UseCase::ThreeWayRunRequest request{
              .O = *o, .A = *a, .B = *b, .Options = options, .OutputDir = output.Folder};
          auto run = UseCase::ThreeWayBookComparisonRunner::Run(request, {.PasswordO = passwords->Find(*o),
                                                                          .PasswordA = passwords->Find(*a),
                                                                          .PasswordB = passwords->Find(*b),
                                                                          .Progress = &frame.Progress,
                                                                          .Log = frame.Log,
                                                                          .ResetPaintedViews = tidy,
                                                                          .ShowLegend = legend});
          Core::Common::RunCancellation::ThrowIfRequested();
          UseCase::ThreeWayRecipes::TrySave(UseCase::SessionRepository(WorkRoot()),
                                            UseCase::ThreeWayRecipes::From({.Origin = "gui",
                                                                            .Id = output.Id,
                                                                            .ResultFolder = output.Folder,
                                                                            .Options = options,
                                                                            .PathO = *o,
                                                                            .PathA = *a,
                                                                            .PathB = *b},
                                                                           run));
          return run;
        },
        [this] { RestartProgress(); });
    unfinished.Finished();
    ShowDecryptedWarningIfNeeded({o, a, b});
    AutoOpenThreeWayAsync(result.Painted, result.ReportPath);
    ShowReadDiagnosticsWarningsIfNeeded(result.ReadDiagnostics, false, true);
  });
}

void MainViewModel::ExecuteThreeWayFolderAsync() {
  const auto o = PathOf(TargetSlot::O), a = PathOf(TargetSlot::A), b = PathOf(TargetSlot::B);
  if (!o || !a || !b) return;
  // One copy serves the run name, the runner and the recipe, so the three cannot disagree. With
  // true, the run is "Gui.CompareTree3", the runner recurses and the recipe is saved as recursive.
  const bool recursive = recursive_;
  const auto options = BuildOptions();
  const auto output = NewOutput();
  BeginExecute();
  const IdleAtEnd idle{*this};
  BeginWorkerPhase();
  RunFrame frame(*this);
  RunGuarded(recursive ? "Gui.CompareTree3" : "Gui.CompareFolder3", [&] {
    // The runner receives the address of this local, so it has to stay declared outside the worker
    // lambda and outlive it.
    const auto passwords = passwordMap_->Snapshot();
    const bool tidy = TidyPaintedBooks(), legend = ShowLegend();
    UseCase::UnfinishedResultFolder unfinished(output.Folder);
    // Unlike the sheet and book runs, this one has no step for renewing a password; rejected ones
    // come back in the result.
    const auto result = AwaitRunWorker([&] {
      const UseCase::ThreeWayRunRequest request{
          .O = *o, .A = *a, .B = *b, .Options = options, .OutputDir = output.Folder};
      auto run = UseCase::ThreeWayFolderComparisonRunner::Run(request, {.Recursive = recursive,
                                                                        .Passwords = &passwords,
                                                                        .Progress = &frame.Progress,
                                                                        .Log = frame.Log,
                                                                        .ResetPaintedViews = tidy,
                                                                        .ShowLegend = legend});
      // As in the other runs, cancellation has to be noticed before the recipe is written.
      Core::Common::RunCancellation::ThrowIfRequested();
      UseCase::ThreeWayRecipes::TrySaveFolder(UseCase::SessionRepository(WorkRoot()),
                                              UseCase::ThreeWayRecipes::From({.Origin = "gui",
                                                                              .Id = output.Id,
                                                                              .ResultFolder = output.Folder,
                                                                              .Options = options,
                                                                              .PathO = *o,
                                                                              .PathA = *a,
                                                                              .PathB = *b},
                                                                             run, recursive, nullptr));
      return run;
    });
    unfinished.Finished();
    // Done once for the whole run, from the list the runner collected, and after the folder is
    // marked as finished.
    ForgetRejectedPasswords(result.RejectedPasswords);
    ShowDecryptedWarningIfNeeded({o, a, b});
    // A folder run hands over its result roots, where the other two hand over the painted output.
    AutoOpenThreeWayAsync(result.Roots, result.ReportPath);
    ShowReadDiagnosticsWarningsIfNeeded(result.ReadDiagnostics, true, true);
  });
}

}  // namespace Ruvex::Gui
