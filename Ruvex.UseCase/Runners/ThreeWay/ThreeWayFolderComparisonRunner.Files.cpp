// The steps of one file triple of a three-way folder run: which sides hold
// the file and which can be read decide whether it is compared in full,
// compared against the side that deleted it, classified as added, or
// reported as unreadable; its workbooks are then painted or copied.

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <new>

#include "Ruvex.Core/Common/FullPath.h"
#include "Ruvex.Core/Common/RunCancellation.h"
#include "Ruvex.Core/Common/SizedParallelism.h"
#include "Ruvex.Core/Comparison/Alignment/LowMemoryFallback.h"
#include "Ruvex.Core/Comparison/Books/DateSystemShift.h"
#include "Ruvex.Core/Comparison/ThreeWay/ThreeWayBookComparator.h"
#include "Ruvex.Core/Comparison/ThreeWay/ThreeWayMarks.h"
#include "Ruvex.Excel/Errors/WorkbookFileException.h"
#include "Ruvex.Excel/Formats/MemoryBudget.h"
#include "Ruvex.Excel/Painting/OutputNaming.h"
#include "Ruvex.Excel/Painting/Planning/PaintColors.h"
#include "Ruvex.Excel/Painting/Planning/ThreeWayPaintPlanBuilder.h"
#include "Ruvex.UseCase/Platform/FileSystem.h"
#include "Ruvex.UseCase/RunLog/FuzzyFallbacks.h"
#include "Ruvex.UseCase/Runners/Folders/FolderComparisonRunner.h"
#include "Ruvex.UseCase/Runners/Folders/FolderPairReader.h"
#include "Ruvex.UseCase/Runners/PaintViewPlanner.h"
#include "Ruvex.UseCase/Runners/ReadFacts.h"
#include "Ruvex.UseCase/Runners/RunProgress.h"
#include "Ruvex.UseCase/Runners/RunnerScaffold.h"
#include "Ruvex.UseCase/Runners/ThreeWay/ThreeWayFolderComparisonRunner.h"
#include "Ruvex.UseCase/Telemetry/ErrorReporting.h"

