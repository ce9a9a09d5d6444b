/*
 * Runs one three-way book comparison from start to finish: checks the paths, reads the books,
 * compares them, gathers notices, then paints and reports if a folder was given. The reads stay
 * alive in Run because the comparator is handed pointers into them. The diagnostics travel through
 * the whole run: each step returns an extended copy, and the last one goes into the result.
 * Cancellation is checked between the large steps, and progress moves through the fixed
 * RunProgress marks in the same order. WriteOutputs relies on PasswordOf to open the sources
 * again, so the sources must carry their passwords.
 */
#include "Ruvex.UseCase/Runners/ThreeWay/ThreeWayBookComparisonRunner.h"
#include "Ruvex.Core/Comparison/Books/DateSystemShift.h"
#include "Ruvex.UseCase/RunLog/FuzzyFallbacks.h"

#include <filesystem>

#include "Ruvex.Core/Common/ArgumentErrors.h"
#include "Ruvex.Core/Common/PathIdentity.h"
#include "Ruvex.Core/Common/RunCancellation.h"
#include "Ruvex.Core/Comparison/Alignment/LowMemoryFallback.h"
#include "Ruvex.Core/Comparison/Alignment/ScaledProgress.h"
#include "Ruvex.Core/Comparison/ThreeWay/ThreeWayBookComparator.h"
#include "Ruvex.Core/Comparison/ThreeWay/ThreeWayMarks.h"
#include "Ruvex.Excel/Crypto/WorkbookCrypto.h"
#include "Ruvex.Excel/Painting/OutputNaming.h"
#include "Ruvex.Excel/Painting/Planning/PaintColors.h"
#include "Ruvex.Excel/Painting/Planning/ThreeWayPaintPlanBuilder.h"
#include "Ruvex.Excel/Report/ThreeWayBookReportBuilder.h"
#include "Ruvex.Localization/Loc.h"
#include "Ruvex.UseCase/LocalClock.h"
#include "Ruvex.UseCase/Platform/FileSystem.h"
#include "Ruvex.UseCase/Results/ThreeWayCliText.h"
#include "Ruvex.UseCase/Results/ThreeWayMarkText.h"
#include "Ruvex.UseCase/RunLog/LowMemoryNotices.h"
#include "Ruvex.UseCase/RunLog/ProgressText.h"
#include "Ruvex.UseCase/RunLog/ReadNotices.h"
#include "Ruvex.UseCase/Runners/BookComparisonRunner.h"
#include "Ruvex.UseCase/Runners/KeyDerivationProgress.h"
#include "Ruvex.UseCase/Runners/PaintViewPlanner.h"
#include "Ruvex.UseCase/Runners/ReadFacts.h"
#include "Ruvex.UseCase/Runners/RunProgress.h"
#include "Ruvex.UseCase/Runners/RunnerScaffold.h"
#include "Ruvex.UseCase/Runners/SelfComparison.h"
#include "Ruvex.UseCase/Runners/UnfinishedResultFolder.h"

