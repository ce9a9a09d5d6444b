/*
 * Compares two workbooks in two phases. Prepare checks the arguments, stamps and reads both files,
 * pairs their sheets and returns a context; Execute compares the sheets, logs the results and,
 * when outputs are wanted, paints copies and writes a report. The context carries sheets,
 * diagnostics, passwords and the decryption scope between the phases, so Execute can be given a
 * pairing other than the automatic one. The report and optional extra work run beside the painting
 * and read the same finished comparison, which must not change once they start.
 */
#include "Ruvex.UseCase/Runners/BookComparisonRunner.h"
#include "Ruvex.Core/Comparison/Books/DateSystemShift.h"
#include "Ruvex.UseCase/RunLog/FuzzyFallbacks.h"

#include <tbb/parallel_for.h>
#include <tbb/task_group.h>

#include <exception>
#include <filesystem>
#include <functional>
#include <optional>
#include <sstream>

#include "Ruvex.Core/Common/ArgumentErrors.h"
#include "Ruvex.Core/Common/PathIdentity.h"
#include "Ruvex.Core/Common/RunCancellation.h"
#include "Ruvex.Core/Common/RunContext.h"
#include "Ruvex.Core/Comparison/Alignment/LowMemoryFallback.h"
#include "Ruvex.Core/Comparison/Alignment/ScaledProgress.h"
#include "Ruvex.Core/Comparison/Books/BookComparator.h"
#include "Ruvex.Core/Comparison/Books/TwoWayMarks.h"
#include "Ruvex.Core/Matching/FuzzyNameMatcher.h"
#include "Ruvex.Core/Matching/NameEqualityMatcher.h"
#include "Ruvex.Core/Text/CaseFolding.h"
#include "Ruvex.Excel/Crypto/WorkbookCrypto.h"
#include "Ruvex.Excel/ExcelReader.h"
#include "Ruvex.Excel/Formats/MemoryBudget.h"
#include "Ruvex.Excel/Painting/Planning/BookPaintPlanBuilder.h"
#include "Ruvex.Excel/Painting/Planning/PaintJobPlanner.h"
#include "Ruvex.Excel/Report/BookReportBuilder.h"
#include "Ruvex.Localization/Loc.h"
#include "Ruvex.UseCase/LocalClock.h"
#include "Ruvex.UseCase/Platform/FileSystem.h"
#include "Ruvex.UseCase/Results/TwoWayCliText.h"
#include "Ruvex.UseCase/RunLog/LowMemoryNotices.h"
#include "Ruvex.UseCase/RunLog/ProgressText.h"
#include "Ruvex.UseCase/RunLog/ReadNotices.h"
#include "Ruvex.UseCase/Runners/PaintViewPlanner.h"
#include "Ruvex.UseCase/Runners/ReadFacts.h"
#include "Ruvex.UseCase/Runners/ReadingOutOfMemory.h"
#include "Ruvex.UseCase/Runners/RunProgress.h"
#include "Ruvex.UseCase/Runners/RunnerScaffold.h"
#include "Ruvex.UseCase/Runners/SelfComparison.h"
#include "Ruvex.UseCase/Runners/UnfinishedResultFolder.h"