namespace Ruvex::UseCase {

namespace fs = std::filesystem;
using Core::Common::Side;
using Core::Comparison::ThreeWay::ThreeWayBookComparator;
using Core::Comparison::ThreeWay::ThreeWayBookComparison;
using Core::Comparison::ThreeWay::ThreeWayClass;
using Core::Comparison::ThreeWay::ThreeWayMissingReason;
using BookRead = BookComparisonRunner::BookRead;
using Runner = ThreeWayFolderComparisonRunner;
using OptText = Runner::OptText;
using Failures = std::vector<ReadFailure>;

namespace {

// An absent path gives an empty name, so names can be compared without testing for presence first.
std::string FileNameOf(const OptText& path) { return path ? fs::path(*path).filename().string() : std::string(); }
// Keeps an absent side distinct from a name, which FileNameOf alone would not.
OptText NameOrNone(const OptText& path) { return path ? OptText(FileNameOf(path)) : std::nullopt; }

Core::Comparison::SideLetters SideLettersOf(const std::vector<char>& letters) {
  return std::make_shared<const std::vector<char>>(letters);
}

// The letters follow the order in which the reads failed, one for each failure.
std::vector<char> SidesOf(const Failures& failures) {
  std::vector<char> sides;
  for (const auto& failure : failures) sides.push_back(failure.Side);
  return sides;
}

// Number of files the slot stands for in the progress count.
int PresentCount(const Runner::FileSlot& slot) { return (slot.O ? 1 : 0) + (slot.A ? 1 : 0) + (slot.B ? 1 : 0); }

// The file comparison of the slot's names without contents.
Runner::FileComparison Bare(const Runner::FileSlot& slot) {
  // Every result of this file starts from here. The fields left at their defaults mean that
  // nothing is known yet, so each path adds only what it found out.
  Runner::FileComparison file;
  file.NameO = NameOrNone(slot.O);
  file.NameA = NameOrNone(slot.A);
  file.NameB = NameOrNone(slot.B);
  return file;
}

// Turns an unreadable side into an entry in `failures` and an empty result, so the caller can go
// on with the other sides. The path must be present.
std::optional<BookRead> TryRead(Runner::Env& env, const OptText& path, char side, Failures& failures) {
  if (env.IsVirtual(path)) {
    // A file below an unreadable folder is known by name only. It is recorded as a failure without
    // trying to open it.
    failures.push_back({side, *path, std::make_exception_ptr(Excel::FolderUnreadableException(*path, nullptr))});
    return std::nullopt;
  }
  return FolderPairReader::TryRead(*path, env.Options, FolderPairReader::Password(env.Passwords, *path), side,
                                   failures);
}

void ReportFailures(Runner::Env& env, const Failures& failures) {
  FolderPairReader::ReportFailures(failures, "Folder3.Book");
  // Collected over the whole run, so the caller can deal with rejected passwords once instead of
  // per file.
  for (auto& path : FolderPairReader::RejectedPasswords(failures)) env.RejectedPasswords.push_back(path);
}

// Puts an unpainted copy of one side into its output folder. It does nothing when the side is
// absent or has no output path, so callers may ask for any side.
void Copy(Runner::Env& env, const Runner::FileSlot& slot, char side) {
  const OptText& source = slot.Path(side);
  const OptText target = slot.Output(env, side);
  if (!source || !target) return;
  try {
    Platform::CreatePrivateFolders(fs::path(*target).parent_path().string());
  } catch (const std::exception&) {
    // A folder that cannot be created costs this copy but not the comparison of the triple.
    return;
  }
  // The output list gets the path that CopyAsIs returns, and nothing when it returns none.
  if (auto copied = FolderPairReader::CopyAsIs(*source, *target)) env.Outputs.push_back(*copied);
}

void CopyAll(Runner::Env& env, const Runner::FileSlot& slot) {
  for (char side : {'O', 'A', 'B'}) Copy(env, slot, side);
}

// Paints the sides named by the letters in `sides`, such as "OA" when B is missing. It needs the
// full comparison, so it must run before Kept strips the cells.
void Paint(Runner::Env& env, const Runner::FileSlot& slot, const ThreeWayBookComparison::Ptr& comparison,
           std::string_view sides) {
  // Without an id no side has an output path, so building the plans would be wasted work.
  if (!env.ComparisonId) return;
  const auto plans = Excel::ThreeWayPaintPlanBuilder::Build(comparison);
  std::vector<Excel::PaintJob> jobs;
  std::vector<int> books;
  for (char side : sides) {
    const OptText output = slot.Output(env, side);
    // An output path implies a source path, which is why the source can be dereferenced below.
    if (!output) continue;
    Platform::CreatePrivateFolders(fs::path(*output).parent_path().string());
    const auto& sidePlans = side == 'O' ? plans.O : side == 'A' ? plans.A : plans.B;
    jobs.push_back({*slot.Path(side), *output, sidePlans});
    // Remembers which book each job stands for. With sides "OB" the jobs are 0 and 1 but the books
    // are 0 and 2, so a question about job 1 is passed on as book 2.
    books.push_back(side == 'O' ? 0 : side == 'A' ? 1 : 2);
  }
  if (jobs.empty()) return;
  // The chooser is asked by job position; each job stands for its own book.
  const auto planner = PaintViewPlanner::ForThreeWay(env.ResetPaintedViews, comparison);
  // Stays empty when there is no planner. The lambda holds its own copy of `books`, so it does not
  // depend on this frame.
  RunnerScaffold::ViewChooser chooser;
  if (planner)
    chooser = [planner = *planner, books](int job, const OptText& active) {
      return planner(books[static_cast<std::size_t>(job)], active);
    };
  // The sink is empty because a single triple logs nothing while painting; its troubles reach the
  // run through the diagnostics instead.
  const auto outcome = RunnerScaffold::PaintAll(
      jobs, Excel::PaintColors::Default(),
      [&env](const std::string& path) { return FolderPairReader::Password(env.Passwords, path); }, LogSink(), chooser,
      RunnerScaffold::RevealOf(env.ResetPaintedViews), env.ShowLegend);
  for (const auto& path : outcome.OutputPaths) env.Outputs.push_back(path);
  // Starts from empty diagnostics so that only the findings of painting are merged. The callers
  // have already added those of reading and comparing.
  env.AddDiagnostics(
      outcome.AddTo(Excel::BookReadDiagnostics::Empty(),
                    {{"O", slot.O.value_or("")}, {"A", slot.A.value_or("")}, {"B", slot.B.value_or("")}}));
}

// What a finished triple keeps for its texts, rows and report: the classes,
// changes and unit names, the sheets without cells, and of each two-way half
// only what places an unchanged cell and the flags the marks read. A tree of
// thousands of triples thus holds no cells, scores or two-way differences.
Core::Comparison::SheetComparison::Ptr KeptHalf(const Core::Comparison::SheetComparison::Ptr& half,
                                                const Core::Comparison::SheetPtr& o,
                                                const Core::Comparison::SheetPtr& side) {
  if (!half) return half;
  auto kept = std::make_shared<Core::Comparison::SheetComparison>();
  // Takes the sheets passed in, which are already without cells. Using the half's own sheets would
  // keep all its cells in memory.
  kept->Sheets = {o, side};
  kept->RowPairs = half->RowPairs;
  kept->ColumnPairs = half->ColumnPairs;
  kept->ChartsUncompared = half->ChartsUncompared;
  kept->ByFormula = half->ByFormula;
  kept->UnreadStyles = half->UnreadStyles;
  return kept;
}

// Works on copies throughout, so the comparison passed in stays whole for anyone still holding it.
ThreeWayBookComparison::Ptr Kept(const ThreeWayBookComparison& book) {
  auto kept = std::make_shared<ThreeWayBookComparison>(book);
  // The book-level halves are dropped. Whoever needs them, such as the date and chart checks or
  // painting, must have run before.
  kept->OA = nullptr;
  kept->OB = nullptr;
  std::vector<Core::Comparison::ThreeWay::ThreeWayUnitComparison> units;
  units.reserve(book.Sheets.size());
  for (const auto& unit : book.Sheets) {
    auto copy = unit;
    // Contents are shared between copies of a unit, so they are cloned before being changed. A
    // unit without contents is taken over as it is.
    if (unit.Contents) {
      auto contents = std::make_shared<Core::Comparison::ThreeWay::ThreeWaySheetComparison>(*unit.Contents);
      if (contents->O) contents->O = contents->O->WithoutCells();
      if (contents->A) contents->A = contents->A->WithoutCells();
      if (contents->B) contents->B = contents->B->WithoutCells();
      // Must follow the stripping above, because the halves are given these very sheets.
      contents->OA = KeptHalf(contents->OA, contents->O, contents->A);
      contents->OB = KeptHalf(contents->OB, contents->O, contents->B);
      copy.Contents = std::move(contents);
    }
    units.push_back(std::move(copy));
  }
  kept->Sheets = Core::Comparison::SharedList<Core::Comparison::ThreeWay::ThreeWayUnitComparison>(std::move(units));
  return kept;
}

// Finishes a triple that cannot be compared: reports the failures, copies what is there and
// records the given class. It advances the progress itself, so its callers must not do so again.
Runner::FileComparison Unread(Runner::Env& env, const Runner::FileSlot& slot, const Failures& failures,
                              std::optional<ThreeWayClass> cls) {
  ReportFailures(env, failures);
  CopyAll(env, slot);
  env.Advance(PresentCount(slot));
  auto file = Bare(slot);
  file.Error = FolderPairReader::UnreadText(failures);
  file.UnreadSides = SideLettersOf(SidesOf(failures));
  file.Unreadable = cls;
  return file;
}

std::vector<std::tuple<std::string, std::string, bool>> DateSides(
    const std::vector<std::tuple<std::string, std::string, bool>>& sides, bool shifted) {
  // All sides are listed or none; an empty list stands for no mismatch.
  return shifted ? sides : std::vector<std::tuple<std::string, std::string, bool>>{};
}

// Compares O with the one side that could be read, either because the other was deleted or because
// it could not be read. It also adds diagnostics, paints and advances, so callers only fill in the
// file's status fields.
ThreeWayBookComparison::Ptr CompareMissing(Runner::Env& env, const Runner::FileSlot& slot,
                                           const Runner::Missing& missing, const BookRead& readO,
                                           const BookRead& readKept) {
  // The adjusted pair goes to the comparator. Diagnostics and date flags below still come from the
  // original reads.
  const auto [o, kept] = BookComparisonRunner::WithoutStrikesIfStylesUnknown(readO, readKept);
  const auto matcher = BookComparisonRunner::SheetNameMatcher(env.Options);
  const auto books = Core::Comparison::LowMemoryFallback::WithBooks(
      {{"O", slot.O.value_or("")}, {"A", slot.A.value_or("")}, {"B", slot.B.value_or("")}});
  const bool extras = env.Options.CompareExtras;
  // The kept side is the opposite of the missing one, and the choices of half, label and path
  // below follow from it.
  const bool keptIsA = missing.Side == Side::B;
  ThreeWayBookComparator::MissingBook request{missing.Side,
                                              missing.Unknown(),
                                              o.Sheets,
                                              kept.Sheets,
                                              extras ? &o.Extras : nullptr,
                                              extras ? &kept.Extras : nullptr};
  auto result = std::make_shared<ThreeWayBookComparison>(
      *ThreeWayBookComparator::CompareWithMissing(request, env.Options, nullptr, matcher.get()));
  const bool keptUnread = readKept.Diagnostics.HasUnreadableStyles();
  // Unread styles are charged to O and the kept side alone. With B missing and A's styles unread,
  // the flag for A is true and the one for B is false, and no path is given for B.
  result->UnreadStyles =
      ReadFacts::UnreadStylesOf(readO.Diagnostics.HasUnreadableStyles(), keptIsA && keptUnread, !keptIsA && keptUnread,
                                slot.O, keptIsA ? slot.A : std::nullopt, keptIsA ? std::nullopt : slot.B);
  const ThreeWayBookComparison::Ptr comparison = result;

  const auto& pair = keptIsA ? comparison->OA : comparison->OB;
  const std::string keptLabel = keptIsA ? "A" : "B";
  const std::string keptPath = *(keptIsA ? slot.A : slot.B);
  auto diagnostics = readO.Diagnostics.Labeled("O", *slot.O).Merge(readKept.Diagnostics.Labeled(keptLabel, keptPath));
  // The matcher can answer only after the comparison has used it. The slot's label tells which
  // triple of the tree fell back.
  if (ReportFuzzyFallbackOfMatchers(0, {matcher.get()})) diagnostics = diagnostics.WithFuzzyFallbackBook(slot.Label);
  const bool shifted =
      readO.Uses1904 != readKept.Uses1904 && pair && Core::Comparison::DateSystemShift::HasShiftedDiff(*pair);
  diagnostics = diagnostics.WithDateSystemMismatch(
      DateSides({{"O", *slot.O, readO.Uses1904}, {keptLabel, keptPath, readKept.Uses1904}}, shifted));
  if (pair)
    diagnostics =
        diagnostics.WithUncomparedCharts(ReadFacts::UncomparedChartPairs(*pair, "O", *slot.O, keptLabel, keptPath));
  // The pair is no longer needed for notices after this, and painting adds its own diagnostics
  // separately.
  env.AddDiagnostics(std::move(diagnostics));

  // The missing side has no comparison to paint from, so it is left out here.
  Paint(env, slot, comparison, keptIsA ? "OA" : "OB");
  // A side that is present but unknown still gets its plain copy. If it lies in an unreadable
  // folder it has no output path and Copy does nothing.
  if (missing.Unknown()) Copy(env, slot, keptIsA ? 'B' : 'A');
  // An unknown side is still a file of the slot and is counted, giving 3; a deleted one never was
  // in it, giving 2.
  env.Advance(missing.Unknown() ? 3 : 2);
  return Kept(*comparison);
}

// Handles a triple with all three files. O is read first because, without it, neither side can be
// compared; with O, one readable side is enough for a partial result.
Runner::FileComparison Full(Runner::Env& env, const Runner::FileSlot& slot) {
  Failures failures;
  const auto readO = TryRead(env, slot.O, 'O', failures);
  if (!readO) {
    // The results are not used. The reads are made so that the failures name every side that
    // cannot be opened, not just O.
    TryRead(env, slot.A, 'A', failures);
    TryRead(env, slot.B, 'B', failures);
    // Without O the bytes of A and B can still show that both sides agree. Virtual files are ruled
    // out first, as their contents cannot be opened.
    const bool same = !env.IsVirtual(slot.A) && !env.IsVirtual(slot.B) && Runner::SameFile(*slot.A, *slot.B);
    return Unread(env, slot, failures, same ? ThreeWayClass::Same : ThreeWayClass::ConflictUnverified);
  }
  const auto readA = TryRead(env, slot.A, 'A', failures);
  const auto readB = TryRead(env, slot.B, 'B', failures);
  if (!readA && !readB) return Unread(env, slot, failures, ThreeWayClass::ConflictUnverified);
  if (!readA || !readB) {
    // CompareMissing knows nothing of the failures, so they are reported here; copying and
    // advancing are left to it.
    ReportFailures(env, failures);
    const Side side = readA ? Side::B : Side::A;
    const bool virtualSide = env.IsVirtual(side == Side::A ? slot.A : slot.B);
    const Runner::Missing missing{
        side, virtualSide ? ThreeWayMissingReason::FolderUnreadable : ThreeWayMissingReason::BookUnreadable};
    // This result carries contents and an error together: the readable side was compared, and the
    // text tells why the other was not.
    auto file = Bare(slot);
    file.Contents = CompareMissing(env, slot, missing, *readO, readA ? *readA : *readB);
    file.Missing = missing;
    file.Error = FolderPairReader::UnreadText(failures);
    file.UnreadSides = SideLettersOf(SidesOf(failures));
    file.Unreadable = readA ? ThreeWayClass::BUnknown : ThreeWayClass::AUnknown;
    return file;
  }
  const auto styles = ReadFacts::WithStrikesOf(
      ReadFacts::UnreadStylesOf(readO->Diagnostics.HasUnreadableStyles(), readA->Diagnostics.HasUnreadableStyles(),
                                readB->Diagnostics.HasUnreadableStyles(), slot.O, slot.A, slot.B),
      readA->Sheets, readB->Sheets);
  // Declared outside the block below because it is asked about fuzzy fallbacks after the
  // comparison.
  const auto matcher = BookComparisonRunner::SheetNameMatcher(env.Options);
  ThreeWayBookComparison::Ptr comparison;
  {
    // Names the three books for low-memory fallbacks during the comparison; the block ends this
    // before the diagnostics are put together.
    const auto books = Core::Comparison::LowMemoryFallback::WithBooks({{"O", *slot.O}, {"A", *slot.A}, {"B", *slot.B}});
    const bool extras = env.Options.CompareExtras;
    ThreeWayBookComparator::Books three{readO->Sheets,
                                        readA->Sheets,
                                        readB->Sheets,
                                        extras ? &readO->Extras : nullptr,
                                        extras ? &readA->Extras : nullptr,
                                        extras ? &readB->Extras : nullptr,
                                        styles ? styles->Strikes() : Core::Comparison::UnknownStrikes{}};
    // No progress and no callbacks are passed: a folder run counts whole files through Advance.
    auto result = std::make_shared<ThreeWayBookComparison>(
        *ThreeWayBookComparator::Compare(three, env.Options, nullptr, {}, matcher.get()));
    result->UnreadStyles = styles;
    comparison = std::move(result);
  }
  auto diagnostics = readO->Diagnostics.Labeled("O", *slot.O)
                         .Merge(readA->Diagnostics.Labeled("A", *slot.A))
                         .Merge(readB->Diagnostics.Labeled("B", *slot.B));
  if (ReportFuzzyFallbackOfMatchers(0, {matcher.get()})) diagnostics = diagnostics.WithFuzzyFallbackBook(slot.Label);
  // The shift is looked for in each half on its own, but a hit in either one lists all three
  // books.
  const bool shiftedA = readO->Uses1904 != readA->Uses1904 && comparison->OA &&
                        Core::Comparison::DateSystemShift::HasShiftedDiff(*comparison->OA);
  const bool shiftedB = readO->Uses1904 != readB->Uses1904 && comparison->OB &&
                        Core::Comparison::DateSystemShift::HasShiftedDiff(*comparison->OB);
  diagnostics = diagnostics.WithDateSystemMismatch(
      DateSides({{"O", *slot.O, readO->Uses1904}, {"A", *slot.A, readA->Uses1904}, {"B", *slot.B, readB->Uses1904}},
                shiftedA || shiftedB));
  auto charts = ReadFacts::UncomparedChartPairs(*comparison->OA, "O", *slot.O, "A", *slot.A);
  for (auto& group : ReadFacts::UncomparedChartPairs(*comparison->OB, "O", *slot.O, "B", *slot.B))
    charts.push_back(std::move(group));
  env.AddDiagnostics(diagnostics.WithUncomparedCharts(std::move(charts)));
  // Painting comes before Kept below, which drops the halves and the cells. The three files are
  // counted once their copies are done.
  Paint(env, slot, comparison, "OAB");
  env.Advance(3);
  auto file = Bare(slot);
  file.Contents = Kept(*comparison);
  return file;
}

// The names are compared exactly, so Plan.xlsx against plan.xlsx counts as renamed.
bool KeptHasOsName(const Runner::FileSlot& slot, Side deleted) {
  return FileNameOf(deleted == Side::B ? slot.A : slot.B) == FileNameOf(slot.O);
}

// The presence class of a file kept on one side and deleted on the other.
std::optional<ThreeWayClass> DeletedPresence(const Runner::FileSlot& slot, Side deleted,
                                             std::optional<Side> enclosing) {
  const bool sameName = KeptHasOsName(slot, deleted);
  // Under a deleted folder the deletion belongs to the folder, so an unrenamed file gets no class
  // of its own. A renamed one means both sides acted: Conflict.
  if (enclosing) return sameName ? std::nullopt : std::optional(ThreeWayClass::Conflict);
  // With no deleted folder around it, deleting on one side and renaming on the other is also a
  // conflict. Otherwise the side that deleted the file gives the class: deleted in B gives B.
  if (!sameName) return ThreeWayClass::Conflict;
  return deleted == Side::B ? ThreeWayClass::B : ThreeWayClass::A;
}

// Handles a file that O and one side hold. Both are read even if the first fails, so that the
// failures are complete.
Runner::FileComparison Deleted(Runner::Env& env, const Runner::FileSlot& slot, Side deleted,
                               std::optional<Side> enclosing) {
  const bool keptA = deleted == Side::B;
  Failures failures;
  const auto readO = TryRead(env, slot.O, 'O', failures);
  const auto readKept = TryRead(env, keptA ? slot.A : slot.B, keptA ? 'A' : 'B', failures);
  // Without contents it stays open whether the kept side was edited, hence unverified. A changed
  // name already proves the conflict.
  if (!readO || !readKept)
    return Unread(env, slot, failures,
                  KeptHasOsName(slot, deleted) ? ThreeWayClass::ConflictUnverified : ThreeWayClass::Conflict);
  const Runner::Missing missing{deleted,
                                enclosing ? ThreeWayMissingReason::FolderDeleted : ThreeWayMissingReason::BookDeleted};
  auto file = Bare(slot);
  file.Contents = CompareMissing(env, slot, missing, *readO, *readKept);
  file.Presence = DeletedPresence(slot, deleted, enclosing);
  file.Missing = missing;
  return file;
}

// The presence class of a file that O does not hold, or that only O holds.
std::optional<ThreeWayClass> OtherPresence(const Runner::FileSlot& slot, std::optional<Side> enclosing) {
  // Only O holds the file, so A and B both deleted it and agree. Inside a deleted folder it gets
  // no class here.
  if (slot.O) return enclosing ? std::nullopt : std::optional(ThreeWayClass::Same);
  if (slot.A && slot.B) return ThreeWayClass::Same;  // byte-identical additions
  // A file added by A counts as A's change, unless B deleted the folder around it: then the two
  // sides contradict each other. The next line mirrors this for B.
  if (slot.A) return enclosing == Side::B ? ThreeWayClass::Conflict : ThreeWayClass::A;
  return enclosing == Side::A ? ThreeWayClass::Conflict : ThreeWayClass::B;
}

Core::Comparison::SharedList<Core::Comparison::UnreadNote> AddedUnreadNotes(const BookRead& a, const BookRead& b,
                                                                            bool extras) {
  using Core::Comparison::UnreadNote;
  using Core::Comparison::UnreadPart;
  std::vector<UnreadNote> notes;
  // Adds a note only if at least one side has the part unread. The letters are joined, so a part
  // unread on both sides gives "AB".
  const auto add = [&](UnreadPart part, bool unreadA, bool unreadB) {
    if (!unreadA && !unreadB) return;
    notes.push_back(UnreadNote::Of(part, std::string(unreadA ? "A" : "") + (unreadB ? "B" : "")));
  };
  const auto& da = a.Diagnostics;
  const auto& db = b.Diagnostics;
  add(UnreadPart::Objects, !da.UnreadableObjectSheetItems()->empty(), !db.UnreadableObjectSheetItems()->empty());
  add(UnreadPart::Charts, !da.UnreadableChartSheetItems()->empty(), !db.UnreadableChartSheetItems()->empty());
  // Names, macros and queries count only when extras are compared; otherwise their being unread
  // does not affect the result.
  if (extras) {
    add(UnreadPart::Names, !da.UnreadableNameBookItems()->empty(), !db.UnreadableNameBookItems()->empty());
    add(UnreadPart::Macros, !da.UnreadableMacroBookItems()->empty(), !db.UnreadableMacroBookItems()->empty());
    add(UnreadPart::Queries, !da.UnreadableQueryBookItems()->empty(), !db.UnreadableQueryBookItems()->empty());
  }
  add(UnreadPart::Styles, da.HasUnreadableStyles(), db.HasUnreadableStyles());
  return Core::Comparison::SharedList<UnreadNote>(std::move(notes));
}

// Handles a file that A and B added with differing bytes, or where one of them lies in an
// unreadable folder. There is no base, so the books are compared with each other and copied
// instead of painted.
Runner::FileComparison AddedOnBoth(Runner::Env& env, const Runner::FileSlot& slot) {
  Failures failures;
  const auto readA = TryRead(env, slot.A, 'A', failures);
  const auto readB = TryRead(env, slot.B, 'B', failures);
  // Copied and counted before the outcome is known, so the branch for failed reads must not go
  // through Unread, which would do both again.
  Copy(env, slot, 'A');
  Copy(env, slot, 'B');
  env.Advance(2);
  auto file = Bare(slot);
  if (!readA || !readB) {
    ReportFailures(env, failures);
    file.Presence = ThreeWayClass::ConflictUnverified;
    file.Error = FolderPairReader::UnreadText(failures);
    file.UnreadSides = SideLettersOf(SidesOf(failures));
    return file;
  }
  // Strikes are taken out of both books when styles are unknown, so that one side's unread styles
  // do not look like a difference.
  const auto [a, b] = BookComparisonRunner::WithoutStrikesIfStylesUnknown(*readA, *readB);
  const bool extras = env.Options.CompareExtras;
  auto cls = ThreeWayBookComparator::SameAdded(a.Sheets, b.Sheets, env.Options, extras ? &a.Extras : nullptr,
                                               extras ? &b.Extras : nullptr);
  // Same means equal in everything that was read. With unread styles on either side that is not
  // proven, so the class is lowered to unverified.
  if (cls == ThreeWayClass::Same &&
      (readA->Diagnostics.HasUnreadableStyles() || readB->Diagnostics.HasUnreadableStyles()))
    cls = ThreeWayClass::ConflictUnverified;
  env.AddDiagnostics(readA->Diagnostics.Labeled("A", *slot.A).Merge(readB->Diagnostics.Labeled("B", *slot.B)));
  file.Presence = cls;
  file.UnreadNotes = AddedUnreadNotes(*readA, *readB, extras);
  return file;
}

}  // namespace

void ThreeWayFolderComparisonRunner::Env::AddDiagnostics(const Excel::BookReadDiagnostics& more) {
  // Merge returns a new value, so the result has to be assigned back.
  Diagnostics = Diagnostics.Merge(more);
}

// Creates the report stream on first use, after its work folder. Gives null when no report is
// wanted; the returned pointer stays owned by the Env.
Excel::Report::ThreeWayTreeReportStream* ThreeWayFolderComparisonRunner::Env::Index() {
  if (!ReportSpec) return nullptr;
  if (!Report) {
    Platform::CreatePrivateFolders(ReportSpec->WorkDir);
    Report = std::make_unique<Excel::Report::ThreeWayTreeReportStream>(*ReportSpec);
  }
  return Report.get();
}

// Without a stream the outputs keep piling up for the final result. With one they are passed on
// and cleared, so the list does not grow with the tree and no path is handed on twice.
void ThreeWayFolderComparisonRunner::Env::HandOnOutputs() {
  if (!Stream) return;
  if (Stream.OutputWritten)
    for (const auto& path : Outputs) Stream.OutputWritten(path);
  Outputs.clear();
}

void ThreeWayFolderComparisonRunner::Env::Advance(int n) {
  // Counted even when nobody listens.
  DoneFiles += n;
  if (!Progress) return;
  // With 3 of 12 files done this reports 0.25. The cap leaves the rest of the scale to later
  // steps, and a run with no files reports 1.0 instead of dividing by zero.
  Progress->Report(TotalFiles == 0 ? 1.0
                                   : std::min(RunProgress::FilesCompared, static_cast<double>(DoneFiles) / TotalFiles));
}

// The one rule for output paths: Copy, Paint and FileEntry all ask here, so their paths agree. It
// returns none without an id, a source path or an output folder, and for virtual files.
OptText ThreeWayFolderComparisonRunner::FileSlot::Output(const Env& env, char side) const {
  const OptText& path = Path(side);
  const OptText& out = Out(side);
  if (!env.ComparisonId || !path || !out || env.IsVirtual(path)) return std::nullopt;
  // Side A with Id "7" and plan.xlsx gives 【A7】plan.xlsx, to which WithId then adds the
  // comparison's id.
  const std::string name = "【" + std::string(1, side) + Id + "】" + FileNameOf(path);
  return (fs::path(*out) / Excel::OutputNaming::WithId(name, *env.ComparisonId)).string();
}

// Picks the step by which sides hold the file. A failure inside a step becomes an unreadable
// entry, so one bad triple does not end the folder run; lack of memory and cancellation still do.
Runner::FileComparison ThreeWayFolderComparisonRunner::File(Env& env, const FileSlot& slot,
                                                            std::optional<Side> enclosingDeletion) {
  // A cancelled run stops between file triples.
  Core::Common::RunCancellation::ThrowIfRequested();
  // The class that presence and names settle before any step can fail. The handler below falls
  // back on it.
  std::optional<ThreeWayClass> known;
  // The books of one file triple share one reading budget.
  const Excel::Formats::ReadBudget::Scope budget;
  // A small triple gets as many threads as its size can use: waking all of
  // them for each of its steps would cost more than the triple itself.
  auto sized = [&](auto step) {
    double bytes = 0;
    // Virtual files add nothing, as they are not opened.
    for (const Runner::OptText* path : {&slot.O, &slot.A, &slot.B})
      if (*path && !env.IsVirtual(*path)) bytes += FolderComparisonRunner::FileBytes(**path);
    return Core::Common::SizedParallelism::Run(
        Core::Common::SizedParallelism::ThreadsFor(static_cast<std::uint64_t>(bytes)), [&] { return step(env, slot); });
  };
  try {
    if (slot.O && slot.A && slot.B) return sized(Full);
    // Both sides deleted the file, so there is nothing to compare. O is copied without being read
    // as a workbook.
    if (slot.O && !slot.A && !slot.B) {
      Copy(env, slot, 'O');
      env.Advance(1);
      auto file = Bare(slot);
      file.Presence = OtherPresence(slot, enclosingDeletion);
      return file;
    }
    if (slot.O) {
      const Side deleted = slot.A ? Side::B : Side::A;
      // Set before reading, so that a rename stays a conflict even if the step throws.
      if (!KeptHasOsName(slot, deleted)) known = ThreeWayClass::Conflict;
      return Deleted(env, slot, deleted, enclosingDeletion);
    }
    // Byte-identical additions need no reading and fall through to the code below. Virtual files
    // go to AddedOnBoth, which records them as unreadable.
    if (slot.A && slot.B && (env.IsVirtual(slot.A) || env.IsVirtual(slot.B) || !SameFile(*slot.A, *slot.B)))
      return sized(AddedOnBoth);
    // Reached by a file added on one side, or on both with equal bytes. Copy skips the side that
    // is absent.
    known = OtherPresence(slot, enclosingDeletion);
    Copy(env, slot, 'A');
    Copy(env, slot, 'B');
    env.Advance(PresentCount(slot));
    auto file = Bare(slot);
    file.Presence = known;
    return file;
  } catch (const std::bad_alloc&) {
    // Lack of memory concerns the whole run, so it is passed up instead of being noted against
    // this triple.
    throw;
  } catch (...) {
    // Once cancellation is requested, an exception is taken as part of stopping and is not
    // recorded as a fault of the file.
    if (Core::Common::RunCancellation::IsRequested()) throw;
    Telemetry::ErrorReporting::ReportCaught(std::current_exception(), "Folder3.Book");
    // The triple gets unpainted copies in place of a result.
    CopyAll(env, slot);
    std::string message = "unknown failure";
    try {
      // Throws the current exception again just to read its message. Anything not derived from
      // std::exception keeps the default text.
      throw;
    } catch (const std::exception& e) {
      message = e.what();
    } catch (...) {
    }
    auto file = Bare(slot);
    file.Error = FolderPairReader::WithoutPaths(message, {slot.O, slot.A, slot.B});
    // A class already settled by names or presence survives the failure; otherwise the triple
    // counts as an unverified conflict.
    file.Unreadable = known ? known : std::optional(ThreeWayClass::ConflictUnverified);
    return file;
  }
}

// Compares byte by byte, without reading either file as a workbook. Any error gives false, so
// files that cannot be checked are never taken as equal.
bool ThreeWayFolderComparisonRunner::SameFile(const std::string& x, const std::string& y) {
  std::error_code error;
  // Comparing the sizes first settles most differing files without opening them.
  const auto sizeX = fs::file_size(x, error);
  if (error) return false;
  const auto sizeY = fs::file_size(y, error);
  if (error || sizeX != sizeY) return false;
  std::ifstream fx(x, std::ios::binary), fy(y, std::ios::binary);
  if (!fx || !fy) return false;
  constexpr std::size_t kBlock = 81920;
  std::vector<char> bx(kBlock), by(kBlock);
  while (true) {
    fx.read(bx.data(), kBlock);
    fy.read(by.data(), kBlock);
    // The last block may be short: 100000 bytes arrive as 81920, then 18080, then 0. The counts
    // must be used, since the buffer still holds older bytes behind the last block.
    const auto nx = fx.gcount(), ny = fy.gcount();
    if (nx != ny) return false;
    // No more bytes means equality only if both streams reached their end; a failed read also
    // gives a count of 0. Two empty files are equal on the first pass.
    if (nx == 0) return fx.eof() && fy.eof();
    if (!std::equal(bx.begin(), bx.begin() + nx, by.begin())) return false;
    if (fx.bad() || fy.bad()) return false;
  }
}

Excel::Report::ThreeWayTreeReportEntry ThreeWayFolderComparisonRunner::FileEntry(const Env& env, const FileSlot& slot,
                                                                                 const FileComparison& file, int depth,
                                                                                 const std::string& folderId,
                                                                                 int fileNo) {
  Excel::Report::ThreeWayTreeReportEntry entry;
  entry.Depth = depth;
  entry.Kind = Excel::Report::TreeReportEntryKind::File;
  entry.DirId = folderId;
  entry.FileNo = fileNo;
  entry.NameO = file.NameO;
  entry.NameA = file.NameA;
  entry.NameB = file.NameB;
  // The mark is worked out from the whole file result, so the file must be complete before its
  // entry is built.
  entry.Mark = Core::Comparison::ThreeWay::ThreeWayMarks::Of(file);
  if (file.UnreadSides) entry.UnreadSides = *file.UnreadSides;
  if (file.VirtualSides) entry.VirtualSides = *file.VirtualSides;
  entry.Missing = file.Missing;
  // Recomputed instead of looked up in the outputs, which may already have been handed on and
  // cleared.
  entry.OutputO = slot.Output(env, 'O');
  entry.OutputA = slot.Output(env, 'A');
  entry.OutputB = slot.Output(env, 'B');
  // An error takes the place of the notes about unread parts; the two are not combined.
  entry.Note = file.Error ? file.Error : Core::Comparison::UnreadNote::Join(*file.UnreadNotes);
  // Detail is attached only if the comparison has at least one class to show.
  if (file.Contents && !file.Contents->Classes().empty()) entry.Detail = file.Contents;
  // Source paths are made full, so the entry does not depend on the current folder. An absent side
  // stays absent.
  const auto full = [](const OptText& path) { return path ? OptText(Core::Common::FullPath(*path)) : std::nullopt; };
  entry.SrcO = full(slot.O);
  entry.SrcA = full(slot.A);
  entry.SrcB = full(slot.B);
  return entry;
}

}  // namespace Ruvex::UseCase
