// Reading, comparing and painting one matched file pair of a folder level.

#include <new>

#include "Ruvex.Core/Common/FailureText.h"
#include "Ruvex.Core/Common/RunCancellation.h"
#include "Ruvex.Core/Comparison/Alignment/ScaledProgress.h"
#include "Ruvex.Excel/Errors/WorkbookFileException.h"
#include "Ruvex.UseCase/Runners/BookComparisonRunner.h"
#include "Ruvex.UseCase/Runners/FileSheetEdit.h"
#include "Ruvex.UseCase/Runners/Folders/FolderComparisonRunner.h"
#include "Ruvex.UseCase/Runners/Folders/FolderPairReader.h"
#include "Ruvex.UseCase/Runners/Folders/RunnerEnv.h"
#include "Ruvex.UseCase/Runners/RunProgress.h"
#include "Ruvex.UseCase/Runners/SourceStamp.h"
#include "Ruvex.UseCase/Telemetry/ErrorReporting.h"
#include "Ruvex.UseCase/Telemetry/FailureClassifier.h"

namespace Ruvex::UseCase {

namespace {

// Must be called from inside a catch block, since it reads the error from std::current_exception.
// The book it returns carries the names and the error text, with no comparison and no output
// paths.
MatchedBook FailedPair(const std::string& nameA, const std::string& nameB, const std::string& pathA,
                       const std::string& pathB) {
  Telemetry::ErrorReporting::ReportCaught(std::current_exception(), "Folder.Book");
  MatchedBook book;
  book.BookPair.NameA = nameA;
  book.BookPair.NameB = nameB;
  book.BookPair.Error =
      FolderPairReader::WithoutPaths(Core::Common::FailureText(std::current_exception()), {pathA, pathB});
  return book;
}

}  // namespace

// Reads the two files, compares them and returns one of three outcomes: a compared book, the
// result of Unread when reading gave nothing, or a book holding only an error. An exception does
// not leave this function unless cancellation was requested, so one bad pair does not end the
// folder run.
MatchedBook FolderComparisonRunner::CompareMatched(const MatchedPair& pair) {
  const auto& [pathA, pathB, nameA, nameB, edit, spec, progress, env] = pair;
  // An edit's own source paths take precedence over the pair's. Both references are bound outside
  // the try block because the handler needs them as well.
  const std::string& srcA = edit ? edit->SrcA() : pathA;
  const std::string& srcB = edit ? edit->SrcB() : pathB;
  try {
    // Comes before either use of SheetPairing below, so reading and comparing both work with the
    // pairing as it stands after the retry.
    if (edit) edit->RetryFuzzyMatchingIfAbandoned(env.Options);
    std::vector<ReadFailure> failures;
    FolderPairReader::OptText unread;
    const std::optional<Core::Matching::Pairing> pairing = edit ? std::optional(edit->SheetPairing()) : std::nullopt;
    const auto prepared = FolderPairReader::ReadPair({.PathA = srcA,
                                                      .PathB = srcB,
                                                      .Options = env.Options,
                                                      .Passwords = env.Passwords,
                                                      .Pairing = pairing,
                                                      .UnreadText = unread,
                                                      .Failures = failures,
                                                      .Tag = "Folder.Book",
                                                      .ReportAll = true});
    // A failed read arrives here as an empty result with its text and failures filled in, not as
    // an exception.
    if (!prepared)
      return FolderPairReader::Unread({.NameA = nameA,
                                       .NameB = nameB,
                                       .UnreadText = unread.value_or(""),
                                       .PathA = srcA,
                                       .PathB = srcB,
                                       .Failures = failures,
                                       .ResultFolder = env.WorkDir,
                                       .Spec = spec,
                                       .Copy = env.WriteOutputs});
    const auto& context = *prepared;
    std::unique_ptr<Core::Comparison::ScaledProgress> scaled;
    if (progress) {
      progress->Report(RunProgress::Read);
      // Reading is reported as one step; the comparison then moves through the remaining span,
      // from RunProgress::Read to 1.0.
      scaled = std::make_unique<Core::Comparison::ScaledProgress>(progress, RunProgress::Read, 1.0);
    }
    BookComparisonRunner::ExecuteSettings settings;
    // The folder run saves one report for all its pairs, so a single pair writes none.
    settings.WriteReport = false;
    if (edit) settings.Options = edit->OptionsWithAdjustments(env.Options);
    // A borrowed pointer, null without progress: `scaled` has to outlive the Execute call.
    settings.Progress = scaled.get();
    settings.PaintOutput = spec;
    settings.ResetPaintedViews = env.ResetPaintedViews;
    settings.WriteOutputs = env.WriteOutputs;
    settings.ShowLegend = env.ShowLegend;
    // The edit's sheet pairing wins over the automatic one, which serves only pairs the user has
    // not edited.
    auto result = BookComparisonRunner::Execute(context, edit ? edit->SheetPairing() : context.AutoPairing, env.WorkDir,
                                                env.Colors, settings);
    MatchedBook book;
    book.BookPair.NameA = nameA;
    book.BookPair.NameB = nameB;
    book.BookPair.Comparison = std::move(result.Comparison);
    book.OutputPaths = std::move(result.OutputPaths);
    book.Diagnostics = result.ReadDiagnostics;
    // With an edit the sheet pairing came from there, so a fuzzy matching fallback that happened
    // in the edit is added to this book's notices.
    if (edit && edit->FuzzyMatchingFellBack()) book.Diagnostics = book.Diagnostics.WithFuzzyFallbackBook(std::nullopt);
    return book;
  } catch (...) {
    // Once cancellation is requested, whatever was thrown travels on, so an interrupted pair is
    // not recorded as a failed one.
    if (Core::Common::RunCancellation::IsRequested()) throw;
    return FailedPair(nameA, nameB, srcA, srcB);
  }
}

}  // namespace Ruvex::UseCase
