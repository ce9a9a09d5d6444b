/*
 * Compares an origin book with two books derived from it by running two two-way comparisons and
 * composing their results sheet by sheet. BookRun holds the state of one run: the O-A half only
 * stores its pairs, and the hooks of the O-B half drive the reporting of units, added sheets and
 * stages. Assemble joins both halves up to a given stage, for the snapshots as well as the final
 * result. CompareWithMissing runs a single half when one derived book is absent, and SameAdded
 * classifies two books without an origin.
 */
#include "Ruvex.Core/Comparison/ThreeWay/ThreeWayBookComparator.h"

#include <algorithm>
#include <optional>
#include <unordered_map>

#include "Ruvex.Core/Common/ArgumentErrors.h"
#include "Ruvex.Core/Comparison/Alignment/LowMemoryFallback.h"
#include "Ruvex.Core/Comparison/Alignment/ScaledProgress.h"
#include "Ruvex.Core/Comparison/Books/BookComparator.h"
#include "Ruvex.Core/Comparison/Books/NameComparator.h"
#include "Ruvex.Core/Comparison/ThreeWay/AddedPairing.h"
#include "Ruvex.Core/Comparison/ThreeWay/ThreeWayCodeUnits.h"
#include "Ruvex.Core/Comparison/ThreeWay/ThreeWayItems.h"
#include "Ruvex.Core/Comparison/ThreeWay/ThreeWayNames.h"
#include "Ruvex.Core/Comparison/ThreeWay/ThreeWayUnits.h"
#include "Ruvex.Core/Matching/SameNamePairs.h"

namespace Ruvex::Core::Comparison::ThreeWay {

using Common::Side;
using Model::BookExtras;

namespace {

// Must run before the sheets are used, since the code after it dereferences them unchecked. The
// name ends up in the exception as the argument at fault.
void CheckBook(std::span<const SheetPtr> sheets, const char* name) {
  for (const auto& s : sheets)
    if (!s) throw Common::ArgumentNullException(name);
}

std::vector<SheetPtr> WithoutStrikes(std::span<const SheetPtr> sheets) {
  std::vector<SheetPtr> out;
  out.reserve(sheets.size());
  for (const auto& s : sheets) out.push_back(s->WithoutCellStrikes());
  return out;
}

// NameA is empty for a sheet that exists only in the derived book; an empty optional never equals
// a string, so such pairs are skipped. The pointer refers into the half's own list and must not
// outlive it.
const SheetPairComparison* PairOfOrigin(const BookComparison& half, const std::string& nameO) {
  for (const auto& p : half.SheetPairs)
    if (p.NameA == nameO) return &p;
  return nullptr;
}

// Null means that there is no list at all, which callers keep apart from a list with no entries.
// The two dereferences go through the optional and then the shared list.
template <class T>
const std::vector<T>* ListOf(const std::optional<SharedList<T>>& list) {
  return list ? &**list : nullptr;
}

// Modules or queries of the assembled result.
template <class Unit>
std::optional<SharedList<ThreeWayUnitComparison>> CodeUnitsOf(
    const std::optional<SharedList<CodeUnitComparison<Unit>>>& x, const std::optional<UnreadItems<Unit>>& unreadX,
    const std::optional<SharedList<CodeUnitComparison<Unit>>>& y, const std::optional<UnreadItems<Unit>>& unreadY) {
  // Unread items on either side take precedence, even when the other side has a full list.
  // Otherwise both lists are needed, and nullopt says that nothing can be stated, unlike an empty
  // list.
  if (unreadX || unreadY)
    return SharedList<ThreeWayUnitComparison>(ThreeWayCodeUnits::UnreadUnits(ListOf(x), ListOf(y), unreadX, unreadY));
  if (x && y) return SharedList<ThreeWayUnitComparison>(ThreeWayCodeUnits::Units(**x, **y));
  return std::nullopt;
}

// Modules or queries of a triple whose derived book on `missing` is absent.
template <class Unit>
std::optional<SharedList<ThreeWayUnitComparison>> MissingCodeUnitsOf(
    Side missing, bool unknown, const std::optional<SharedList<CodeUnitComparison<Unit>>>& kept,
    const std::optional<UnreadItems<Unit>>& unread) {
  // A list from the kept half wins over unread items. A null unit on one side of a comparison
  // becomes an absent name, so additions and deletions pass through the same call as matched
  // units.
  if (kept) {
    std::vector<ThreeWayUnitComparison> units;
    for (const auto& m : **kept) {
      const auto name = [](const Model::ICodeUnit* u) {
        return u ? std::optional<std::string>(u->Name()) : std::nullopt;
      };
      units.push_back(
          ThreeWayUnits::InMissingBook(missing, unknown, name(m.UnitA()), name(m.UnitB()), m.LineComparison, false));
    }
    return SharedList<ThreeWayUnitComparison>(std::move(units));
  }
  if (auto units = ThreeWayCodeUnits::MissingUnreadUnits(missing, unread))
    return SharedList<ThreeWayUnitComparison>(std::move(*units));
  return std::nullopt;
}

// The working state of one Compare call.
class BookRun {
 public:
  BookRun(const ThreeWayBookComparator::Books& books, const ComparisonOptions& options, Common::IProgress* progress,
          const ThreeWayBookComparator::Callbacks& callbacks, Matching::IMatcher<std::string>* matcher)
      : books_(books), options_(options), progress_(progress), callbacks_(callbacks), matcher_(matcher) {
    // If two origin sheets share a name, the first one stays in the map.
    for (const auto& s : books.O) originByName_.try_emplace(s->Name(), s);
    // Extras are used for all three books or for none, so both halves always cover the same kinds
    // of items. books_ is a copy, so clearing the pointers leaves the caller's struct unchanged.
    if (!books.ExtrasO || !books.ExtrasA || !books.ExtrasB) books_.ExtrasO = books_.ExtrasA = books_.ExtrasB = nullptr;
  }

