/*
 * Takes one sheet pair from checked arguments to painted copies and a report: read, compare,
 * paint, report, with cancellation polled between these stages. Findings collect in one
 * diagnostics value that later steps replace with an extended one, and the result carries the
 * last. When both sheets sit in one workbook, it is read in a single pass with password A and its
 * read findings are filed under A. A missing sheet ends the run during reading, with the book's
 * sheet names attached to the exception.
 */
#include "Ruvex.UseCase/Runners/SheetComparisonRunner.h"
#include "Ruvex.Core/Comparison/Books/DateSystemShift.h"

#include <filesystem>
#include <optional>

#include "Ruvex.Core/Common/ArgumentErrors.h"
#include "Ruvex.Core/Common/PathIdentity.h"
#include "Ruvex.Core/Common/RunCancellation.h"
#include "Ruvex.Core/Comparison/Alignment/LowMemoryFallback.h"
#include "Ruvex.Core/Comparison/Alignment/ScaledProgress.h"
#include "Ruvex.Core/Comparison/Objects/ChartComparator.h"
#include "Ruvex.Core/Comparison/Sheets/SheetComparator.h"
#include "Ruvex.Core/Text/CaseFolding.h"
#include "Ruvex.Excel/Crypto/WorkbookCrypto.h"
#include "Ruvex.Excel/Errors/SheetNotFoundException.h"
#include "Ruvex.Excel/ExcelReader.h"
#include "Ruvex.Excel/Formats/MemoryBudget.h"
#include "Ruvex.Excel/Painting/Planning/PaintJobPlanner.h"
#include "Ruvex.Excel/Painting/Planning/PaintPlanBuilder.h"
#include "Ruvex.Excel/Report/BookReportBuilder.h"
#include "Ruvex.Localization/Loc.h"
#include "Ruvex.UseCase/LocalClock.h"
#include "Ruvex.UseCase/Platform/FileSystem.h"
#include "Ruvex.UseCase/RunLog/LowMemoryNotices.h"
#include "Ruvex.UseCase/RunLog/ProgressText.h"
#include "Ruvex.UseCase/RunLog/ReadNotices.h"
#include "Ruvex.UseCase/Runners/KeyDerivationProgress.h"
#include "Ruvex.UseCase/Runners/PaintViewPlanner.h"
#include "Ruvex.UseCase/Runners/ReadFacts.h"
#include "Ruvex.UseCase/Runners/ReadingOutOfMemory.h"
#include "Ruvex.UseCase/Runners/RunProgress.h"
#include "Ruvex.UseCase/Runners/RunnerScaffold.h"
#include "Ruvex.UseCase/Runners/SelfComparison.h"
#include "Ruvex.UseCase/Runners/UnfinishedResultFolder.h"