namespace Ruvex::UseCase {

using Core::Comparison::BookComparison;
using Core::Comparison::BookComparisonStage;
using Core::Comparison::ComparisonOptions;
using Core::Comparison::ThreeWay::ThreeWayBookComparator;
using Core::Comparison::ThreeWay::ThreeWayBookComparison;
using Core::Comparison::ThreeWay::ThreeWayMarks;
using Core::Comparison::ThreeWay::ThreeWayUnitComparison;

namespace {

// An empty sink is allowed and drops the text, so callers need no check of their own.
void Write(const LogSink& log, std::string text) {
  if (log) log(LogEntry{std::move(text)});
}

// A null progress means nobody is listening.
void Report(Core::Common::IProgress* progress, double value) {
  if (progress) progress->Report(value);
}

// The two sides' date flags differ and the pair shows a shift of 1462 days.
bool DateShifted(bool usesO, bool usesSide, const BookComparison::Ptr& pair) {
  // Differing flags alone are not enough: with O on false and A on true, but no shifted difference
  // in the pair, the answer is false. The null test must stay before the dereference.
  return usesO != usesSide && pair && Core::Comparison::DateSystemShift::HasShiftedDiff(*pair);
}

}  // namespace

ThreeWayBookComparisonRunner::OptText ThreeWayBookComparisonRunner::PasswordOf(const ThreeWaySources& sources,
                                                                               const std::string& path) {
  // Paths are matched by the shared path comparer instead of plain string equality, so the lookup
  // follows the same identity rule as its other users.
  const auto comparer = Core::Common::PathIdentity::Comparer();
  // The first matching pair wins. A source listed without a password gives the same empty result
  // as a path that is not listed, so callers cannot tell the two apart.
  for (const auto& [source, password] : sources.Passwords)
    if (comparer.Equals(source, path)) return password;
  return std::nullopt;
}

void ThreeWayBookComparisonRunner::LogPaths(const LogSink& log, const ThreeWaySources& sources,
                                            const std::optional<std::array<std::string, 3>>& sheets) {
  if (!log) return;
  const std::string* paths[] = {&sources.O, &sources.A, &sources.B};
  const char* letters[] = {"O", "A", "B"};
  // The index ties letter, path and sheet together, so `sheets` must come in the order O, A, B.
  for (std::size_t i = 0; i < 3; ++i) {
    std::string line = std::string(letters[i]) + ": " + *paths[i];
    if (sheets) line += "  [" + (*sheets)[i] + "]";
    log(LogEntry{std::move(line)});
  }
}

ThreeWayBookComparisonResult ThreeWayBookComparisonRunner::Run(const ThreeWayRunRequest& request,
                                                               const Settings& settings) {
  const std::string &srcO = request.O, &srcA = request.A, &srcB = request.B;
  const ComparisonOptions& options = request.Options;
  const OptText& outputDir = request.OutputDir;
  // The empty checks come first, so the self-comparison test and the readers below get three
  // non-empty paths.
  if (srcO.empty()) throw Core::Common::ArgumentNullException("srcO");
  if (srcA.empty()) throw Core::Common::ArgumentNullException("srcA");
  if (srcB.empty()) throw Core::Common::ArgumentNullException("srcB");
  SelfComparison::RejectBooks(srcO, srcA, srcB);
  // Lives until Run returns or throws, so it spans reading, comparing, painting and the report.
  UnfinishedResultFolder unfinished(outputDir.value_or(""));
  const ThreeWaySources sources{
      srcO, srcA, srcB, {{srcO, settings.PasswordO}, {srcA, settings.PasswordA}, {srcB, settings.PasswordB}}};
  // Painting reads each protected source again: decrypted once for the run.
  auto decryption = Excel::WorkbookCrypto::BeginDecryptionReuse();
  const LogSink& log = settings.Log;
  auto* progress = settings.Progress;

  Write(log, Localization::Loc::Get("Log.BookStart"));
  LogPaths(log, sources, std::nullopt);
  // The lambda is called at once to bound the life of `deriving`: it is gone before the end of the
  // reading span is reported below.
  auto reads = [&] {
    const KeyDerivationProgress deriving(progress, 0.0, RunProgress::ReadThreeWay);
    return BookComparisonRunner::ReadSideBySide(
        {{srcO, settings.PasswordO}, {srcA, settings.PasswordA}, {srcB, settings.PasswordB}}, options);
  }();
  // These names are references into `reads`, not copies. The pointers to extras passed to the
  // comparator below point there too, so `reads` must outlive the comparison.
  const auto& [readO, readA, readB] = std::tie(reads[0], reads[1], reads[2]);
  Report(progress, RunProgress::ReadThreeWay);
  Core::Common::RunCancellation::ThrowIfRequested();

  // Each side is labeled before merging; afterwards an entry could no longer be traced to its
  // book.
  auto diagnostics = readO.Diagnostics.Labeled("O", srcO)
                         .Merge(readA.Diagnostics.Labeled("A", srcA))
                         .Merge(readB.Diagnostics.Labeled("B", srcB));
  // Formulas are then compared as text: missing cached values do not matter.
  if (options.CompareByFormula) diagnostics = diagnostics.WithoutUncachedFormulas();
  RunnerScaffold::LogReadDiagnostics(log, diagnostics, true);
  // May be empty. When set, it supplies the strikes for the comparator and is also attached to the
  // finished comparison and its two halves.
  const auto styles =
      ReadFacts::WithStrikesOf(ReadFacts::UnreadStylesOf(diagnostics, srcO, srcA, srcB), readA.Sheets, readB.Sheets);
  RunnerScaffold::LogSection(log, "Log.ComparingSheets");

  LowMemoryNotices lowMemory(log);
  const auto books = Core::Comparison::LowMemoryFallback::WithBooks({{"O", srcO}, {"A", srcA}, {"B", srcB}});
  const auto matcher = BookComparisonRunner::SheetNameMatcher(options);
  // Fits the comparator's own progress between the end of reading and the Compared mark. Without a
  // listener it stays empty and the comparator gets a null pointer.
  std::optional<Core::Comparison::ScaledProgress> slice;
  if (progress) slice.emplace(progress, RunProgress::ReadThreeWay, RunProgress::Compared);

  ThreeWayBookComparator::Callbacks callbacks;
  // Without a log the callbacks stay unset. The lambdas hold references to locals of Run, so they
  // must not be kept beyond the Compare call.
  if (log) {
    callbacks.OnSheet = [&](const ThreeWayUnitComparison& unit) {
      // A triple with charts gets its mark once the charts are compared.
      if (ReadFacts::HasCharts(unit))
        log(LogEntry{"  " + ThreeWayCliText::UnitSides(unit), false, RunnerScaffold::UnitKey(unit)});
      else
        log(LogEntry{"  " + ProgressText::UnitRow(unit)});
    };
    // The chart stage starts without a heading of its own, but its end is logged like that of the
    // other stages.
    callbacks.OnStageStart = [&](BookComparisonStage stage) {
      if (stage != BookComparisonStage::Charts) RunnerScaffold::LogSection(log, RunnerScaffold::StageKey(stage));
    };
    callbacks.OnStageDone = [&](BookComparisonStage stage, const ThreeWayBookComparison::Ptr& book) {
      RunnerScaffold::LogStage(log, stage, *book);
    };
  }
  const bool extras = options.CompareExtras;
  // A null extras pointer tells the comparator that extras take no part in this run.
  ThreeWayBookComparator::Books threeBooks{readO.Sheets,
                                           readA.Sheets,
                                           readB.Sheets,
                                           extras ? &readO.Extras : nullptr,
                                           extras ? &readA.Extras : nullptr,
                                           extras ? &readB.Extras : nullptr,
                                           styles ? styles->Strikes() : Core::Comparison::UnknownStrikes{}};
  const auto compared =
      ThreeWayBookComparator::Compare(threeBooks, options, slice ? &*slice : nullptr, callbacks, matcher.get());
  // The unread styles are set on a copy, which leaves the object returned by the comparator
  // unchanged.
  auto result = std::make_shared<ThreeWayBookComparison>(*compared);
  result->UnreadStyles = styles;
  // The copied book still shares its halves with the comparator's result, so each half is copied
  // too before it is changed. A missing half stays missing.
  const auto withPairStyles = [&](const BookComparison::Ptr& pair, char side) -> BookComparison::Ptr {
    if (!pair) return pair;
    auto copy = std::make_shared<BookComparison>(*pair);
    copy->UnreadStyles = ReadFacts::PairStyles(styles, side);
    return copy;
  };
  result->OA = withPairStyles(result->OA, 'A');
  result->OB = withPairStyles(result->OB, 'B');
  const ThreeWayBookComparison::Ptr comparison = std::move(result);

  Write(log, "");
  Write(log, ProgressText::ResultLine("Line.BookResult", ThreeWayMarkText::Format(ThreeWayMarks::Of(*comparison))));
  Report(progress, RunProgress::Compared);

  // Asked after Compare, since the matcher has nothing to tell before it was used. The diagnostics
  // are extended first because the notice is worded from them.
  if (ReportFuzzyFallbackOfMatchers(0, {matcher.get()})) {
    diagnostics = diagnostics.WithFuzzyFallbackBook(std::nullopt);
    Write(log, ReadNotices::SheetFuzzyFallbackNotice(diagnostics));
  }
  // Holds all three books or none. If O is on false, A on true and their pair shows the shift, B
  // is listed as well, so the notice can show every book's setting.
  std::vector<std::tuple<std::string, std::string, bool>> dateSides;
  if (DateShifted(readO.Uses1904, readA.Uses1904, comparison->OA) ||
      DateShifted(readO.Uses1904, readB.Uses1904, comparison->OB))
    dateSides = {{"O", srcO, readO.Uses1904}, {"A", srcA, readA.Uses1904}, {"B", srcB, readB.Uses1904}};
  auto charts = ReadFacts::UncomparedChartPairs(*comparison->OA, "O", srcO, "A", srcA);
  for (auto& group : ReadFacts::UncomparedChartPairs(*comparison->OB, "O", srcO, "B", srcB))
    charts.push_back(std::move(group));
  diagnostics = diagnostics.WithDateSystemMismatch(dateSides).WithUncomparedCharts(std::move(charts));
  RunnerScaffold::LogUncomparedCharts(log, diagnostics);
  if (auto notice = ReadNotices::DateSystemMismatch(diagnostics)) Write(log, std::move(*notice));

  ThreeWayBookComparisonResult runResult;
  runResult.Comparison = comparison;
  // Compare-only run: output paths, report path and painted slots keep their empty defaults, and
  // progress goes straight to 1.0.
  if (!outputDir) {
    Report(progress, 1.0);
    RunnerScaffold::LogSection(log, "Log.Done");
    runResult.ReadDiagnostics = std::move(diagnostics);
    return runResult;
  }
  // Last chance to stop before WriteOutputs creates the folder and starts writing.
  Core::Common::RunCancellation::ThrowIfRequested();
  auto outputs = WriteOutputs(comparison, sources, *outputDir, settings, diagnostics);
  // WriteOutputs returns the diagnostics extended by what painting found, so these replace the
  // local ones.
  runResult.ReadDiagnostics = std::move(outputs.Diagnostics);
  runResult.OutputPaths = std::move(outputs.OutputPaths);
  runResult.ReportPath = std::move(outputs.ReportPath);
  runResult.Painted = std::move(outputs.Painted);
  return runResult;
}

ThreeWayBookComparisonRunner::Outputs ThreeWayBookComparisonRunner::WriteOutputs(
    const ThreeWayBookComparison::Ptr& comparison, const ThreeWaySources& sources, const std::string& outputDir,
    const ThreeWayRunSettings& settings, const Excel::BookReadDiagnostics& diagnostics) {
  const LogSink& log = settings.Log;
  RunnerScaffold::LogSection(log, "Log.Painting");
  // The plans come from the comparison alone, before any file is touched.
  const auto plans = Excel::ThreeWayPaintPlanBuilder::Build(comparison);
  // The user's alone: painted copies of protected books lie in it decrypted.
  Platform::CreatePrivateFolders(outputDir);
  const std::string id = Excel::OutputNaming::IdOf(outputDir);
  // The three copies share one folder and their sources often share one file name, so the mark
  // keeps them apart: a source plan.xlsx becomes 【A】plan.xlsx for A, to which WithId then adds the
  // folder's id.
  const auto outputOf = [&](std::string_view mark, const std::string& source) {
    const std::string name = std::string(mark) + std::filesystem::path(source).filename().string();
    return (std::filesystem::path(outputDir) / Excel::OutputNaming::WithId(name, id)).string();
  };
  // The order O, A, B matters: the view chooser is asked by job position, and the painted slots
  // below are filled by index.
  const std::vector<Excel::PaintJob> jobs = {{sources.O, outputOf("【O】", sources.O), plans.O},
                                             {sources.A, outputOf("【A】", sources.A), plans.A},
                                             {sources.B, outputOf("【B】", sources.B), plans.B}};
  const auto chooser = PaintViewPlanner::ForThreeWay(settings.ResetPaintedViews, comparison);
  const auto outcome = RunnerScaffold::PaintAll(
      jobs, Excel::PaintColors::Default(), [&](const std::string& path) { return PasswordOf(sources, path); }, log,
      chooser ? *chooser : RunnerScaffold::ViewChooser(), RunnerScaffold::RevealOf(settings.ResetPaintedViews),
      settings.ShowLegend);
  const PaintAllOutcome::Sides sides = {{"O", sources.O}, {"A", sources.A}, {"B", sources.B}};
  outcome.Log(log, true, sides);
  Report(settings.Progress, RunProgress::Painted);
  // A run cancelled during painting ends here, before the report is begun.
  Core::Common::RunCancellation::ThrowIfRequested();

  Outputs outputs;
  // The report is built inside the callback, from the comparison and the source paths, and saved
  // to the path that WriteReport hands in.
  outputs.ReportPath = RunnerScaffold::WriteReport(
      outputDir,
      [&](const std::string& path) {
        Excel::Report::ThreeWayBookReportBuilder::Build(comparison, sources.O, sources.A, sources.B, outputDir,
                                                        CurrentLocalTime())
            .Save(path);
      },
      settings.Progress, log);
  // Looks for the job's planned path among those written. If A was not painted, OutputPaths holds
  // two entries while Painted still has three slots, with the middle one empty.
  const auto painted = [&](const Excel::PaintJob& job) -> OptText {
    for (const auto& path : outcome.OutputPaths)
      if (path == job.OutputPath) return path;
    return std::nullopt;
  };
  outputs.Painted = {painted(jobs[0]), painted(jobs[1]), painted(jobs[2])};
  outputs.OutputPaths = outcome.OutputPaths;
  outputs.Diagnostics = outcome.AddTo(diagnostics, sides);
  return outputs;
}

}  // namespace Ruvex::UseCase