  ThreeWayBookComparison::Ptr Run() {
    RunHalf(Side::A);
    RunHalf(Side::B);
    // Queries is the stage that passes every stage test in Assemble, so names, modules and queries
    // are all filled in where the halves have them.
    return ThreeWayBookComparator::Assemble(oa_, ob_, units_, BookComparisonStage::Queries);
  }

 private:
  // The stripped origin is built on first need and then shared by both halves. The span views
  // either the caller's sheets or the cached vector, so it stays usable for the whole run.
  std::span<const SheetPtr> Origin(bool strip) {
    if (!strip) return books_.O;
    if (!originWithoutStrikes_) originWithoutStrikes_ = WithoutStrikes(books_.O);
    return *originWithoutStrikes_;
  }

  // One half: the origin against the derived book on `side`. O-A runs first:
  // O-B reports each origin sheet's unit as its pair finishes, which needs the
  // O-A pair of that sheet.
  void RunHalf(Side side) {
    const bool toA = side == Side::A;
    const Common::RunBinding labels = LowMemoryFallback::WithPair("O", Common::ToString(side));
    const std::span<const SheetPtr> book = toA ? books_.A : books_.B;
    // A flag on either book of this half strips both of its sides, so that strikes are not
    // compared against a book that lacks them. With only Strikes.A set, O-A runs on stripped
    // sheets while O-B uses the sheets as given.
    const bool strip = books_.Strikes.O || (toA ? books_.Strikes.A : books_.Strikes.B);
    const std::span<const SheetPtr> o = Origin(strip);
    // Declared outside the condition because derived is only a view of it and is read until
    // Compare returns.
    std::vector<SheetPtr> stripped;
    if (strip) stripped = WithoutStrikes(book);
    const std::span<const SheetPtr> derived = strip ? std::span<const SheetPtr>(stripped) : book;
    const auto pairs = BookComparator::AutoPairSheets(o, derived, options_, matcher_);
    std::optional<ScaledProgress> slice;
    // The first half covers 0 to 0.5 of the progress range and the second 0.5 to 1. The slice
    // lives in this scope because Compare gets a bare pointer to it.
    if (progress_) slice.emplace(progress_, toA ? 0.0 : 0.5, toA ? 0.5 : 1.0);
    const BookComparator::Callbacks hooks = toA ? OriginToAHooks() : OriginToBHooks();
    BookComparison::Ptr half = BookComparator::Compare({.A = o,
                                                        .B = derived,
                                                        .Pairing = pairs,
                                                        .Options = options_,
                                                        .Progress = slice ? &*slice : nullptr,
                                                        .Callbacks = hooks,
                                                        .ExtrasA = books_.ExtrasO,
                                                        .ExtrasB = toA ? books_.ExtrasA : books_.ExtrasB});
    if (toA) {
      oa_ = std::move(half);
      // Remembered for the second half, which may have no chart of its own and would then open no
      // Charts stage for those found here.
      originToAHasCharts_ = std::any_of(oa_->SheetPairs.begin(), oa_->SheetPairs.end(),
                                        [](const auto& p) { return p.Comparison && p.Comparison->HasAnyChart(); });
      return;
    }
    ob_ = std::move(half);
    // Catches the case in which O-B started no stage and its hooks therefore flushed nothing.
    // Added sheets go first so that the charts snapshot contains them; both calls do nothing if
    // their work is already done.
    FlushAddedSheets();
    EnsureChartsStage(ob_);
    if (progress_) progress_->Report(1.0);
  }

