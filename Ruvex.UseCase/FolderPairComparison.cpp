// Reading, comparing and painting one matched file pair of a folder level.

#include <new>

#include "Ruvex.Core/Common/FailureText.h"
#include "Ruvex.Core/Comparison/ScaledProgress.h"
#include "Ruvex.Excel/WorkbookFileException.h"
#include "Ruvex.UseCase/BookComparisonRunner.h"
#include "Ruvex.UseCase/FileSheetEdit.h"
#include "Ruvex.UseCase/FolderComparisonRunner.h"
#include "Ruvex.UseCase/RunnerEnv.h"
#include "Ruvex.UseCase/SourceStamp.h"
#include "Ruvex.UseCase/Telemetry/ErrorReporting.h"
#include "Ruvex.UseCase/Telemetry/FailureClassifier.h"

namespace Ruvex::UseCase {

namespace {

using PairRead = BookComparisonRunner::BookRead;

// Turns a failed read into an entry in `failures` instead of an exception, so that the caller can
// still try the other side and report both.
std::optional<PairRead> TryReadOneSide(const std::string& path, const Core::Comparison::ComparisonOptions& options,
                                       const std::optional<std::string>& password, char side,
                                       std::vector<ReadFailure>& failures) {
  // A virtual path is recorded as an unreadable folder without trying to open it.
  if (FolderComparisonRunner::IsVirtual(path)) {
    failures.push_back({side, path, std::make_exception_ptr(Excel::FolderUnreadableException(path, nullptr))});
    return std::nullopt;
  }
  try {
    return BookComparisonRunner::Read(path, options, password, true, std::nullopt);
  } catch (const std::bad_alloc&) {
    // Running out of memory is reported at once under its own tag, in both forms it can arrive in.
    // A plain bad_alloc is wrapped so that the entry carries the path; the workbook exception is
    // kept as it is. Both handlers must stand before the catch-all, which would otherwise take
    // them.
    Telemetry::ErrorReporting::ReportCaught(std::current_exception(), "Folder.Read.OutOfMemory");
    failures.push_back(
        {side, path, std::make_exception_ptr(Excel::WorkbookOutOfMemoryException(path, std::current_exception()))});
  } catch (const Excel::WorkbookOutOfMemoryException&) {
    Telemetry::ErrorReporting::ReportCaught(std::current_exception(), "Folder.Read.OutOfMemory");
    failures.push_back({side, path, std::current_exception()});
  } catch (...) {
    // Other failures are only recorded here; CompareMatched passes the list to ReportFailures.
    failures.push_back({side, path, FolderComparisonRunner::AsWorkbookFileException(path, std::current_exception())});
  }
  return std::nullopt;
}

// Call this only from inside a catch handler: it reports and describes std::current_exception(),
// which is null elsewhere. The result has names and an error but no comparison.
MatchedBook FailedPair(const std::string& nameA, const std::string& nameB, const std::string& pathA,
                       const std::string& pathB) {
  Telemetry::ErrorReporting::ReportCaught(std::current_exception(), "Folder.Book");
  MatchedBook book;
  book.BookPair.NameA = nameA;
  book.BookPair.NameB = nameB;
  book.BookPair.Error =
      FolderComparisonRunner::WithoutPaths(Core::Common::FailureText(std::current_exception()), {pathA, pathB});
  return book;
}

}  // namespace

// Reads both sides, prepares a context and executes the comparison. A null `edit` means automatic
// sheet pairing and no adjusted options. An exception from inside the try block becomes a
// MatchedBook with an error, so one bad pair need not end the whole run.
MatchedBook FolderComparisonRunner::CompareMatched(const std::string& pathA, const std::string& pathB,
                                                   const std::string& nameA, const std::string& nameB,
                                                   FileSheetEdit* edit, const Excel::PaintOutputSpec& spec,
                                                   Core::Common::IProgress* progress, const RunnerEnv& env) {
  // An edit's own sources take precedence over the given paths. They are bound before the try
  // block so that the handler at the end can use them too.
  const std::string& srcA = edit ? edit->SrcA() : pathA;
  const std::string& srcB = edit ? edit->SrcB() : pathB;
  try {
    // Has to come before SheetPairing() and FuzzyMatchingFellBack() are asked below, so that both
    // reflect the retry.
    if (edit) edit->RetryFuzzyMatchingIfAbandoned(env.Options);
    std::vector<ReadFailure> failures;
    const auto passwordA = Password(env.Passwords, srcA);
    const auto passwordB = Password(env.Passwords, srcB);
    // Captured before the reads: a stamp taken afterwards could describe a newer file than the one
    // that was read.
    const auto stampA = SourceStamp::Capture(srcA);
    const auto stampB = SourceStamp::Capture(srcB);
    auto readA = TryReadOneSide(srcA, env.Options, passwordA, 'A', failures);
    auto readB = TryReadOneSide(srcB, env.Options, passwordB, 'B', failures);
    // Tested only after both attempts, so `failures` holds two entries when both sides failed.
    if (!readA || !readB) {
      ReportFailures(failures, "Folder.Book");
      return Unread(nameA, nameB, UnreadText(failures), srcA, srcB, failures, env.WorkDir, spec, env.WriteOutputs);
    }
    const std::optional<Core::Matching::Pairing> pairing =
        edit ? std::optional(edit->SheetPairing()) : std::nullopt;
    const auto context = BookComparisonRunner::Prepare(srcA, srcB, env.Options, *readA, *readB, passwordA, passwordB,
                                                       stampA, stampB, pairing);
    // The comparison works from `context`; releasing these results first keeps them from occupying
    // memory throughout Execute.
    readA.reset();
    readB.reset();
    std::unique_ptr<Core::Comparison::ScaledProgress> scaled;
    if (progress) {
      // Reading counts as the first 5 percent; the execution is given the range from 0.05 to 1.0.
      progress->Report(0.05);
      scaled = std::make_unique<Core::Comparison::ScaledProgress>(progress, 0.05, 1.0);
    }
    BookComparisonRunner::ExecuteSettings settings;
    settings.WriteReport = false;
    if (edit) settings.Options = edit->OptionsWithAdjustments(env.Options);
    // Null when the caller wants no progress. The pointer does not own, so `scaled` has to live
    // until Execute returns.
    settings.Progress = scaled.get();
    settings.PaintOutput = spec;
    settings.ResetPaintedViews = env.ResetPaintedViews;
    settings.WriteOutputs = env.WriteOutputs;
    settings.ShowLegend = env.ShowLegend;
    auto result = BookComparisonRunner::Execute(context, edit ? edit->SheetPairing() : context.AutoPairing,
                                                env.WorkDir, env.Colors, settings);
    MatchedBook book;
    book.BookPair.NameA = nameA;
    book.BookPair.NameB = nameB;
    book.BookPair.Comparison = std::move(result.Comparison);
    book.OutputPaths = std::move(result.OutputPaths);
    book.Diagnostics = result.ReadDiagnostics;
    // Comes after the diagnostics are taken from the result, since that assignment would overwrite
    // the fallback mark.
    if (edit && edit->FuzzyMatchingFellBack()) book.Diagnostics = book.Diagnostics.WithFuzzyFallbackBook(std::nullopt);
    return book;
  } catch (...) {
    return FailedPair(nameA, nameB, srcA, srcB);
  }
}

}  // namespace Ruvex::UseCase
