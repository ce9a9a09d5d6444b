/*
 * Takes the compare command from its arguments to an exit code. Run checks the targets, then picks
 * a workbook, flat folder, tree or three-way comparison. A comparison draws an ID, plans its
 * folders, runs, writes diagnostics to the error stream, saves a record, prints, opens the outputs
 * and only then settles the exit code. That order matters, because the printed ID and the exit
 * code both depend on whether the record was saved. Folder and tree runs send their pairs through
 * a spool on disk and read the text back at the end. An exception during a run is reported and
 * ends as UsageOrInputError.
 */
#include "ruvex/CompareCommand.h"

#include <filesystem>
#include <memory>
#include <system_error>

#include "Ruvex.Core/Comparison/Books/TwoWayMarks.h"
#include "Ruvex.Core/Comparison/ThreeWay/ThreeWayMarks.h"
#include "Ruvex.Excel/Painting/Planning/PaintColors.h"
#include "Ruvex.Localization/Loc.h"
#include "Ruvex.UseCase/Results/ThreeWayCliText.h"
#include "Ruvex.UseCase/Results/TwoWayCliText.h"
#include "Ruvex.UseCase/Runners/BookComparisonRunner.h"
#include "Ruvex.UseCase/Runners/Folders/ExcelFileTypes.h"
#include "Ruvex.UseCase/Runners/Folders/FolderComparisonRunner.h"
#include "Ruvex.UseCase/Runners/Folders/FolderRunSpool.h"
#include "Ruvex.UseCase/Runners/Folders/TreeComparisonRunner.h"
#include "Ruvex.UseCase/Runners/Folders/TreeRunSpool.h"
#include "Ruvex.UseCase/Runners/ThreeWay/ThreeWayBookComparisonRunner.h"
#include "Ruvex.UseCase/Runners/ThreeWay/ThreeWayFolderComparisonRunner.h"
#include "Ruvex.UseCase/Runners/ThreeWay/ThreeWayTreeRunSpool.h"
#include "Ruvex.UseCase/Sessions/FreshComparisonId.h"
#include "Ruvex.UseCase/Sessions/SessionRepository.h"
#include "Ruvex.UseCase/Sessions/ThreeWayRecipes.h"
#include "Ruvex.UseCase/Windows/OutputOpener.h"
#include "ruvex/CliApp.h"
#include "ruvex/WorkbookRunEnd.h"