  // O-A keeps its pairs for O-B.
  BookComparator::Callbacks OriginToAHooks() {
    BookComparator::Callbacks hooks;
    hooks.OnPairDone = [this](const SheetPairComparison& p) {
      // Pairs without an origin name are sheets added in A. They are left out here, and
      // FlushAddedSheets reads them from oa_ instead.
      if (p.NameA) originToA_.try_emplace(*p.NameA, p);
    };
    return hooks;
  }

  // O-B reports the units and the stages of the whole comparison.
  BookComparator::Callbacks OriginToBHooks() {
    BookComparator::Callbacks hooks;
    hooks.OnPairDone = [this](const SheetPairComparison& p) { OriginToBPairDone(p); };
    hooks.OnStageStart = [this](BookComparisonStage stage) {
      // Stage snapshots are built from units_, so the added sheets must be in it before the first
      // stage is announced.
      FlushAddedSheets();
      // When O-B opens another stage without having opened Charts, the charts of O-A are reported
      // first. For example, if only A has a chart and Names starts, listeners get Charts start,
      // Charts done, then Names start. The temporary comparison carries just the O-B sheet pairs,
      // which is all the charts stage needs.
      if (stage != BookComparisonStage::Charts) {
        auto soFar = std::make_shared<BookComparison>();
        soFar->SheetPairs = SharedList<SheetPairComparison>(originToB_);
        EnsureChartsStage(soFar);
      } else {
        chartsReported_ = true;
      }
      if (callbacks_.OnStageStart) callbacks_.OnStageStart(stage);
    };
    // oa_ is already complete here while soFar is still growing. Passing the stage to Assemble
    // keeps later items of O-A out of an earlier snapshot.
    hooks.OnStageDone = [this](BookComparisonStage stage, const BookComparison::Ptr& soFar) {
      if (callbacks_.OnStageDone)
        callbacks_.OnStageDone(stage, ThreeWayBookComparator::Assemble(oa_, soFar, units_, stage));
    };
    return hooks;
  }

  void OriginToBPairDone(const SheetPairComparison& p) {
    // Stored before the early return, because FlushAddedSheets later collects the sheets found
    // only in B from this list.
    originToB_.push_back(p);
    if (!p.NameA) return;
    const auto q = originToA_.find(*p.NameA);
    const auto origin = originByName_.find(*p.NameA);
    ThreeWayUnits::UnitParts parts{.NameO = p.NameA,
                                   .NameB = p.NameB,
                                   .OB = p.Comparison,
                                   .ByFormula = options_.CompareByFormula,
                                   .Strikes = books_.Strikes,
                                   .O = origin == originByName_.end() ? nullptr : origin->second};
    // Without an O-A pair for this sheet, NameA and OA keep their defaults, and the unit is
    // composed from the O-B side alone.
    if (q != originToA_.end()) {
      parts.NameA = q->second.NameB;
      parts.OA = q->second.Comparison;
    }
    Report(ThreeWayUnits::Compose(parts));
  }

