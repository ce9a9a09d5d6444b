// Executing a folder comparison: every pair of the pairing, then the report.

#include <cerrno>
#include <filesystem>
#include <system_error>

#include "Ruvex.Core/Common/ArgumentErrors.h"
#include "Ruvex.Core/Common/RunCancellation.h"
#include "Ruvex.Core/Comparison/Books/TwoWayMarkTally.h"
#include "Ruvex.Core/Comparison/Books/TwoWayMarks.h"
#include "Ruvex.Core/Matching/Pairings.h"
#include "Ruvex.Excel/Painting/OutputNaming.h"
#include "Ruvex.Excel/Report/TreeReportStream.h"
#include "Ruvex.Localization/Loc.h"
#include "Ruvex.UseCase/LocalClock.h"
#include "Ruvex.UseCase/Platform/FileSystem.h"
#include "Ruvex.UseCase/Results/TwoWayCliText.h"
#include "Ruvex.UseCase/RunLog/ProgressText.h"
#include "Ruvex.UseCase/Runners/Folders/FilePairBatch.h"
#include "Ruvex.UseCase/Runners/Folders/FolderComparisonRunner.h"
#include "Ruvex.UseCase/Runners/Folders/RunnerEnv.h"
#include "Ruvex.UseCase/Runners/RunnerScaffold.h"
#include "Ruvex.UseCase/Runners/UnfinishedResultFolder.h"

namespace fs = std::filesystem;
using Ruvex::Localization::Loc;