namespace Ruvex::UseCase {

using Core::Comparison::BookComparison;
using Core::Comparison::SheetComparison;
using Core::Comparison::SheetPairComparison;

namespace {

// An empty string counts as a missing argument, and the exception names the parameter.
void RequireSheetRunArgument(const std::string& value, const char* name) {
  if (value.empty()) throw Core::Common::ArgumentNullException(name);
}

// The one sheet pair as a workbook comparison, for the view choice and the report.
BookComparison::Ptr SinglePairBook(const std::string& sheetA, const std::string& sheetB,
                                   const SheetComparison::Ptr& sheet) {
  auto book = std::make_shared<BookComparison>();
  book->SheetPairs = Core::Comparison::SharedList<SheetPairComparison>({SheetPairComparison{sheetA, sheetB, sheet}});
  return book;
}

}  // namespace

SheetComparisonResult SheetComparisonRunner::Run(const RunRequest& request) {
  // The request holds references, so these names alias the caller's objects, which must stay alive
  // until the run returns.
  const auto& [srcA, sheetA, srcB, sheetB, options, outputDir, colors, settings] = request;
  RequireSheetRunArgument(srcA, "srcA");
  RequireSheetRunArgument(sheetA, "sheetA");
  RequireSheetRunArgument(srcB, "srcB");
  RequireSheetRunArgument(sheetB, "sheetB");
  RequireSheetRunArgument(outputDir, "outputDir");
  SelfComparison::RejectSheet(srcA, sheetA, srcB, sheetB);
  UnfinishedResultFolder unfinished(outputDir);
  // Reading, the candidate lists of a missing sheet and painting share one
  // decryption of each protected book.
  auto decryption = Excel::WorkbookCrypto::BeginDecryptionReuse();
  // Both books' reads share one budget.
  std::optional<Excel::Formats::ReadBudget::Scope> budget(std::in_place);
  // The self check has passed, so true here means two different sheets of one workbook.
  const bool sameFile = Core::Common::PathIdentity::SameFullPath(srcA, srcB);
  const LogSink& log = settings.Log;
  auto* progress = settings.Progress;
  const auto write = [&](std::string text) {
    if (log) log(LogEntry{std::move(text)});
  };

  write(Localization::Loc::Get("Log.SheetStart"));
  write("A: " + srcA + "  [" + sheetA + "]");
  write("B: " + srcB + "  [" + sheetB + "]");
  if (progress) progress->Report(0);

  SheetPtr a, b;
  auto diagnostics = Excel::BookReadDiagnostics::Empty();
  bool datesDiffer = false;
  bool uses1904A = false;
  // Covers the stretch from 0 to the Read mark. It sits in an optional so that it can be ended
  // before that mark is reported.
  std::optional<KeyDerivationProgress> deriving(std::in_place, progress, 0.0, RunProgress::Read);
  if (sameFile) {
    auto read = Excel::BookReadDiagnostics::Empty();
    const auto sheets = ReadingOutOfMemory(srcA, [&] {
      // One call fetches both sheets, so uses1904A holds for both sides and datesDiffer stays
      // false.
      return Excel::ExcelReader::ReadSheets(srcA, options.CompareByFormula, settings.PasswordA, read, uses1904A,
                                            [&](const std::string& name) { return name == sheetA || name == sheetB; });
    });
    a = FindIn(sheets, sheetA, srcA, settings.PasswordA);
    // Both sides are the same file, so password A opens it and PasswordB is ignored in this
    // branch.
    b = FindIn(sheets, sheetB, srcB, settings.PasswordA);
    diagnostics = read.Labeled("A", srcA);
  } else {
    auto readA = Excel::BookReadDiagnostics::Empty();
    auto readB = Excel::BookReadDiagnostics::Empty();
    bool uses1904B = false;
    a = FindSheet(srcA, sheetA, options.CompareByFormula, settings.PasswordA, readA, uses1904A);
    // A cancellation during the first read takes effect here instead of waiting for the second
    // book.
    Core::Common::RunCancellation::ThrowIfRequested();
    b = FindSheet(srcB, sheetB, options.CompareByFormula, settings.PasswordB, readB, uses1904B);
    // Labels go on before the merge, while it is still known which book an entry came from.
    diagnostics = readA.Labeled("A", srcA).Merge(readB.Labeled("B", srcB));
    datesDiffer = uses1904A != uses1904B;
  }
  // Unreadable styles in either book strip the strikes from both sheets. Stripping one side alone
  // would leave the other's strikes with nothing to match.
  if (diagnostics.HasUnreadableStyles()) {
    a = a->WithoutCellStrikes();
    b = b->WithoutCellStrikes();
  }
  // A comparison by formula does not rest on cached results, so formulas without one are not worth
  // a notice.
  if (options.CompareByFormula) diagnostics = diagnostics.WithoutUncachedFormulas();
  deriving.reset();
  // The budget covers reading only, so comparing and painting run outside it. The decryption reuse
  // stays open until the run ends, because painting needs it.
  budget.reset();
  RunnerScaffold::LogReadDiagnostics(log, diagnostics, false);
  if (progress) progress->Report(RunProgress::Read);
  Core::Common::RunCancellation::ThrowIfRequested();

  RunnerScaffold::LogSection(log, "Log.ComparingSheets");
  // The same key goes on this line and on the result line after the comparison, which ties the two
  // log entries together.
  const auto unitKey = SheetUnitKey(sheetA, sheetB);
  if (log) log(LogEntry{"  " + ProgressText::SheetSides(sheetA, sheetB), false, unitKey});

  // Set up before the comparison and asked for its sheets at the end, so it has to outlive the
  // Compare call.
  LowMemoryNotices lowMemory(log);
  // Held in a named variable because a discarded temporary would be destroyed before Compare runs.
  const auto books = Core::Comparison::LowMemoryFallback::WithBooks({{"A", srcA}, {"B", srcB}});
  std::optional<Core::Comparison::ScaledProgress> slice;
  // Comparison progress is confined to the stretch between the Read and Compared marks. Without a
  // progress receiver there is no slice and the comparator gets null.
  if (progress) slice.emplace(progress, RunProgress::Read, RunProgress::Compared);
  const auto compared = Core::Comparison::ChartComparator::WithCharts(
      Core::Comparison::SheetComparator::Compare(a, b, options, slice ? &*slice : nullptr));

  // With one file the diagnostics are labelled A only, so the flag is passed once for A and once
  // for B; otherwise B's side would go unmarked. With two files the labels tell the sides apart.
  const auto styles = sameFile ? ReadFacts::UnreadStylesOf(false, diagnostics.HasUnreadableStyles(),
                                                           diagnostics.HasUnreadableStyles(), std::nullopt, srcA, srcB)
                               : ReadFacts::UnreadStylesOf(diagnostics, std::nullopt, srcA, srcB);
  // The styles are set on a copy, leaving the comparator's result untouched.
  auto withStyles = std::make_shared<SheetComparison>(*compared);
  withStyles->UnreadStyles = styles;
  const SheetComparison::Ptr comparison = std::move(withStyles);
  if (progress) progress->Report(RunProgress::Compared);
  if (log) log(LowMemoryNotices::PairResult(unitKey, ProgressText::Sheet(*comparison)));

  // Different date systems alone raise no notice; some difference must show the shift. The flags
  // are known to differ here, so B's is the opposite of A's: A true gives B false.
  if (datesDiffer && Core::Comparison::DateSystemShift::HasShiftedDiff(*comparison))
    diagnostics = diagnostics.WithDateSystemMismatch({{"A", srcA, uses1904A}, {"B", srcB, !uses1904A}});
  // Uncompared charts concern the pair, so both sheets are listed.
  if (comparison->ChartsUncompared)
    diagnostics =
        diagnostics.WithUncomparedCharts({{Excel::DiagnosticItem{"A", srcA, sheetA, std::nullopt, std::nullopt},
                                           Excel::DiagnosticItem{"B", srcB, sheetB, std::nullopt, std::nullopt}}});
  RunnerScaffold::LogUncomparedCharts(log, diagnostics);
  if (auto notice = ReadNotices::DateSystemMismatch(diagnostics)) write(std::move(*notice));

  Core::Common::RunCancellation::ThrowIfRequested();
  RunnerScaffold::LogSection(log, "Log.Painting");
  const auto [planA, planB] = Excel::PaintPlanBuilder::Build(comparison);
  // Folders are made only once reading and comparing have succeeded, and before the paint jobs
  // write into them.
  Platform::CreatePrivateFolders(outputDir);
  const auto jobs = Excel::PaintJobPlanner::Plan(srcA, sheetA, planA, srcB, sheetB, planB, outputDir);
  // The lookup matches path text. Where the platform ignores case, "BOOK.xlsx" still finds the
  // password of "Book.xlsx"; a path that is not B's gets password A.
  const auto passwords = [&](const std::string& path) {
    if (sameFile) return settings.PasswordA;
    const bool isB =
        Core::Common::PathIdentity::IgnoreCase() ? Core::Text::EqualsOrdinalIgnoreCase(path, srcB) : path == srcB;
    return isB ? settings.PasswordB : settings.PasswordA;
  };
  const auto chooser =
      PaintViewPlanner::ForBook(settings.ResetPaintedViews, SinglePairBook(sheetA, sheetB, comparison));
  // When the planner offers no chooser, PaintAll receives an empty function.
  const auto outcome =
      RunnerScaffold::PaintAll(jobs, colors, passwords, log, chooser ? *chooser : RunnerScaffold::ViewChooser(),
                               RunnerScaffold::RevealOf(settings.ResetPaintedViews), settings.ShowLegend);
  const PaintAllOutcome::Sides sides = {{"A", srcA}, {"B", srcB}};
  outcome.Log(log, false, sides);
  // Painting outcomes join the diagnostics after the read and comparison findings, so the returned
  // value covers all three.
  diagnostics = outcome.AddTo(diagnostics, sides);
  if (progress) progress->Report(RunProgress::Painted);

  Core::Common::RunCancellation::ThrowIfRequested();
  // The report carries the unread styles at workbook level only.
  auto reportSheet = std::make_shared<SheetComparison>(*comparison);
  // Cleared on the copy only: the comparison returned to the caller keeps its unread styles.
  reportSheet->UnreadStyles.reset();
  auto reportBook = std::make_shared<BookComparison>(*SinglePairBook(sheetA, sheetB, std::move(reportSheet)));
  reportBook->UnreadStyles = styles;
  SheetComparisonResult result;
  result.ReportPath = RunnerScaffold::WriteReport(
      outputDir,
      [&](const std::string& path) {
        // The time is taken as the report is saved, not when the run began.
        Excel::Report::BookReportBuilder::Build(*reportBook, srcA, srcB, outputDir, CurrentLocalTime()).Save(path);
      },
      progress, log);
  result.Comparison = comparison;
  result.OutputPaths = outcome.OutputPaths;
  result.ReadDiagnostics = std::move(diagnostics);
  result.LowMemorySheets = lowMemory.Sheets();
  return result;
}

SheetComparisonRunner::SheetPtr SheetComparisonRunner::FindSheet(const std::string& path, const std::string& sheetName,
                                                                 bool byFormula, const OptText& password,
                                                                 Excel::BookReadDiagnostics& diagnostics,
                                                                 bool& uses1904) {
  // The name filter limits the read to one sheet. An absent name gives no match, which FindIn then
  // turns into the exception.
  const auto sheets = ReadingOutOfMemory(path, [&] {
    return Excel::ExcelReader::ReadSheets(path, byFormula, password, diagnostics, uses1904,
                                          [&](const std::string& name) { return name == sheetName; });
  });
  return FindIn(sheets, sheetName, path, password);
}

SheetComparisonRunner::SheetPtr SheetComparisonRunner::FindIn(const std::vector<SheetPtr>& sheets,
                                                              const std::string& sheetName, const std::string& path,
                                                              const OptText& password) {
  // The match is exact, so "data" does not find "Data".
  for (const auto& sheet : sheets)
    if (sheet->Name() == sheetName) return sheet;
  Excel::SheetNotFoundException missing(path, sheetName);
  // The sheets passed in were filtered by name and cannot supply the candidates, so the names are
  // read from the book again with the same password.
  missing.SetCandidates(Excel::ExcelReader::ReadSheetNames(path, password));
  throw missing;
}

}  // namespace Ruvex::UseCase