namespace Ruvex::UseCase {

using Core::Comparison::BookComparator;
using Core::Comparison::BookComparison;
using Core::Comparison::BookComparisonStage;
using Core::Comparison::ComparisonOptions;
using Core::Comparison::SheetPairComparison;
using Core::Comparison::TwoWayMarks;
using Core::Matching::Pairing;

namespace {

// Names keep the sheet order, so index i here is the index that a pairing uses for the sheet.
std::vector<std::string> NamesOfSheets(const BookComparisonContext::Sheets& sheets) {
  std::vector<std::string> names;
  names.reserve(sheets.size());
  for (const auto& sheet : sheets) names.push_back(sheet->Name());
  return names;
}

std::vector<Core::Model::SheetKind> KindsOfSheets(const BookComparisonContext::Sheets& sheets) {
  std::vector<Core::Model::SheetKind> kinds;
  kinds.reserve(sheets.size());
  for (const auto& sheet : sheets) kinds.push_back(sheet->Kind());
  return kinds;
}

// Whether case counts is decided by PathIdentity: where it is ignored, "Book.xlsx" and "book.XLSX"
// are one path, elsewhere they are two.
bool SamePathText(const std::string& x, const std::string& y) {
  return Core::Common::PathIdentity::IgnoreCase() ? Core::Text::EqualsOrdinalIgnoreCase(x, y) : x == y;
}

// The two books are read side by side; a failure of A still comes first,
// whatever happened to B.
std::pair<BookComparisonRunner::BookRead, BookComparisonRunner::BookRead> ReadBothBooks(
    const std::string& srcA, const std::string& srcB, const ComparisonOptions& options,
    const BookComparisonRunner::OptText& passwordA, const BookComparisonRunner::OptText& passwordB) {
  auto reads = BookComparisonRunner::ReadSideBySide({{srcA, passwordA}, {srcB, passwordB}}, options);
  return {std::move(reads[0]), std::move(reads[1])};
}

// Work run on another thread while the copies are painted. It reads the
// caller's frame, so it is waited for before the frame goes, even when
// painting fails; Finish raises its failure.
class WorkBesidePainting {
 public:
  explicit WorkBesidePainting(std::function<void()> work) {
    // The task keeps any failure in failure_ instead of letting it reach the task group. The field
    // is written by the task and read only after the wait, which is why it needs no lock.
    group_.run(Core::Common::RunContext::Wrap([this, work = std::move(work)] {
      try {
        work();
      } catch (...) {
        failure_ = std::current_exception();
      }
    }));
  }

  // A task_group must be waited for before it is destroyed. After Finish this second wait finds
  // nothing left to run and returns at once.
  ~WorkBesidePainting() { Wait(); }

  // The running task holds this object's address, so a copy would leave it writing its failure to
  // the wrong object.
  WorkBesidePainting(const WorkBesidePainting&) = delete;
  WorkBesidePainting& operator=(const WorkBesidePainting&) = delete;

  // Waits for the work; true when it failed.
  bool Wait() noexcept {
    try {
      // Failures of the work are already held in failure_; whatever the wait itself throws is
      // dropped, which keeps the noexcept promise the destructor depends on.
      group_.wait();
    } catch (...) {
    }
    return failure_ != nullptr;
  }

  void Finish() {
    if (Wait()) std::rethrow_exception(failure_);
  }

 private:
  tbb::task_group group_;
  std::exception_ptr failure_;
};

// The report needs the comparison only, so it is written on another thread
// while the copies are painted; the log still names it after them. A run
// whose painting fails leaves no report behind, as when it came second.
class ReportBesidePainting {
 public:
  using Save = std::function<void(const std::string& path)>;

  // The work starts inside the initializer list and reads path_, so path_ has to be declared
  // before work_. The save function is captured by copy and may therefore be a temporary of the
  // caller; what that function itself refers to must still outlive the work.
  ReportBesidePainting(std::string path, const Save& save)
      : path_(std::move(path)), work_([this, save] { save(path_); }) {}

  // Without a Finish the run is being abandoned, so a report that was written successfully is
  // removed again. The wait comes first, since the file could otherwise appear after the removal.
  // The error code overload keeps a failed removal from throwing out of a destructor.
  ~ReportBesidePainting() {
    if (finished_) return;
    std::error_code ignored;
    if (!work_.Wait()) std::filesystem::remove(path_, ignored);
  }

  ReportBesidePainting(const ReportBesidePainting&) = delete;
  ReportBesidePainting& operator=(const ReportBesidePainting&) = delete;

  // Waits for the report; its failure is raised here.
  void Finish() {
    // Set before waiting, so that the destructor leaves things alone even when the next line
    // throws the failure of the report.
    finished_ = true;
    work_.Finish();
  }