  // The unit is stored first, so the callback sees the element that snapshots will use. The
  // reference holds only during the callback, since the next push_back may reallocate units_.
  void Report(ThreeWayUnitComparison unit) {
    units_.push_back(std::move(unit));
    if (callbacks_.OnSheet) callbacks_.OnSheet(units_.back());
  }

  // The sheets added in A and/or B, at most once, before any stage event.
  void FlushAddedSheets() {
    // Units come out in A order, followed by the sheets only B added. With X, Y added in A and Y,
    // Z in B, the order is X (A only), Y (both), Z (B only).
    if (addedFlushed_) return;
    addedFlushed_ = true;
    std::vector<std::string> addedA, addedB;
    for (const auto& p : oa_->SheetPairs)
      if (p.IsOnlyB()) addedA.push_back(*p.NameB);
    for (const auto& p : originToB_)
      if (p.IsOnlyB()) addedB.push_back(*p.NameB);
    const auto self = [](const std::string& name) { return name; };
    const auto pairs = AddedPairing::Pair(addedA, addedB, self, self);
    // If either derived book is flagged, the sheets of both are stripped before they are compared,
    // as RunHalf does for its two sides.
    const bool strikesKnown = !books_.Strikes.A && !books_.Strikes.B;
    const auto find = [&](std::span<const SheetPtr> book, const std::string& name) -> SheetPtr {
      for (const auto& s : book)
        if (s->Name() == name) return strikesKnown ? s : s->WithoutCellStrikes();
      return nullptr;
    };
    const bool byFormula = options_.CompareByFormula;
    for (const auto& m : pairs.Matches) {
      if (!m.HasB) {
        Report(ThreeWayUnits::Compose({.NameA = m.A}));
        continue;
      }
      const SheetPtr a = find(books_.A, m.A), b = find(books_.B, m.B);
      // The lambda refers to a and b by reference, so it may run only within this iteration. A
      // sheet that cannot be found again by name gives ConflictUnverified, as equality cannot be
      // shown.
      Report(ThreeWayUnits::Compose({.NameA = m.A, .NameB = m.B, .Same = [&] {
                                       if (!a || !b) return ThreeWayClass::ConflictUnverified;
                                       return ThreeWayUnits::SameSheet(*a, *b, byFormula);
                                     }}));
    }
    for (const auto& name : pairs.OnlyB) Report(ThreeWayUnits::Compose({.NameB = name}));
  }

  // A charts stage is reported when either half has a chart, once.
  void EnsureChartsStage(const BookComparison::Ptr& soFar) {
    // The flag is also set when O-B opens its own Charts stage, so the stage is never announced
    // twice. It is set before the callbacks run.
    if (chartsReported_ || !originToAHasCharts_) return;
    chartsReported_ = true;
    if (callbacks_.OnStageStart) callbacks_.OnStageStart(BookComparisonStage::Charts);
    if (callbacks_.OnStageDone)
      callbacks_.OnStageDone(BookComparisonStage::Charts,
                             ThreeWayBookComparator::Assemble(oa_, soFar, units_, BookComparisonStage::Charts));
  }

  ThreeWayBookComparator::Books books_;
  // Options and callbacks are held by reference, so the caller's objects must outlive the run.
  const ComparisonOptions& options_;
  Common::IProgress* progress_;
  const ThreeWayBookComparator::Callbacks& callbacks_;
  Matching::IMatcher<std::string>* matcher_;

