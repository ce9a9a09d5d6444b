/*
 * The run goes straight from arguments to result: it validates the input, reads the three sheets,
 * compares them, wraps the outcome in a one-sheet book and hands that to
 * ThreeWayBookComparisonRunner::WriteOutputs. Positions 0, 1 and 2 mean O, A and B in the arrays
 * of sides, found sheets, date systems and letters, so these must keep the same order. The
 * diagnostics grow on the way: reading fills them, the comparison adds date system and chart
 * findings, and WriteOutputs returns the set that ends up in the result.
 */
#include "Ruvex.UseCase/Runners/ThreeWay/ThreeWaySheetComparisonRunner.h"
#include "Ruvex.Core/Comparison/Books/DateSystemShift.h"

#include <map>
#include <set>

#include "Ruvex.Core/Common/ArgumentErrors.h"
#include "Ruvex.Core/Common/PathIdentity.h"
#include "Ruvex.Core/Common/RunCancellation.h"
#include "Ruvex.Core/Comparison/Alignment/LowMemoryFallback.h"
#include "Ruvex.Core/Comparison/Alignment/ScaledProgress.h"
#include "Ruvex.Core/Comparison/Books/BookComparison.h"
#include "Ruvex.Core/Comparison/ThreeWay/ThreeWaySheetComparator.h"
#include "Ruvex.Excel/Crypto/WorkbookCrypto.h"
#include "Ruvex.Excel/Formats/MemoryBudget.h"
#include "Ruvex.Localization/Loc.h"
#include "Ruvex.UseCase/RunLog/LowMemoryNotices.h"
#include "Ruvex.UseCase/RunLog/ProgressText.h"
#include "Ruvex.UseCase/RunLog/ReadNotices.h"
#include "Ruvex.UseCase/Runners/BookComparisonRunner.h"
#include "Ruvex.UseCase/Runners/ReadFacts.h"
#include "Ruvex.UseCase/Runners/RunProgress.h"
#include "Ruvex.UseCase/Runners/RunnerScaffold.h"
#include "Ruvex.UseCase/Runners/SelfComparison.h"
#include "Ruvex.UseCase/Runners/SheetComparisonRunner.h"
#include "Ruvex.UseCase/Runners/ThreeWay/ThreeWayBookComparisonRunner.h"
#include "Ruvex.UseCase/Runners/UnfinishedResultFolder.h"