namespace Ruvex::Cli {

using Localization::Loc;

namespace {

// Set by LeaveResultsToExit and not set back, so it holds for every later workbook run in the
// process.
bool leaveResultsToExit = false;
// Reached from a static, so that leak checkers see what it holds as kept.
std::vector<std::shared_ptr<const void>>* leftToExit = nullptr;

// Freeing a large comparison takes the time of thousands of small frees; the
// end of the process gives its memory back at once.
void KeepUntilExit(std::shared_ptr<const void> kept) {
  // Without the flag the pointer passed in is released on return, and the comparison is freed as
  // usual when its last owner goes.
  if (!leaveResultsToExit) return;
  // Created on first use and never deleted. A static vector held by value would run its destructor
  // at exit and free the comparisons one by one after all.
  if (!leftToExit) leftToExit = new std::vector<std::shared_ptr<const void>>();
  leftToExit->push_back(std::move(kept));
}

// A run whose session record could not be saved has no ID to be opened by:
// it ends as a failed run, and the result folders left empty go.
int Unrecorded(const std::vector<std::string>& planned) {
  // The list is empty when a run threw before its folders were planned; then only the exit code is
  // left to give.
  CliApp::RemoveEmptyFolders(planned);
  return ExitCode::UsageOrInputError;
}

// The error_code overload makes a path that cannot be examined count as "not a file" instead of
// throwing. Symbolic links are followed.
bool IsExistingFile(const std::string& path) {
  std::error_code error;
  return std::filesystem::is_regular_file(path, error);
}

// Answers false for a missing path too, so a target that fails both this check and IsExistingFile
// is reported as not found.
bool IsExistingFolder(const std::string& path) {
  std::error_code error;
  return std::filesystem::is_directory(path, error);
}

// Compares two workbooks. The comparison reaches `end` through the BesidePainting callback during
// the run, and Finish hands back the text to print once the run is over.
int CompareWorkbooks(const CliArgs& args, const CliContext& context, const std::string& a, const std::string& b) {
  auto& out = context.Out();
  auto& err = context.Err();
  const bool writeOutputs = !args.NoOutputFiles;
  // Filled only after PlanOutput has returned, and declared outside the try block so that the
  // catch block can still see which folders to remove.
  std::vector<std::string> planned;
  try {
    const UseCase::SessionRepository repository(context.WorkRoot);
    const auto id = UseCase::FreshComparisonId::Draw({context.WorkRoot, args.OutputDir});
    const auto [outputDir, recordDir] = CliApp::PlanOutput(context.WorkRoot, id, args.OutputDir);
    planned = {outputDir, recordDir};
    // Kept in a named local so that it lives until the try block ends; as a bare call, the
    // returned object would be destroyed before the comparison began.
    const auto observer = CliApp::ObserveLowMemory(args, err);
    // Declared before the run because the callback below holds a reference to it, so it has to
    // outlive Run.
    WorkbookRunEnd end({.Id = id,
                        .RecordDir = recordDir,
                        .Options = args.Options,
                        .PathA = a,
                        .PathB = b,
                        .NameStatus = args.NameStatus,
                        .ShowAllPairs = args.ShowAllPairs,
                        .WriteRecord = writeOutputs});
    // The report, the painted outputs and the record all follow the one NoOutputFiles option, so
    // they are switched on and off together.
    const auto result = UseCase::BookComparisonRunner::Run(
        a, b, args.Options, outputDir, Excel::PaintColors::Default(),
        {.Execute = {.WriteReport = writeOutputs,
                     .ResetPaintedViews = context.TidyPaintedBooks,
                     .WriteOutputs = writeOutputs,
                     .ShowLegend = context.ShowLegend,
                     .BesidePainting = [&end](const auto& comparison) { end.Beside(comparison); }}});
    CliApp::WriteReadDiagnostics(err, result.ReadDiagnostics, false);
    // A reference into the shared comparison. It stays valid to the end of the block because
    // `result` keeps its ownership; KeepUntilExit takes only a copy of the pointer.
    const auto& comparison = *result.Comparison;
    // Finish is given the repository, so it comes before RecordFailure is asked how the save went.
    const auto text = end.Finish(repository, result);
    const bool recorded = CliApp::RecordSaved(err, recordDir, end.RecordFailure());
    // Quiet silences standard output only. Diagnostics, the record, the opening of outputs and the
    // exit code stay as they are.
    if (!args.Quiet) {
      if (!args.NameStatus) out << UseCase::TwoWayCliText::RenderPaths(a, b) << '\n';
      out << text;
      // When the save failed an empty ID is passed, since the ID would open nothing. The two empty
      // values are the output roots, which folder and tree runs fill in.
      CliApp::WriteOutputsSection(out, recorded ? id : "", result.OutputPaths, result.ReportPath, std::nullopt,
                                  std::nullopt);
      // Pushes the text out before other programs are started, so that it does not wait in the
      // buffer while they open.
      out.flush();
    }
    // Both conditions are needed: with OpenBooks set but ArrangeSideBySide off, the books are
    // still to be opened, but a default-constructed Arrange is passed.
    const bool arrange = args.OpenBooks && context.ArrangeSideBySide;
    UseCase::OutputOpener::AutoOpen(args.OpenBooks, result.OutputPaths, args.OpenReport, result.ReportPath,
                                    context.OpenFile, arrange ? context.ArrangePair : UseCase::OutputOpener::Arrange{});
    // Comes before the record check, so a run that lost its record is spared the slow freeing as
    // well.
    KeepUntilExit(result.Comparison);
    // A lost record outranks the result: books that differ would give 1 under --exit-code, but the
    // run returns 2.
    if (!recorded) return Unrecorded(planned);
    return CompareCommand::Exit(args, Core::Comparison::TwoWayMarks::Of(comparison));
  } catch (...) {
    // current_exception gives the failure only while it is being handled, so it is taken here
    // inside the catch block.
    CliApp::WriteFailure(err, std::current_exception(), "Cli.Run");
    return Unrecorded(planned);
  }
}

// A folder or tree run whose record and text were spooled as it went: the
// diagnostics, the record, the text, the outputs section and the exit code.
template <typename Result, typename Spool>
int FinishSpooledRun(const CliArgs& args, const CliContext& context, const UseCase::SessionRepository& repository,
                     const std::string& id, const std::string& recordDir, const std::string& a, const std::string& b,
                     const Result& result, Spool& spool) {
  // Runs inside the caller's try block: an exception from here is reported by the caller, which
  // then removes the planned folders that are empty.
  auto& out = context.Out();
  CliApp::WriteReadDiagnostics(context.Err(), result.ReadDiagnostics, false);
  // A run with nothing to save counts as recorded. With NoOutputFiles the `||` stops early, the
  // spool is not asked for a record, and the run keeps its ID and its normal exit code.
  const bool recorded =
      args.NoOutputFiles ||
      CliApp::SaveRecipe(
          repository,
          UseCase::TwoWayRecipes::From(
              {.Id = id, .Origin = "cli", .ResultFolder = recordDir, .Options = args.Options, .PathA = a, .PathB = b},
              result, spool.Record()),
          context.Err());
  if (!args.Quiet) {
    if (!args.NameStatus) out << UseCase::TwoWayCliText::RenderPaths(a, b) << '\n';
    // The text comes from the spool and not from `result`, because the pairs were written out as
    // they finished.
    spool.WriteText(out);
    CliApp::WriteOutputsSection(out, recorded ? id : "", result.OutputPaths, result.ReportPath, result.OutputRootA,
                                result.OutputRootB);
    out.flush();
  }
  const bool arrange = args.OpenBooks && context.ArrangeSideBySide;
  // Opens the root folders of the painted books and not the books one by one, as a folder run may
  // have thousands.
  UseCase::OutputOpener::AutoOpen(
      args.OpenBooks, UseCase::OutputOpener::ExistingRoots(result.OutputRootA, result.OutputRootB), args.OpenReport,
      result.ReportPath, context.OpenFile, arrange ? context.ArrangePair : UseCase::OutputOpener::Arrange{});
  if (!recorded) return Unrecorded({recordDir});
  // The mark is asked of the spool, which received the pairs through its stream while the run went
  // on.
  return CompareCommand::Exit(args, spool.Mark());
}

// Compares the workbooks of two flat folders, in two steps: Prepare, then Execute on the prepared
// object. What follows Execute is shared with CompareTrees through FinishSpooledRun, which also
// chooses the exit code.
int CompareFolders(const CliArgs& args, const CliContext& context, const std::string& a, const std::string& b) {
  auto& err = context.Err();
  const bool writeOutputs = !args.NoOutputFiles;
  std::vector<std::string> planned;
  try {
    const UseCase::SessionRepository repository(context.WorkRoot);
    const auto id = UseCase::FreshComparisonId::Draw({context.WorkRoot, args.OutputDir});
    const auto [outputDir, recordDir] = CliApp::PlanOutput(context.WorkRoot, id, args.OutputDir);
    planned = {outputDir, recordDir};
    const auto observer = CliApp::ObserveLowMemory(args, err);
    const auto prepared = UseCase::FolderComparisonRunner::Prepare(a, b, args.Options);
    // Thousands of pairs may pass: each one's part of the record and of the
    // text goes to the result folder as it finishes, and the run keeps none.
    using TextForm = UseCase::FolderRunSpool::TextForm;
    // Quiet is tested first, so with both Quiet and NameStatus set the kind is None. This agrees
    // with FinishSpooledRun, which prints nothing for a quiet run.
    TextForm text{args.Quiet        ? TextForm::Kind::None
                  : args.NameStatus ? TextForm::Kind::NameStatus
                                    : TextForm::Kind::Full,
                  args.ShowAllPairs, a, b};
    // Created before Execute, which writes to its stream, and alive until FinishSpooledRun has
    // read it back. Without outputs it works in the temporary folder, so that no result folder is
    // needed.
    UseCase::FolderRunSpool spool(writeOutputs ? outputDir : CompareCommand::SpoolFolder(), writeOutputs,
                                  std::move(text));
    // Execute gets the prepared object and the pairing inside it as plain pointers, so `prepared`
    // has to stay alive until the call returns.
    const auto result = UseCase::FolderComparisonRunner::Execute(prepared.get(), &prepared->AutoPairing, outputDir,
                                                                 {.Colors = &Excel::PaintColors::Default(),
                                                                  .ResetPaintedViews = context.TidyPaintedBooks,
                                                                  .WriteOutputs = writeOutputs,
                                                                  .ShowLegend = context.ShowLegend,
                                                                  .Stream = spool.Stream()});
    return FinishSpooledRun(args, context, repository, id, recordDir, a, b, result, spool);
  } catch (...) {
    CliApp::WriteFailure(err, std::current_exception(), "Cli.Run");
    return Unrecorded(planned);
  }
}

// The Recursive counterpart of CompareFolders. It takes the same steps with the tree runner and
// tree spool, but Execute needs no separate pairing argument.
int CompareTrees(const CliArgs& args, const CliContext& context, const std::string& a, const std::string& b) {
  auto& err = context.Err();
  const bool writeOutputs = !args.NoOutputFiles;
  std::vector<std::string> planned;
  try {
    const UseCase::SessionRepository repository(context.WorkRoot);
    const auto id = UseCase::FreshComparisonId::Draw({context.WorkRoot, args.OutputDir});
    const auto [outputDir, recordDir] = CliApp::PlanOutput(context.WorkRoot, id, args.OutputDir);
    planned = {outputDir, recordDir};
    const auto observer = CliApp::ObserveLowMemory(args, err);
    const auto prepared = UseCase::TreeComparisonRunner::Prepare(a, b, args.Options);
    // As for a flat folder run: each pair's part of the record and of the text
    // goes to the result folder as it finishes, and the run keeps none.
    using TextForm = UseCase::TreeRunSpool::TextForm;
    // The two false values and the empty last one are the places where GitCommand::CompareFolders
    // passes true, true and its output folder. The fields are filled by position, so their order
    // must match TextForm.
    TextForm text{args.Quiet        ? TextForm::Kind::None
                  : args.NameStatus ? TextForm::Kind::NameStatus
                                    : TextForm::Kind::Full,
                  args.ShowAllPairs,
                  false,
                  false,
                  a,
                  b,
                  std::nullopt};
    UseCase::TreeRunSpool spool(writeOutputs ? outputDir : CompareCommand::SpoolFolder(), writeOutputs,
                                std::move(text));
    const auto result = UseCase::TreeComparisonRunner::Execute(prepared.get(), outputDir,
                                                               {.Colors = &Excel::PaintColors::Default(),
                                                                .ResetPaintedViews = context.TidyPaintedBooks,
                                                                .WriteOutputs = writeOutputs,
                                                                .ShowLegend = context.ShowLegend,
                                                                .Stream = spool.Stream()});
    return FinishSpooledRun(args, context, repository, id, recordDir, a, b, result, spool);
  } catch (...) {
    CliApp::WriteFailure(err, std::current_exception(), "Cli.Run");
    return Unrecorded(planned);
  }
}

// Compares three workbooks. Unlike the two-way run it plans no folders at all under NoOutputFiles,
// and the later steps that need a folder look at `plan`.
int CompareThreeWayWorkbooks(const CliArgs& args, const CliContext& context, const std::string& o, const std::string& a,
                             const std::string& b) {
  auto& out = context.Out();
  auto& err = context.Err();
  std::vector<std::string> planned;
  try {
    const auto observer = CliApp::ObserveLowMemory(args, err);
    const UseCase::SessionRepository repository(context.WorkRoot);
    const auto id = UseCase::FreshComparisonId::Draw({context.WorkRoot, args.OutputDir});
    // Empty exactly when NoOutputFiles is set. It decides the output folder of the request,
    // whether a record is saved, and which folders are removed after a failure.
    std::optional<std::pair<std::string, std::string>> plan;
    if (!args.NoOutputFiles) plan = CliApp::PlanOutput(context.WorkRoot, id, args.OutputDir);
    if (plan) planned = {plan->first, plan->second};
    const UseCase::ThreeWayRunRequest request{
        .O = o, .A = a, .B = b, .Options = args.Options, .OutputDir = plan ? std::optional(plan->first) : std::nullopt};
    const auto result = UseCase::ThreeWayBookComparisonRunner::Run(
        request, {.ResetPaintedViews = context.TidyPaintedBooks, .ShowLegend = context.ShowLegend});
    CliApp::WriteReadDiagnostics(err, result.ReadDiagnostics, true);
    const auto& comparison = *result.Comparison;
    // Starts as true so that a run with nothing to record keeps its ID and its normal exit code.
    bool recorded = true;
    if (plan)
      recorded = CliApp::RecordSaved(
          err, plan->second,
          UseCase::ThreeWayRecipes::TrySave(repository, UseCase::ThreeWayRecipes::From({.Origin = "cli",
                                                                                        .Id = id,
                                                                                        .ResultFolder = plan->second,
                                                                                        .Options = args.Options,
                                                                                        .PathO = o,
                                                                                        .PathA = a,
                                                                                        .PathB = b},
                                                                                       result)));
    const auto mark = Core::Comparison::ThreeWay::ThreeWayMarks::Of(comparison);
    if (!args.Quiet) {
      if (args.NameStatus) {
        // This renderer is given the three paths itself, so no RenderPaths header goes before it.
        out << UseCase::ThreeWayCliText::RenderBookNameStatus(o, a, b, comparison, args.ShowAllPairs);
      } else {
        out << UseCase::ThreeWayCliText::RenderPaths(o, a, b) << '\n';
        out << UseCase::ThreeWayCliText::RenderBook(comparison, args.ShowAllPairs);
      }
      CliApp::WriteOutputsSection(out, recorded ? id : "", result.OutputPaths, result.ReportPath, std::nullopt,
                                  std::nullopt);
      out.flush();
    }
    const bool arrange = args.OpenBooks && context.ArrangeSideBySide;
    // The painted books go in separate fields and not in a list, so the opener can tell the three
    // sides apart.
    UseCase::OutputOpener::AutoOpenThreeWay(
        {.ShowPainted = args.OpenBooks,
         .O = result.Painted.O,
         .A = result.Painted.A,
         .B = result.Painted.B,
         .ShowReport = args.OpenReport,
         .ReportPath = result.ReportPath,
         .Open = context.OpenFile,
         .ArrangeSideBySide = arrange ? context.ArrangeThreeWay : UseCase::OutputOpener::ArrangeThreeWay{}});
    // Checked before the mark: a conflict that would give 3 under --exit-code gives 2 when the
    // record was lost.
    if (!recorded) return Unrecorded(planned);
    return CompareCommand::ExitThreeWay(args, mark);
  } catch (...) {
    CliApp::WriteFailure(err, std::current_exception(), "Cli.Run");
    return Unrecorded(planned);
  }
}

}  // namespace

// Falls back to /tmp when the system's temporary folder cannot be used, for example when TMPDIR
// names a folder that does not exist. The error_code overload keeps that case from throwing.
std::string CompareCommand::SpoolFolder() {
  std::error_code noTemp;
  const auto temp = std::filesystem::temp_directory_path(noTemp);
  return noTemp ? std::string("/tmp") : temp.string();
}

// Has to be called before the command runs, because KeepUntilExit reads the flag when a workbook
// comparison ends. The flag is a plain bool without a lock, so it belongs at the start of the
// process.
void CompareCommand::LeaveResultsToExit() noexcept { leaveResultsToExit = true; }

// Goes through the whole list without stopping at the first miss: of three targets with the first
// and last missing, it writes two lines and returns true. An empty list writes nothing and returns
// false.
bool CompareCommand::ReportMissingTargets(std::ostream& err, const std::vector<std::string>& targets) {
  bool wrote = false;
  for (const auto& target : targets) {
    if (IsExistingFile(target) || IsExistingFolder(target)) continue;
    err << Loc::Format("Cli.Error.TargetNotFound", target) << '\n';
    wrote = true;
  }
  return wrote;
}

// Judges by the name alone, without opening the file. The callers therefore use it only after all
// targets have proved to be existing files.
bool CompareCommand::ReportNonExcelFiles(std::ostream& err, const std::vector<std::string>& targets) {
  bool wrote = false;
  for (const auto& target : targets) {
    if (UseCase::ExcelFileTypes::HasExcelExtension(target)) continue;
    err << Loc::Format("Cli.Error.NotExcelFile", target) << '\n';
    wrote = true;
  }
  return wrote;
}

// args.ExitCode is the flag of the option, while ExitCode::Differences belongs to the enum.
// Without the flag, books that differ still give Success.
int CompareCommand::Exit(const CliArgs& args, const Core::Comparison::TwoWayMark& mark) {
  return args.ExitCode && mark.Any() ? ExitCode::Differences : ExitCode::Success;
}

int CompareCommand::ExitThreeWay(const CliArgs& args, const Core::Comparison::ThreeWay::ThreeWayMark& mark) {
  // Settles the plain cases first, so IsConflict only has to choose between 3 and 1. With the
  // option off, even a conflict gives 0.
  if (!args.ExitCode || !mark.Any()) return ExitCode::Success;
  return mark.IsConflict() ? ExitCode::Conflicts : ExitCode::Differences;
}

// Checks that the targets exist, then that they are of one kind, then the extensions and the
// Recursive option, so the user gets the most basic error first.
int CompareCommand::RunThreeWay(const CliArgs& args, const CliContext& context) {
  auto& err = context.Err();
  const auto [o, a, b] = args.ThreeWayPaths();
  if (ReportMissingTargets(err, {o, a, b})) return ExitCode::UsageOrInputError;
  // All three must be of the same kind. Two workbooks and one folder leave both `files` and
  // `folders` false and end at the mixed targets message.
  const bool files = IsExistingFile(o) && IsExistingFile(a) && IsExistingFile(b);
  const bool folders = IsExistingFolder(o) && IsExistingFolder(a) && IsExistingFolder(b);
  if (files) {
    if (ReportNonExcelFiles(err, {o, a, b})) return ExitCode::UsageOrInputError;
    // The comma operator prints the message, drops what Fail returns and yields UsageOrInputError.
    if (args.Recursive)
      return CliArgs::Fail(err, Loc::Get("Cli.Error.RecursiveNeedsFolders")), ExitCode::UsageOrInputError;
  } else if (!folders) {
    err << Loc::Get("Cli.Error.ThreeWayMixedTargets") << '\n';
    return ExitCode::UsageOrInputError;
  }
  // Left until the targets have passed, so a call refused for its targets does not touch the
  // output option.
  if (!CliApp::PrepareOutputOption(args.OutputDir, err)) return ExitCode::UsageOrInputError;
  if (folders) return RunThreeWayFolders(args, context, o, a, b);
  return CompareThreeWayWorkbooks(args, context, o, a, b);
}

int CompareCommand::RunThreeWayFolders(const CliArgs& args, const CliContext& context, const std::string& o,
                                       const std::string& a, const std::string& b) {
  auto& out = context.Out();
  auto& err = context.Err();
  std::vector<std::string> planned;
  try {
    const auto observer = CliApp::ObserveLowMemory(args, err);
    const UseCase::SessionRepository repository(context.WorkRoot);
    const auto id = UseCase::FreshComparisonId::Draw({context.WorkRoot, args.OutputDir});
    std::optional<std::pair<std::string, std::string>> plan;
    if (!args.NoOutputFiles) plan = CliApp::PlanOutput(context.WorkRoot, id, args.OutputDir);
    if (plan) planned = {plan->first, plan->second};
    // Thousands of triples may pass: each one's part of the record and of
    // the text goes to the result folder as it finishes, and the run keeps none.
    using TextForm = UseCase::ThreeWayTreeRunSpool::TextForm;
    TextForm text{args.Quiet        ? TextForm::Kind::None
                  : args.NameStatus ? TextForm::Kind::NameStatus
                                    : TextForm::Kind::Full,
                  args.ShowAllPairs,
                  args.Recursive,
                  o,
                  a,
                  b};
    // The second argument tells whether a record is wanted as well as text. It matches the `if
    // (plan)` below, the only place where spool.Record() is read.
    UseCase::ThreeWayTreeRunSpool spool(plan ? plan->first : SpoolFolder(), plan.has_value(), std::move(text));
    const UseCase::ThreeWayRunRequest request{
        .O = o, .A = a, .B = b, .Options = args.Options, .OutputDir = plan ? std::optional(plan->first) : std::nullopt};
    const auto result =
        UseCase::ThreeWayFolderComparisonRunner::Run(request, {.Recursive = args.Recursive,
                                                               .ResetPaintedViews = context.TidyPaintedBooks,
                                                               .ShowLegend = context.ShowLegend,
                                                               .Stream = spool.Stream()});
    CliApp::WriteReadDiagnostics(err, result.ReadDiagnostics, true);
    bool recorded = true;
    // Waits until Run has returned, because the record's parts arrive through the spool's stream
    // during the run.
    if (plan)
      recorded =
          CliApp::RecordSaved(err, plan->second,
                              UseCase::ThreeWayRecipes::TrySaveFolder(
                                  repository, UseCase::ThreeWayRecipes::From({.Origin = "cli",
                                                                              .Id = id,
                                                                              .ResultFolder = plan->second,
                                                                              .Options = args.Options,
                                                                              .PathO = o,
                                                                              .PathA = a,
                                                                              .PathB = b},
                                                                             result, args.Recursive, spool.Record())));
    if (!args.Quiet) {
      if (!args.NameStatus) out << UseCase::ThreeWayCliText::RenderPaths(o, a, b) << '\n';
      // The overall mark comes from the runner's result and is handed to the spool for its text;
      // in the two-way runs the spool supplies the mark itself.
      spool.WriteText(out, result.Mark);
      // Without a plan no roots are passed on, so the outputs section has no folders to name.
      CliApp::WriteThreeWayRoots(out, recorded ? id : "", plan ? std::optional(result.Roots) : std::nullopt,
                                 result.ReportPath);
      out.flush();
    }
    // With no output folder planned there is nothing painted to show, so the opening step is
    // skipped as a whole.
    if (plan) {
      const bool arrange = args.OpenBooks && context.ArrangeSideBySide;
      UseCase::OutputOpener::AutoOpenThreeWay(
          {.ShowPainted = args.OpenBooks,
           .O = result.Roots.O,
           .A = result.Roots.A,
           .B = result.Roots.B,
           .ShowReport = args.OpenReport,
           .ReportPath = result.ReportPath,
           .Open = context.OpenFile,
           .ArrangeSideBySide = arrange ? context.ArrangeThreeWay : UseCase::OutputOpener::ArrangeThreeWay{}});
    }
    if (!recorded) return Unrecorded(planned);
    return ExitThreeWay(args, result.Mark);
  } catch (...) {
    CliApp::WriteFailure(err, std::current_exception(), "Cli.Run");
    return Unrecorded(planned);
  }
}

// Settles the number of targets before the disk is looked at. Two targets, two with a base path,
// or three without one are accepted.
int CompareCommand::Run(const CliArgs& args, const CliContext& context) {
  auto& err = context.Err();
  const auto count = args.Positional.size();
  // Has to come before the next check, which would also stop three targets with a base path, but
  // with a less exact message.
  if (count == 3 && args.BasePath)
    return CliArgs::Fail(err, Loc::Get("Cli.Error.BaseWithThreeTargets")), ExitCode::UsageOrInputError;
  // One target with a base path stops here; one target without it goes on to the general message
  // below.
  if (args.BasePath && count != 2)
    return CliArgs::Fail(err, Loc::Get("Cli.Error.BaseNeedsTwoTargets")), ExitCode::UsageOrInputError;
  if (count != 2 && count != 3)
    return CliArgs::Fail(err, Loc::Get("Cli.Error.NeedTwoTargets")), ExitCode::UsageOrInputError;
  if (args.IsThreeWay()) return RunThreeWay(args, context);

  // At least two targets are certain by now, so both indexes exist.
  const auto& a = args.Positional[0];
  const auto& b = args.Positional[1];
  if (ReportMissingTargets(err, {a, b})) return ExitCode::UsageOrInputError;
  // A workbook against a folder leaves both values false and is refused below as mixed targets.
  const bool files = IsExistingFile(a) && IsExistingFile(b);
  const bool folders = IsExistingFolder(a) && IsExistingFolder(b);
  if (files) {
    if (ReportNonExcelFiles(err, {a, b})) return ExitCode::UsageOrInputError;
    if (args.Recursive)
      return CliArgs::Fail(err, Loc::Get("Cli.Error.RecursiveNeedsFolders")), ExitCode::UsageOrInputError;
  } else if (!folders) {
    err << Loc::Get("Cli.Error.MixedTargets") << '\n';
    return ExitCode::UsageOrInputError;
  }
  if (!CliApp::PrepareOutputOption(args.OutputDir, err)) return ExitCode::UsageOrInputError;
  // Recursive was refused for workbooks above, so from here on it only chooses between the two
  // kinds of folder run.
  if (files) return CompareWorkbooks(args, context, a, b);
  return args.Recursive ? CompareTrees(args, context, a, b) : CompareFolders(args, context, a, b);
}

}  // namespace Ruvex::Cli