namespace Ruvex::UseCase {

// Checks the arguments, runs the whole pairing as one batch, logs the merged notices and saves the
// report. With outputs off it creates no result folders and returns before the report, leaving the
// output paths, report path and roots empty.
FolderComparisonResult FolderComparisonRunner::Execute(const FolderComparisonContext* context,
                                                       const Core::Matching::Pairing* pairing,
                                                       const std::string& outputDir,
                                                       const FolderRunSettings& settings) {
  if (!context) throw Core::Common::ArgumentNullException("ctx");
  if (!pairing) throw Core::Common::ArgumentNullException("pairing");
  if (outputDir.empty()) throw Core::Common::ArgumentNullException("outputDir");
  if (!settings.Colors) throw Core::Common::ArgumentNullException("colors");
  UnfinishedResultFolder unfinished(outputDir);
  // Has to precede the size loop below, which indexes the file lists without a bounds check.
  Core::Matching::Pairings::Validate(*pairing, static_cast<int>(context->FilesA.size()),
                                     static_cast<int>(context->FilesB.size()), "pairing");
  // Options given in the settings replace the context's own for the whole run.
  const auto& opts = settings.Options ? *settings.Options : context->Options();
  if (settings.Log) {
    settings.Log(LogEntry{Loc::Get("Log.FolderStart")});
    settings.Log(LogEntry{"A: " + context->FolderA});
    settings.Log(LogEntry{"B: " + context->FolderB});
  }
  // Matched pairs weigh as much as their two files together: sizes 1 + 1 and 3 + 3 give a total of
  // 8, of which the second pair is 6. One-sided pairs add nothing, and without a progress sink no
  // sizes are read.
  double total = 0;
  if (settings.Progress)
    for (const auto& c : *pairing)
      if (c.IsMatched()) total += FileBytes(context->FilesA[c.A]) + FileBytes(context->FilesB[c.B]);
  // The pairs fill the range up to 0.97, which leaves the last 0.03 for the work after them.
  WeightedProgressCursor cursor(settings.Progress, total, 0, 0.97);
  // The prefixes keep the two roots apart even when both folders have the same name.
  const std::string rootA = (fs::path(outputDir) / ("【A】" + DirName(context->FolderA))).string();
  const std::string rootB = (fs::path(outputDir) / ("【B】" + DirName(context->FolderB))).string();
  if (settings.WriteOutputs) {
    // The result folder is made first, then the two roots inside it, with access for the owner
    // only. errno is read directly after the failed call, before anything else can overwrite it.
    for (const auto* folder : {&outputDir, &rootA, &rootB})
      if (!Platform::CreateFolders(*folder, 0700))
        throw std::system_error(errno, std::generic_category(), "cannot create the result folder");
  }
  std::vector<std::string> outputs;
  // The index rows go to a temporary file of the report as pairs finish.
  std::optional<Excel::Report::TreeReportStream> index;
  // Opened only after the folders exist. With outputs off it stays empty and the environment below
  // gets a null pointer instead.
  if (settings.WriteOutputs) index.emplace(context->FolderA, context->FolderB, outputDir, false, rootA, rootB);
  std::vector<Excel::BookReadDiagnostics> diagnostics;
  // The values match RunnerEnv's fields by position, so a field added there needs its value at the
  // same place here. A CompareMatched step from the settings replaces the built-in one.
  RunnerEnv env{
      opts,
      outputDir,
      Excel::OutputNaming::IdOf(outputDir),
      *settings.Colors,
      settings.Passwords,
      cursor,
      settings.Log,
      outputs,
      index ? &*index : nullptr,
      diagnostics,
      settings.ResetPaintedViews,
      settings.WriteOutputs,
      settings.ShowLegend,
      {},
      settings.CompareMatched ? settings.CompareMatched : MatchedPairStep(&FolderComparisonRunner::CompareMatched),
      {},
      settings.Stream};
  // A streamed run keeps no pair: its result line comes from the marks as they pass.
  Core::Comparison::TwoWayMarkTally tally;
  // Wraps the caller's callback: each finished pair is tallied first and then passed on. The
  // lambda refers to the local `tally`, which therefore has to be declared before the batch runs
  // and outlive it.
  if (settings.Stream)
    env.Stream.PairDone = [&tally, &settings](const Core::Comparison::BookPairComparison& pair) {
      tally.Add(Core::Comparison::TwoWayMarks::Of(pair));
      settings.Stream.PairDone(pair);
    };
  RunnerScaffold::LogSection(settings.Log, "Log.ComparingFiles");
  // A flat folder run is a single level at depth 0 with no labels. The edit lookup only finds
  // existing edits, so running the batch creates none.
  FilePairBatch batch{*pairing,
                      context->FilesA,
                      context->FilesB,
                      context->FileNamesA,
                      context->FileNamesB,
                      [context](int a, int b) { return context->TryGetFileEdit(a, b); },
                      rootA,
                      rootB,
                      "",
                      0,
                      std::nullopt,
                      std::nullopt,
                      false,
                      false};
  // The tally, the diagnostics, the output paths and the rejected passwords are filled during this
  // call, so everything that reads them has to come after it.
  Core::Comparison::FolderComparison comparison{
      Core::Comparison::SharedList<Core::Comparison::BookPairComparison>(FilePairBatch::CompareFilePairs(batch, env))};
  if (settings.Log) {
    settings.Log(LogEntry{""});
    // A stream leaves no pairs in `comparison` to derive a mark from, so the content comes from
    // the tally.
    const auto mark = settings.Stream
                          ? Core::Comparison::TwoWayMark{tally.Content(), Core::Comparison::TwoWayNaming::Same}
                          : Core::Comparison::TwoWayMarks::Of(comparison);
    settings.Log(LogEntry{ProgressText::ResultLine("Line.FolderResult", TwoWayCliText::Format(mark))});
  }
  auto merged = Excel::BookReadDiagnostics::MergeAll(diagnostics);
  // This fallback happened while files were being paired, before the run, so it comes from the
  // context and not from a pair's diagnostics.
  if (context->FuzzyMatchingFellBack) merged = merged.WithFuzzyFallbackFolder(std::nullopt);
  // When formulas themselves are compared, notices about formulas without a cached value are
  // dropped.
  if (opts.CompareByFormula) merged = merged.WithoutUncachedFormulas();
  RunnerScaffold::LogPaintedRootsAndNotices(
      settings.Log, merged, false,
      settings.WriteOutputs ? std::optional(std::vector<std::string>{rootA, rootB}) : std::nullopt);
  // The cursor ends at 0.97 and no report follows to finish the bar, so completion is reported
  // here.
  if (!settings.WriteOutputs) {
    if (settings.Progress) settings.Progress->Report(1.0);
    RunnerScaffold::LogSection(settings.Log, "Log.Done");
    return FolderComparisonResult{comparison,   {},     std::nullopt,         std::nullopt,
                                  std::nullopt, merged, env.RejectedPasswords};
  }
  // A cancellation requested after the last pair still takes effect here, before the report is
  // saved.
  Core::Common::RunCancellation::ThrowIfRequested();
  // `index` is certain to hold a stream at this point, because a run without outputs has already
  // returned. WriteReport supplies the path that the callback saves to.
  const std::string report = RunnerScaffold::WriteReport(
      outputDir, [&](const std::string& path) { index->Save(path, CurrentLocalTime()); }, settings.Progress,
      settings.Log);
  return FolderComparisonResult{comparison, outputs, report, rootA, rootB, merged, env.RejectedPasswords};
}

}  // namespace Ruvex::UseCase