namespace Ruvex::UseCase {

using Core::Comparison::BookComparison;
using Core::Comparison::ComparisonOptions;
using Core::Comparison::SheetComparison;
using Core::Comparison::SheetPairComparison;
using Core::Comparison::ThreeWay::ThreeWayBookComparison;
using Core::Comparison::ThreeWay::ThreeWaySheetComparator;
using Core::Comparison::ThreeWay::ThreeWayUnitComparison;

namespace {

// Only emptiness is tested, so a name made of blanks passes here. The name given is the one the
// exception carries to the caller.
void Require(const std::string& value, const char* name) {
  if (value.empty()) throw Core::Common::ArgumentNullException(name);
}

// The two-way book of the one pair O against a side.
BookComparison::Ptr OnePairBook(const std::string& sheetO, const std::string& sheetSide,
                                const SheetComparison::Ptr& pair,
                                const std::optional<Core::Comparison::UnreadStyles>& styles, char side) {
  // The styles are set on a copy, because the pair is shared with the triple's contents and must
  // not change under it.
  auto withStyles = std::make_shared<SheetComparison>(*pair);
  withStyles->UnreadStyles = ReadFacts::PairStyles(styles, side);
  SheetPairComparison sheetPair;
  sheetPair.NameA = sheetO;
  sheetPair.NameB = sheetSide;
  sheetPair.Comparison = std::move(withStyles);
  auto book = std::make_shared<BookComparison>();
  book->SheetPairs = Core::Comparison::SharedList<SheetPairComparison>(std::vector<SheetPairComparison>{sheetPair});
  return book;
}

}  // namespace

ThreeWaySheetComparisonResult ThreeWaySheetComparisonRunner::Run(const ThreeWaySheets& sheets,
                                                                 const ComparisonOptions& options,
                                                                 const std::string& outputDir,
                                                                 const ThreeWayRunSettings& settings) {
  Require(sheets.SrcO, "srcO");
  Require(sheets.SheetO, "sheetO");
  Require(sheets.SrcA, "srcA");
  Require(sheets.SheetA, "sheetA");
  Require(sheets.SrcB, "srcB");
  Require(sheets.SheetB, "sheetB");
  Require(outputDir, "outputDir");
  // Three calls cover the three possible pairings, A against B included, and run before any
  // workbook is opened.
  SelfComparison::RejectSheet(sheets.SrcO, sheets.SheetO, sheets.SrcA, sheets.SheetA);
  SelfComparison::RejectSheet(sheets.SrcO, sheets.SheetO, sheets.SrcB, sheets.SheetB);
  SelfComparison::RejectSheet(sheets.SrcA, sheets.SheetA, sheets.SrcB, sheets.SheetB);
  UnfinishedResultFolder unfinished(outputDir);
  // The local lives until the function returns, so it spans the reads as well as the writing of
  // the outputs.
  auto decryption = Excel::WorkbookCrypto::BeginDecryptionReuse();
  const LogSink& log = settings.Log;
  auto* progress = settings.Progress;
  const ThreeWaySources sources{
      sheets.SrcO,
      sheets.SrcA,
      sheets.SrcB,
      {{sheets.SrcO, settings.PasswordO}, {sheets.SrcA, settings.PasswordA}, {sheets.SrcB, settings.PasswordB}}};
  if (log) log(LogEntry{Localization::Loc::Get("Log.SheetStart")});
  ThreeWayBookComparisonRunner::LogPaths(log, sources,
                                         std::array<std::string, 3>{sheets.SheetO, sheets.SheetA, sheets.SheetB});
  if (progress) progress->Report(0.0);

  // A workbook that two sides name is read once, with every sheet they need.
  struct SheetSource {
    const std::string& Src;
    const std::string& Sheet;
    const std::optional<std::string>& Password;
  };
  // The entries hold references into the caller's sheets and settings, which outlive this array.
  const SheetSource sides[] = {{sheets.SrcO, sheets.SheetO, settings.PasswordO},
                               {sheets.SrcA, sheets.SheetA, settings.PasswordA},
                               {sheets.SrcB, sheets.SheetB, settings.PasswordB}};
  const auto comparer = Core::Common::PathIdentity::Comparer();
  // Either test is enough to treat two names as one workbook: the same full path, or equality
  // under the path comparer.
  const auto sameBook = [&](const std::string& x, const std::string& y) {
    return Core::Common::PathIdentity::SameFullPath(x, y) || comparer.Equals(x, y);
  };
  std::vector<std::pair<std::string, BookComparisonRunner::BookRead>> reads;
  // At most three books are added, so reserving three keeps the references that readOf returns
  // valid while later reads are appended.
  reads.reserve(3);
  // Returns the earlier read of the same workbook or makes one that already covers the other
  // sides' needs. With O on sheet S1 and A on sheet S2 of one book, and B on S1 of another, the
  // call for O reads S1 and S2 together, the call for A finds that entry, and the call for B reads
  // the second book.
  const auto readOf = [&](const SheetSource& side) -> const BookComparisonRunner::BookRead& {
    for (const auto& [path, read] : reads)
      if (sameBook(path, side.Src)) return read;
    std::set<std::string> needed;
    for (const SheetSource& other : sides)
      if (sameBook(other.Src, side.Src)) needed.insert(other.Sheet);
    reads.emplace_back(side.Src, BookComparisonRunner::Read(side.Src, options, side.Password, false, needed));
    return reads.back().second;
  };
  Core::Comparison::SheetPtr found[3];
  bool uses1904[3] = {false, false, false};
  auto diagnostics = Excel::BookReadDiagnostics::Empty();
  const char* letters[] = {"O", "A", "B"};
  {
    // The books share one reading budget.
    const Excel::Formats::ReadBudget::Scope budget;
    // The budget's scope ends with the enclosing block, so it covers the reads but not the
    // comparison. Cancellation is checked before each side, so a stop can take effect between two
    // books.
    for (int i = 0; i < 3; ++i) {
      Core::Common::RunCancellation::ThrowIfRequested();
      const auto& read = readOf(sides[i]);
      found[i] = SheetComparisonRunner::FindIn(read.Sheets, sides[i].Sheet, sides[i].Src, sides[i].Password);
      uses1904[i] = read.Uses1904;
      // The labels are added per side, so a workbook named by two sides reports its findings under
      // both letters although it was read once.
      diagnostics = diagnostics.Merge(read.Diagnostics.Labeled(letters[i], sides[i].Src));
    }
  }
  // When formulas are compared, notes about uncached formulas are dropped. This has to come before
  // the logging below, and the reduced set is also the one passed on to the outputs.
  if (options.CompareByFormula) diagnostics = diagnostics.WithoutUncachedFormulas();
  RunnerScaffold::LogReadDiagnostics(log, diagnostics, true);
  if (progress) progress->Report(RunProgress::Read);

  // This must precede Compare, which takes the strikes from it. Each span covers exactly one
  // sheet, the one found for A and the one found for B.
  const auto styles =
      ReadFacts::WithStrikesOf(ReadFacts::UnreadStylesOf(diagnostics, sheets.SrcO, sheets.SrcA, sheets.SrcB),
                               std::span<const Core::Comparison::SheetPtr>(&found[1], 1),
                               std::span<const Core::Comparison::SheetPtr>(&found[2], 1));
  RunnerScaffold::LogSection(log, "Log.ComparingSheets");
  LowMemoryNotices lowMemory(log);
  const auto books =
      Core::Comparison::LowMemoryFallback::WithBooks({{"O", sheets.SrcO}, {"A", sheets.SrcA}, {"B", sheets.SrcB}});
  // Maps the comparator's own progress onto the stretch between Read and Compared. Without a sink
  // the slice stays empty and the comparator gets null.
  std::optional<Core::Comparison::ScaledProgress> slice;
  if (progress) slice.emplace(progress, RunProgress::Read, RunProgress::Compared);
  const auto contents =
      ThreeWaySheetComparator::Compare(found[0], found[1], found[2], options, slice ? &*slice : nullptr,
                                       styles ? styles->Strikes() : Core::Comparison::UnknownStrikes{});
  ThreeWayUnitComparison triple;
  triple.NameO = sheets.SheetO;
  triple.NameA = sheets.SheetA;
  triple.NameB = sheets.SheetB;
  triple.Contents = contents;
  // The names were chosen: different names are no renaming.
  triple.NamesChosen = true;
  if (log) log(LogEntry{"  " + ProgressText::UnitRow(triple)});
  if (progress) progress->Report(RunProgress::Compared);

  std::vector<std::tuple<std::string, std::string, bool>> dateSides;
  // A side counts only if its date system differs from the base's and its pair really has a
  // shifted difference. If O and B agree and A uses the other system, only O against A is
  // searched. A against B needs no test of its own: with two systems, sides that differ from each
  // other cannot both match O.
  const bool shifted =
      (uses1904[0] != uses1904[1] && contents->OA &&
       Core::Comparison::DateSystemShift::HasShiftedDiff(*contents->OA)) ||
      (uses1904[0] != uses1904[2] && contents->OB && Core::Comparison::DateSystemShift::HasShiftedDiff(*contents->OB));
  // One hit lists all three sides with their flags, so that the odd one can be told from the
  // others; otherwise the list stays empty.
  if (shifted)
    dateSides = {{"O", sheets.SrcO, uses1904[0]}, {"A", sheets.SrcA, uses1904[1]}, {"B", sheets.SrcB, uses1904[2]}};
  std::vector<std::vector<Excel::DiagnosticItem>> charts;
  // Adds one group per pair whose charts were not compared, the base sheet first and the side's
  // sheet second. If both pairs are affected, O therefore appears in two groups.
  const auto chartGroup = [&](const SheetComparison::Ptr& pair, const char* side, const std::string& src,
                              const std::string& sheet) {
    if (pair && pair->ChartsUncompared)
      charts.push_back({Excel::DiagnosticItem{"O", sheets.SrcO, sheets.SheetO, std::nullopt, std::nullopt},
                        Excel::DiagnosticItem{side, src, sheet, std::nullopt, std::nullopt}});
  };
  chartGroup(contents->OA, "A", sheets.SrcA, sheets.SheetA);
  chartGroup(contents->OB, "B", sheets.SrcB, sheets.SheetB);
  // These findings are known only after the comparison, so they join the diagnostics here, ahead
  // of the notices and of WriteOutputs, which both work from the merged set.
  diagnostics = diagnostics.WithDateSystemMismatch(dateSides).WithUncomparedCharts(std::move(charts));
  RunnerScaffold::LogUncomparedCharts(log, diagnostics);
  if (auto notice = ReadNotices::DateSystemMismatch(diagnostics)) log(LogEntry{std::move(*notice)});

  auto book = std::make_shared<ThreeWayBookComparison>();
  book->OA = OnePairBook(sheets.SheetO, sheets.SheetA, contents->OA, styles, 'A');
  book->OB = OnePairBook(sheets.SheetO, sheets.SheetB, contents->OB, styles, 'B');
  // The list gets its own copy of the triple, which is why the original can be moved into the
  // result further down.
  book->Sheets = Core::Comparison::SharedList<ThreeWayUnitComparison>(std::vector<ThreeWayUnitComparison>{triple});
  book->UnreadStyles = styles;
  const ThreeWayBookComparison::Ptr bookPtr = std::move(book);

  // Last check before the outputs are begun, so a run cancelled during the comparison stops
  // without calling WriteOutputs.
  Core::Common::RunCancellation::ThrowIfRequested();
  auto outputs = ThreeWayBookComparisonRunner::WriteOutputs(bookPtr, sources, outputDir, settings, diagnostics);
  ThreeWaySheetComparisonResult result;
  result.Comparison = std::move(triple);
  // Taken from the outputs rather than from the local diagnostics, because WriteOutputs hands back
  // its own set.
  result.ReadDiagnostics = std::move(outputs.Diagnostics);
  result.OutputPaths = std::move(outputs.OutputPaths);
  result.ReportPath = std::move(outputs.ReportPath);
  result.Painted = std::move(outputs.Painted);
  result.Book = bookPtr;
  return result;
}

}  // namespace Ruvex::UseCase