  std::unordered_map<std::string, SheetPtr> originByName_;
  std::unordered_map<std::string, SheetPairComparison> originToA_;
  // Every O-B pair finished so far, including those without a unit yet; it supplies the sheet
  // pairs of an early charts snapshot.
  std::vector<SheetPairComparison> originToB_;
  std::vector<ThreeWayUnitComparison> units_;
  std::optional<std::vector<SheetPtr>> originWithoutStrikes_;
  // oa_ must be set before the O-B half starts, because that half's hooks dereference it.
  BookComparison::Ptr oa_, ob_;
  bool addedFlushed_ = false;
  bool chartsReported_ = false;
  bool originToAHasCharts_ = false;
};

}  // namespace

ThreeWayBookComparison::Ptr ThreeWayBookComparator::Compare(const Books& books, const ComparisonOptions& options,
                                                            Common::IProgress* progress, const Callbacks& callbacks,
                                                            Matching::IMatcher<std::string>* matcher) {
  // All three books are checked up front, so a null sheet in B is reported before any comparison
  // runs or any callback fires.
  CheckBook(books.O, "o");
  CheckBook(books.A, "a");
  CheckBook(books.B, "b");
  return BookRun(books, options, progress, callbacks, matcher).Run();
}

ThreeWayBookComparison::Ptr ThreeWayBookComparator::Assemble(const BookComparison::Ptr& x, const BookComparison::Ptr& y,
                                                             const std::vector<ThreeWayUnitComparison>& units,
                                                             BookComparisonStage stage) {
  auto result = std::make_shared<ThreeWayBookComparison>();
  result->OA = x;
  result->OB = y;
  std::vector<ThreeWayUnitComparison> sheets;
  sheets.reserve(units.size());
  // Charts are merged into copies and the stored units stay as they were. Assemble can therefore
  // run again for each later stage, with a fuller y, from the same units.
  for (const auto& u : units) sheets.push_back(WithCharts(u, *x, *y));
  result->Sheets = SharedList<ThreeWayUnitComparison>(std::move(sheets));
  // Each kind of item appears only from its own stage onwards. Unread names in either half take
  // precedence over diffs; with neither unread names nor diffs from both halves, Names stays
  // unset.
  if (stage >= BookComparisonStage::Names) {
    if (x->UnreadNames || y->UnreadNames)
      result->Names = SharedList<ThreeWayNameChange>(ThreeWayNames::UnreadNames(*x, *y));
    else if (x->NameDiffs && y->NameDiffs)
      result->Names = SharedList<ThreeWayNameChange>(ThreeWayNames::Names(
          **x->NameDiffs, **y->NameDiffs, ThreeWayNames::ScopeMapOf(*x), ThreeWayNames::ScopeMapOf(*y)));
  }
  if (stage >= BookComparisonStage::Macros)
    result->Modules = CodeUnitsOf(x->Modules, x->UnreadModules, y->Modules, y->UnreadModules);
  if (stage >= BookComparisonStage::Queries)
    result->Queries = CodeUnitsOf(x->Queries, x->UnreadQueries, y->Queries, y->UnreadQueries);
  return result;
}

ThreeWayUnitComparison ThreeWayBookComparator::WithCharts(const ThreeWayUnitComparison& unit, const BookComparison& x,
                                                          const BookComparison& y) {
  // A unit without contents, or one for a sheet the origin lacks, has no pair of halves to take
  // charts from and is returned unchanged.
  if (!unit.Contents || !unit.NameO) return unit;
  const SheetPairComparison* pairA = PairOfOrigin(x, *unit.NameO);
  const SheetPairComparison* pairB = PairOfOrigin(y, *unit.NameO);
  const SheetComparison::Ptr cA = pairA ? pairA->Comparison : nullptr;
  const SheetComparison::Ptr cB = pairB ? pairB->Comparison : nullptr;
  const ThreeWaySheetComparison& c = *unit.Contents;
  // The charts are first classed as if both sides existed. Then the class is adjusted for the
  // deletion, and the deleted side's entry is replaced, since its chart went with the sheet and
  // was not removed by itself.
  const auto againstDeletion = [&](std::vector<ThreeWayChartChange> charts, Side deleted) {
    for (auto& change : charts) {
      change.Class = ThreeWayUnits::AgainstDeletion(change.Class, c.DeletedSideUnknown);
      (deleted == Side::B ? change.B : change.A) = ThreeWayUnits::ContainerDeletedChart();
    }
    return SharedList<ThreeWayChartChange>(std::move(charts));
  };
  SharedList<ThreeWayChartChange> charts = c.Charts;
  // The deleted side has no comparison in its half, so the one already held in the contents takes
  // its place. If the surviving side has none either, the existing charts are kept.
  if (c.DeletedIn == Side::B) {
    if (cA) charts = againstDeletion(ThreeWayItems::Charts(*cA, *c.OB), Side::B);
  } else if (c.DeletedIn == Side::A) {
    if (cB) charts = againstDeletion(ThreeWayItems::Charts(*c.OA, *cB), Side::A);
  } else if (cA && cB) {
    charts = SharedList<ThreeWayChartChange>(ThreeWayItems::Charts(*cA, *cB));
  }
  // The contents are shared with units already handed out, so a copy is changed instead. The
  // halves' current comparisons replace the older ones, except on a deleted side, which keeps what
  // it was composed with.
  auto contents = std::make_shared<ThreeWaySheetComparison>(c);
  if (cA && c.DeletedIn != Side::A) contents->OA = cA;
  if (cB && c.DeletedIn != Side::B) contents->OB = cB;
  contents->Charts = std::move(charts);
  ThreeWayUnitComparison out = unit;
  out.Contents = std::move(contents);
  return out;
}

ThreeWayBookComparison::Ptr ThreeWayBookComparator::CompareWithMissing(const MissingBook& books,
                                                                       const ComparisonOptions& options,
                                                                       Common::IProgress* progress,
                                                                       Matching::IMatcher<std::string>* matcher) {
  CheckBook(books.O, "o");
  CheckBook(books.Kept, "kept");
  // Extras are passed for both books or for neither, so that names and code are not compared
  // against a book whose extras are absent.
  const bool withExtras = books.ExtrasO && books.ExtrasKept;
  BookComparison::Ptr r;
  {
    // The label names the book that is present: with A missing, the pair is O and B. The block
    // limits the binding to this comparison.
    const Common::RunBinding labels = LowMemoryFallback::WithPair("O", books.Missing == Side::A ? "B" : "A");
    const auto pairs = BookComparator::AutoPairSheets(books.O, books.Kept, options, matcher);
    r = BookComparator::Compare({.A = books.O,
                                 .B = books.Kept,
                                 .Pairing = pairs,
                                 .Options = options,
                                 .Progress = progress,
                                 .Callbacks = {},
                                 .ExtrasA = withExtras ? books.ExtrasO : nullptr,
                                 .ExtrasB = withExtras ? books.ExtrasKept : nullptr});
  }
  std::vector<ThreeWayUnitComparison> units;
  for (const auto& p : r->SheetPairs)
    units.push_back(ThreeWayUnits::InMissingBook(books.Missing, books.Unknown, p.NameA, p.NameB, p.Comparison,
                                                 options.CompareByFormula));
  if (progress) progress->Report(1.0);

  // An empty comparison takes the place of the missing half, so Assemble can be reused for the
  // sheets. Its result is copied into a new object because names, modules and queries are replaced
  // below by versions that account for the missing book.
  const auto empty = std::make_shared<const BookComparison>();
  const bool missingA = books.Missing == Side::A;
  auto result = std::make_shared<ThreeWayBookComparison>(
      *Assemble(missingA ? empty : r, missingA ? r : empty, units, BookComparisonStage::Queries));
  if (r->NameDiffs) {
    result->Names =
        SharedList<ThreeWayNameChange>(ThreeWayNames::MissingNames(books.Missing, books.Unknown, **r->NameDiffs));
  } else if (auto names = ThreeWayNames::MissingUnreadNames(books.Missing, r->UnreadNames)) {
    result->Names = SharedList<ThreeWayNameChange>(std::move(*names));
  } else {
    // Clears whatever Assemble derived from unread names, so that no name changes are shown when
    // neither source yields any.
    result->Names.reset();
  }
  result->Modules = MissingCodeUnitsOf(books.Missing, books.Unknown, r->Modules, r->UnreadModules);
  result->Queries = MissingCodeUnitsOf(books.Missing, books.Unknown, r->Queries, r->UnreadQueries);
  return result;
}

template <class Unit>
bool ThreeWayBookComparator::SameCode(const std::vector<Unit>& a, const std::vector<Unit>& b) {
  // With equal counts, every unit of a must find a partner in b. Partners are sought by name and
  // not by position, and a pair also fails if its names are not exactly equal.
  if (a.size() != b.size()) return false;
  std::vector<std::string> namesA, namesB;
  for (const auto& u : a) namesA.push_back(u.Name());
  for (const auto& u : b) namesB.push_back(u.Name());
  const std::vector<int> partner = Matching::SameNamePairs::Match(namesA, namesB);
  for (std::size_t i = 0; i < a.size(); ++i) {
    const int j = partner[i];
    if (j < 0) return false;
    const Unit& y = b[static_cast<std::size_t>(j)];
    if (a[i].Name() != y.Name() || !ThreeWayUnits::Identical(a[i], y)) return false;
  }
  return true;
}

// The template body is visible only in this source file, so each unit type used elsewhere needs an
// explicit instantiation here.
template bool ThreeWayBookComparator::SameCode(const std::vector<Model::VbaModule>&,
                                               const std::vector<Model::VbaModule>&);
template bool ThreeWayBookComparator::SameCode(const std::vector<Model::PowerQuery>&,
                                               const std::vector<Model::PowerQuery>&);

// A proven difference returns Conflict at once, while an unverified one is only noted, because a
// later item may still prove a conflict. Same is returned only if nothing differed and nothing was
// left in doubt.
ThreeWayClass ThreeWayBookComparator::SameAdded(std::span<const SheetPtr> a, std::span<const SheetPtr> b,
                                                const ComparisonOptions& options, const BookExtras* extrasA,
                                                const BookExtras* extrasB) {
  CheckBook(a, "a");
  CheckBook(b, "b");
  if (a.size() != b.size()) return ThreeWayClass::Conflict;
  // Sheets are matched by position, so Sheet1, Sheet2 against Sheet2, Sheet1 is a conflict. All
  // names are checked before any contents, which avoids costly cell comparisons.
  for (std::size_t i = 0; i < a.size(); ++i)
    if (a[i]->Name() != b[i]->Name()) return ThreeWayClass::Conflict;
  bool unverified = false;
  for (std::size_t i = 0; i < a.size(); ++i) {
    const ThreeWayClass c = ThreeWayUnits::SameSheet(*a[i], *b[i], options.CompareByFormula);
    if (c == ThreeWayClass::Conflict) return c;
    unverified = unverified || c == ThreeWayClass::ConflictUnverified;
  }
  if (extrasA && extrasB && extrasA->Names && extrasB->Names) {
    // Scopes map to themselves, since the sheet names were found equal above.
    const auto diffs = NameComparator::Compare(*extrasA->Names, *extrasB->Names,
                                               [](const std::string& sheet) { return std::optional(sheet); });
    // After this loop the remaining diffs are all of kind Unknown with matching names, so any that
    // are left make the result unverified and not a conflict.
    for (const auto& d : diffs)
      if (d.Kind != NameDiffKind::Unknown || d.NameDiffers()) return ThreeWayClass::Conflict;
    unverified = unverified || !diffs.empty();
  }
  // A list that one book lacks is skipped here and does not count as a difference by itself.
  if (extrasA && extrasB && extrasA->Modules && extrasB->Modules && !SameCode(*extrasA->Modules, *extrasB->Modules))
    return ThreeWayClass::Conflict;
  if (extrasA && extrasB && extrasA->Queries && extrasB->Queries && !SameCode(*extrasA->Queries, *extrasB->Queries))
    return ThreeWayClass::Conflict;
  // Tested last so that unreadable parts cannot hide a conflict proven by the readable ones.
  const bool unreadable = (extrasA && extrasA->AnyUnreadable()) || (extrasB && extrasB->AnyUnreadable());
  return unreadable || unverified ? ThreeWayClass::ConflictUnverified : ThreeWayClass::Same;
}

}  // namespace Ruvex::Core::Comparison::ThreeWay