 private:
  std::string path_;
  WorkBesidePainting work_;
  bool finished_ = false;
};

}  // namespace

std::vector<std::string> BookComparisonContext::SheetNamesA() const { return NamesOfSheets(SheetsA); }
std::vector<std::string> BookComparisonContext::SheetNamesB() const { return NamesOfSheets(SheetsB); }
std::vector<Core::Model::SheetKind> BookComparisonContext::SheetKindsA() const { return KindsOfSheets(SheetsA); }
std::vector<Core::Model::SheetKind> BookComparisonContext::SheetKindsB() const { return KindsOfSheets(SheetsB); }

// Derived from the diagnostics rather than stored, so the answer and the logged notice cannot
// disagree.
bool BookComparisonContext::FuzzyMatchingFellBack() const { return !ReadDiagnostics.FuzzyFallbackBooks()->empty(); }

// Checks both files as they are now against the stamps taken before reading; a change to either
// one makes this false.
bool BookComparisonContext::SourcesUnchanged() const { return StampA.IsCurrent(SrcA) && StampB.IsCurrent(SrcB); }

// Only names and their order count, not kinds or contents: {"S1", "S2"} against {"S2", "S1"} is a
// different structure, while edited cells are not.
bool BookComparisonContext::StructureEquals(const BookComparisonContext& other) const {
  return SheetNamesA() == other.SheetNamesA() && SheetNamesB() == other.SheetNamesB();
}

std::string BookComparisonContext::ToString() const {
  std::ostringstream text;
  const auto list = [&](const std::vector<std::string>& names) {
    text << '[';
    for (std::size_t i = 0; i < names.size(); ++i) text << (i ? ", " : "") << names[i];
    text << ']';
  };
  text << "BookComparisonContext { ReadDiagnostics = " << ReadDiagnostics.ToString() << ", SheetNamesA = ";
  list(SheetNamesA());
  text << ", SheetNamesB = ";
  list(SheetNamesB());
  text << ", AutoPairing = " << AutoPairing.size()
       << " pairs, FuzzyMatchingFellBack = " << (FuzzyMatchingFellBack() ? "True" : "False") << " }";
  return text.str();
}

// Works on a copy whose sheet pointers are replaced one by one, so the read this is called on
// keeps its own sheets.
BookComparisonRunner::BookRead BookComparisonRunner::BookRead::WithoutCellStrikes() const {
  BookRead copy = *this;
  for (auto& sheet : copy.Sheets) sheet = sheet->WithoutCellStrikes();
  return copy;
}

// The checks run before anything is opened. Password and pairing are optional; without a pairing
// the sheets are matched automatically.
BookComparisonContext BookComparisonRunner::Prepare(const std::string& srcA, const std::string& srcB,
                                                    const ComparisonOptions& options, const OptText& passwordA,
                                                    const OptText& passwordB, const std::optional<Pairing>& pairing) {
  if (srcA.empty()) throw Core::Common::ArgumentNullException("srcA");
  if (srcB.empty()) throw Core::Common::ArgumentNullException("srcB");
  SelfComparison::RejectBook(srcA, srcB);
  // Each protected book is decrypted once for the reading here and the
  // painting of Execute: the context keeps the scope.
  auto decryption = Excel::WorkbookCrypto::BeginDecryptionReuse();
  // Stamped before reading, so that a change made while reading shows later.
  const auto stampA = SourceStamp::Capture(srcA);
  const auto stampB = SourceStamp::Capture(srcB);
  const auto [readA, readB] = ReadBothBooks(srcA, srcB, options, passwordA, passwordB);
  Core::Common::RunCancellation::ThrowIfRequested();
  return Prepare({.SrcA = srcA,
                  .SrcB = srcB,
                  .Options = options,
                  .ReadA = readA,
                  .ReadB = readB,
                  .PasswordA = passwordA,
                  .PasswordB = passwordB,
                  .StampA = stampA,
                  .StampB = stampB,
                  .Pairing = pairing});
}

// Second half of the preparation, for books that are already read. It expects a decryption reuse
// scope to be open on entry if the context is to carry one, as the overload above arranges.
BookComparisonContext BookComparisonRunner::Prepare(const BooksRead& books) {
  // The names bind by position, so their order has to follow the order of the fields of BooksRead.
  const auto& [srcA, srcB, options, readA, readB, passwordA, passwordB, stampA, stampB, pairing] = books;
  // From here on a and b are used, not readA and readB, so that pairing and context see the same
  // sheets.
  const auto [a, b] = WithoutStrikesIfStylesUnknown(readA, readB);
  auto matcher = SheetNameMatcher(options);
  // A given pairing takes the place of the automatic one and is also what the context stores as
  // AutoPairing.
  const Pairing paired =
      pairing ? *pairing : BookComparator::AutoPairSheets(a.Sheets, b.Sheets, options, matcher.get());
  // Asked only after the pairing, because the matcher has to have run before it can tell of a
  // fallback.
  const bool fellBack = ReportFuzzyFallbackOfMatchers(0, {matcher.get()});

  auto diagnostics = a.Diagnostics.Labeled("A", srcA).Merge(b.Diagnostics.Labeled("B", srcB));
  if (fellBack) diagnostics = diagnostics.WithFuzzyFallbackBook(std::nullopt);
  // Formulas are then compared as text: missing cached values do not matter.
  if (options.CompareByFormula) diagnostics = diagnostics.WithoutUncachedFormulas();

  BookComparisonContext ctx;
  ctx.SrcA = srcA;
  ctx.SrcB = srcB;
  ctx.SheetsA = a.Sheets;
  ctx.SheetsB = b.Sheets;
  ctx.Options = options;
  ctx.AutoPairing = paired;
  ctx.PasswordA = passwordA;
  ctx.PasswordB = passwordB;
  ctx.ReadDiagnostics = std::move(diagnostics);
  // Only the flag of A is kept beside this one; when the two differ, the flag of B is its
  // opposite, and Execute derives it that way.
  ctx.DateSystemsDiffer = a.Uses1904 != b.Uses1904;
  ctx.StampA = stampA;
  ctx.StampB = stampB;
  ctx.ExtrasA = a.Extras;
  ctx.ExtrasB = b.Extras;
  ctx.Uses1904A = a.Uses1904;
  ctx.Decryption = Excel::WorkbookCrypto::KeepReuse();
  return ctx;
}

// Extras are read only when both the caller and the options ask for them, and their diagnostics
// are merged into those of the sheets. An absent onlySheets leaves the filter empty, whereas an
// empty set makes a filter that accepts no sheet.
BookComparisonRunner::BookRead BookComparisonRunner::Read(const std::string& path, const ComparisonOptions& options,
                                                          const OptText& password, bool withExtras,
                                                          const std::optional<std::set<std::string>>& onlySheets) {
  return ReadingOutOfMemory(path, [&] {
    BookRead read;
    Excel::ExcelReader::SheetFilter filter;
    // The names are copied into the filter, so it does not depend on the caller's set.
    if (onlySheets) filter = [names = *onlySheets](const std::string& name) { return names.contains(name); };
    read.Sheets = Excel::ExcelReader::ReadSheets(path, options.CompareByFormula, password, read.Diagnostics,
                                                 read.Uses1904, filter);
    if (withExtras && options.CompareExtras) {
      auto extraDiagnostics = Excel::BookReadDiagnostics::Empty();
      read.Extras = Excel::ExcelReader::ReadExtras(path, password, extraDiagnostics);
      read.Diagnostics = read.Diagnostics.Merge(extraDiagnostics);
    }
    return read;
  });
}

// Reads all books in parallel and returns them in the order given. Results and failures go to
// slots picked by index, so no two tasks write to the same place.
std::vector<BookComparisonRunner::BookRead> BookComparisonRunner::ReadSideBySide(
    const std::vector<std::pair<std::string, OptText>>& books, const ComparisonOptions& options) {
  std::vector<std::optional<BookRead>> reads(books.size());
  std::vector<std::exception_ptr> failures(books.size());
  // The books read at once share one budget: each leaves the others the room
  // their cells and their comparison will take.
  const Excel::Formats::ReadBudget::Scope budget;
  tbb::parallel_for(std::size_t{0}, books.size(), Core::Common::RunContext::Wrap([&](std::size_t i) {
                      try {
                        reads[i] = Read(books[i].first, options, books[i].second, true);
                      } catch (...) {
                        // Caught per book, since an exception leaving the loop body would cancel
                        // the others and make the reported failure a matter of timing.
                        failures[i] = std::current_exception();
                      }
                    }));
  // The first failure in book order is raised: when book 1 fails early and book 0 later, the
  // caller still sees that of book 0.
  for (const auto& failure : failures)
    if (failure) std::rethrow_exception(failure);
  std::vector<BookRead> out;
  out.reserve(reads.size());
  // Past the loop above each slot holds a value, because a task either filled it or left a
  // failure.
  for (auto& read : reads) out.push_back(std::move(*read));
  return out;
}

// Makes a new matcher for each call and hands it to the caller, who can pair with it and then ask
// that same object about a fallback.
std::unique_ptr<Core::Matching::IMatcher<std::string>> BookComparisonRunner::SheetNameMatcher(
    const ComparisonOptions& options) {
  if (options.EnableFuzzyNameMatching) return std::make_unique<Core::Matching::FuzzyNameMatcher>();
  return std::make_unique<Core::Matching::NameEqualityMatcher>();
}

// Strikes are dropped from both books when the styles of either are unreadable. Dropping them from
// one alone would make the strikes of the other look like differences.
std::pair<BookComparisonRunner::BookRead, BookComparisonRunner::BookRead>
BookComparisonRunner::WithoutStrikesIfStylesUnknown(const BookRead& readA, const BookRead& readB) {
  if (!readA.Diagnostics.HasUnreadableStyles() && !readB.Diagnostics.HasUnreadableStyles()) return {readA, readB};
  return {readA.WithoutCellStrikes(), readB.WithoutCellStrikes()};
}

// Runs the comparison and then, if wanted, the outputs. The pairing argument is what counts;
// AutoPairing of the context is not consulted. An empty outputDir is refused even when no outputs
// are to be written.
BookComparisonResult BookComparisonRunner::Execute(const BookComparisonContext& ctx, const Pairing& pairing,
                                                   const std::string& outputDir, const Excel::PaintColors& colors,
                                                   const ExecuteSettings& settings) {
  if (outputDir.empty()) throw Core::Common::ArgumentNullException("outputDir");
  UnfinishedResultFolder unfinished(outputDir);
  Core::Common::RunCancellation::ThrowIfRequested();
  // Painting reads each source again: from what the reading decrypted, and
  // refused when the source changed since it was read.
  auto decryption = Excel::WorkbookCrypto::ResumeDecryptionReuse(ctx.Decryption);
  // Options in the settings replace those of the context as a whole, but the books are not read
  // again for them.
  const ComparisonOptions& options = settings.Options ? *settings.Options : ctx.Options;
  const LogSink& log = settings.Log;
  auto* progress = settings.Progress;
  const auto write = [&](std::string text) {
    if (log) log(LogEntry{std::move(text)});
  };

  write(Localization::Loc::Get("Log.BookStart"));
  write("A: " + ctx.SrcA);
  write("B: " + ctx.SrcB);
  RunnerScaffold::LogReadDiagnostics(log, ctx.ReadDiagnostics, false);
  RunnerScaffold::LogSection(log, "Log.ComparingSheets");

  // Squeezes the comparison's own 0 to 1 into the range up to Compared. It is kept in this frame
  // because Compare gets a pointer to it; without a progress it stays empty and a null pointer is
  // passed.
  std::optional<Core::Comparison::ScaledProgress> slice;
  if (progress) slice.emplace(progress, 0.0, RunProgress::Compared);
  LowMemoryNotices lowMemory(log);
  const auto books = Core::Comparison::LowMemoryFallback::WithBooks({{"A", ctx.SrcA}, {"B", ctx.SrcB}});
  // B-only sheets come after every sheet that exists in A.
  std::vector<std::string> heldBack;
  // Called at the start of each stage and once more after Compare, as lines would be lost if no
  // stage followed the sheets.
  const auto flushHeldBack = [&] {
    for (auto& line : heldBack) write(std::move(line));
    heldBack.clear();
  };

  BookComparator::Callbacks callbacks;
  // Without a log the callbacks stay unset and nothing is ever held back. They capture this frame
  // by reference, so they must not be kept beyond the Compare call.
  if (log) {
    callbacks.OnPairStart = [&](const std::string& nameA, const std::string& nameB) {
      // The start entry carries the same key as the result entry in OnPairDone, which ties the two
      // together.
      log(LogEntry{"  " + ProgressText::SheetSides(nameA, nameB), false, SheetUnitKey(nameA, nameB)});
    };
    callbacks.OnPairDone = [&](const SheetPairComparison& pair) {
      if (pair.Comparison) {
        // A pair with charts gets its mark once the charts are compared.
        if (pair.Comparison->HasAnyChart()) return;
        log(LowMemoryNotices::PairResult(SheetUnitKey(pair.NameA, pair.NameB),
                                         TwoWayCliText::Format(TwoWayMarks::Of(pair, false))));
      } else if (pair.IsOnlyA()) {
        write("  " + ProgressText::SheetGap(pair));
      } else {
        heldBack.push_back("  " + ProgressText::SheetGap(pair));
      }
    };
    callbacks.OnStageStart = [&](BookComparisonStage stage) {
      flushHeldBack();
      // The charts stage gets no heading of its own, as its marks complete pairs already named
      // under the sheets.
      if (stage != BookComparisonStage::Charts) RunnerScaffold::LogSection(log, RunnerScaffold::StageKey(stage));
    };
    callbacks.OnStageDone = [&](BookComparisonStage stage, const BookComparison::Ptr& book) {
      RunnerScaffold::LogStage(log, stage, *book);
    };
  }
  const bool extras = options.CompareExtras;
  const auto compared = BookComparator::Compare({.A = ctx.SheetsA,
                                                 .B = ctx.SheetsB,
                                                 .Pairing = pairing,
                                                 .Options = options,
                                                 .Progress = slice ? &*slice : nullptr,
                                                 .Callbacks = callbacks,
                                                 .ExtrasA = extras ? &ctx.ExtrasA : nullptr,
                                                 .ExtrasB = extras ? &ctx.ExtrasB : nullptr});
  // The result is copied so that the unread styles can be added before it is shared. Marks,
  // painting, the report and the extra work all read this one object afterwards.
  auto withStyles = std::make_shared<BookComparison>(*compared);
  withStyles->UnreadStyles = ReadFacts::UnreadStylesOf(ctx.ReadDiagnostics, std::nullopt, ctx.SrcA, ctx.SrcB);
  const BookComparison::Ptr comparison = std::move(withStyles);

  flushHeldBack();
  write("");
  write(ProgressText::ResultLine("Line.BookResult", TwoWayCliText::Format(TwoWayMarks::Of(*comparison))));
  if (progress) progress->Report(RunProgress::Compared);

  std::vector<std::tuple<std::string, std::string, bool>> dateSides;
  // Differing date systems are reported only when they led to a shifted difference. With Uses1904A
  // true, B is listed with false; otherwise the list stays empty and no notice follows.
  if (ctx.DateSystemsDiffer && Core::Comparison::DateSystemShift::HasShiftedDiff(*comparison))
    dateSides = {{"A", ctx.SrcA, ctx.Uses1904A}, {"B", ctx.SrcB, !ctx.Uses1904A}};
  auto diagnostics = ctx.ReadDiagnostics.WithDateSystemMismatch(dateSides).WithUncomparedCharts(
      ReadFacts::UncomparedChartPairs(*comparison, "A", ctx.SrcA, "B", ctx.SrcB));
  RunnerScaffold::LogUncomparedCharts(log, diagnostics);
  if (auto notice = ReadNotices::DateSystemMismatch(diagnostics)) write(std::move(*notice));

  BookComparisonResult result;
  result.Comparison = comparison;
  // A comparison without outputs ends here, before any folder is created, with full progress and
  // no output or report paths in the result.
  if (!settings.WriteOutputs) {
    if (progress) progress->Report(1.0);
    RunnerScaffold::LogSection(log, "Log.Done");
    result.ReadDiagnostics = std::move(diagnostics);
    result.LowMemorySheets = lowMemory.Sheets();
    return result;
  }

  Core::Common::RunCancellation::ThrowIfRequested();
  RunnerScaffold::LogSection(log, "Log.Painting");
  const auto [plansA, plansB] = Excel::BookPaintPlanBuilder::Build(comparison);
  // The user's alone: painted copies of protected books lie in it decrypted.
  Platform::CreatePrivateFolders(outputDir);
  const auto jobs = Excel::PaintJobPlanner::Plan(ctx.SrcA, plansA, ctx.SrcB, plansB, outputDir, settings.PaintOutput);
  // PaintAll asks by source path: the path of B gets the password of B, and any other path that of
  // A.
  const auto passwords = [&ctx](const std::string& path) {
    return SamePathText(path, ctx.SrcB) ? ctx.PasswordB : ctx.PasswordA;
  };
  std::optional<WorkBesidePainting> beside;
  // Starts at once and runs while the copies are painted. It refers to the settings and the
  // comparison in place, so both have to outlive it.
  if (settings.BesidePainting) beside.emplace([&] { settings.BesidePainting(comparison); });
  const auto chooser = PaintViewPlanner::ForBook(settings.ResetPaintedViews, comparison);
  // Started after the output folder exists, since the file is saved into it, and before PaintAll
  // so that the two overlap. Declared after beside, it is also destroyed first.
  std::optional<ReportBesidePainting> report;
  if (settings.WriteReport)
    report.emplace(RunnerScaffold::ReportPath(outputDir), [&](const std::string& path) {
      Excel::Report::BookReportBuilder::Build(*comparison, ctx.SrcA, ctx.SrcB, outputDir, CurrentLocalTime())
          .Save(path);
    });
  // Books that fail to paint do not throw here but come back in the outcome, which is logged and
  // then merged into the diagnostics.
  const auto outcome =
      RunnerScaffold::PaintAll(jobs, colors, passwords, log, chooser ? *chooser : RunnerScaffold::ViewChooser(),
                               RunnerScaffold::RevealOf(settings.ResetPaintedViews), settings.ShowLegend);
  const PaintAllOutcome::Sides sides = {{"A", ctx.SrcA}, {"B", ctx.SrcB}};
  outcome.Log(log, false, sides);
  diagnostics = outcome.AddTo(diagnostics, sides);
  // Full progress is held back while a report is still to be finished; WriteReport then sets it.
  if (progress) progress->Report(settings.WriteReport ? RunProgress::Painted : 1.0);
  // A cancellation at this point leaves by exception before Finish, so the destructor of report
  // removes the file already written.
  Core::Common::RunCancellation::ThrowIfRequested();

  if (settings.WriteReport) {
    // The file is written elsewhere, so the callback ignores its path and only waits, raising a
    // failure before WriteReport can log the name. The name logged must therefore agree with the
    // one from ReportPath used above.
    result.ReportPath = RunnerScaffold::WriteReport(
        outputDir, [&](const std::string&) { report->Finish(); }, progress, log);
  } else {
    RunnerScaffold::LogSection(log, "Log.Done");
  }
  // A failure of the extra work surfaces only here, once the report is complete. If something else
  // throws earlier, the destructor waits for the work but drops its failure.
  if (beside) beside->Finish();
  result.OutputPaths = outcome.OutputPaths;
  result.ReadDiagnostics = std::move(diagnostics);
  result.LowMemorySheets = lowMemory.Sheets();
  return result;
}

}  // namespace Ruvex::UseCase
