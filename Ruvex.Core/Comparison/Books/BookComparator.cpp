/*
 * Compares two workbooks along a given pairing of their sheets. Every entry of the pairing yields
 * one or two sheet records, and only pairs of one kind are compared cell by cell. The sheet
 * records then form a first result, which the later stages for charts, names, macros and queries
 * replace with fuller ones. The sheets must come first, because the chart and name stages read
 * their records. Callbacks report the pairs and stages as they go, and progress is shared out
 * among the sheet pairs by estimated work.
 */
#include "Ruvex.Core/Comparison/Books/BookComparator.h"

#include <map>
#include <memory>
#include <unordered_set>

#include "Ruvex.Core/Common/ArgumentErrors.h"
#include "Ruvex.Core/Common/Platform/LargeBlockCache.h"
#include "Ruvex.Core/Common/RunCancellation.h"
#include "Ruvex.Core/Comparison/Alignment/ScaledProgress.h"
#include "Ruvex.Core/Comparison/Books/CodeComparator.h"
#include "Ruvex.Core/Comparison/Books/NameComparator.h"
#include "Ruvex.Core/Comparison/Objects/ChartComparator.h"
#include "Ruvex.Core/Comparison/Sheets/SheetComparator.h"
#include "Ruvex.Core/Matching/FuzzyNameMatcher.h"
#include "Ruvex.Core/Matching/NameEqualityMatcher.h"
#include "Ruvex.Core/Matching/Pairings.h"

namespace Ruvex::Core::Comparison {

using Model::BookExtras;

namespace {

// Runs before anything reads the sheets, since the code after it dereferences each pointer
// unchecked; `name` tells the caller which argument held the null.
void CheckSheets(std::span<const SheetPtr> sheets, const char* name) {
  for (const auto& s : sheets)
    if (!s) throw Common::ArgumentNullException(name);
}

// The per-sheet weights and pins of the A sheet, replacing the global ones.
ComparisonOptions OptionsFor(const ComparisonOptions& options, const std::string& sheetA) {
  // Works on a copy, so one sheet's settings never leak into the next. An entry replaces all four
  // of its lists at once, without merging them with the global ones; a sheet without an entry
  // keeps the global lists.
  ComparisonOptions o = options;
  if (const auto it = options.PerSheetWeightFactors->find(sheetA); it != options.PerSheetWeightFactors->end()) {
    o.ColumnWeightFactorsA = it->second.ColumnFactorsA;
    o.ColumnWeightFactorsB = it->second.ColumnFactorsB;
    o.RowWeightFactorsA = it->second.RowFactorsA;
    o.RowWeightFactorsB = it->second.RowFactorsB;
  }
  if (const auto it = options.PerSheetPins->find(sheetA); it != options.PerSheetPins->end()) {
    o.RowPins = it->second.RowPins;
    o.ColumnPins = it->second.ColumnPins;
    o.RowAntiPins = it->second.RowAntiPins;
    o.ColumnAntiPins = it->second.ColumnAntiPins;
  }
  return o;
}

// An absent list reads as an empty one. The span only borrows, so the list must stay alive while
// it is used.
template <class T>
std::span<const T> SpanOf(const std::shared_ptr<const std::vector<T>>& list) {
  return list ? std::span<const T>(*list) : std::span<const T>();
}

}  // namespace

// Counts the distinct rows and columns that hold cells, not the bounding box: cells at (1,1),
// (1,5) and (9,1) give 2 rows and 2 columns. A sheet without cells gives 0 and 0.
std::pair<int, int> BookComparator::Extent(const Model::Sheet& sheet) {
  std::unordered_set<int> rows, columns;
  for (const auto& c : sheet.Cells()) {
    rows.insert(c.Row());
    columns.insert(c.Column());
  }
  return {static_cast<int>(rows.size()), static_cast<int>(columns.size())};
}

double BookComparator::SheetWeight(const Model::Sheet& a, const Model::Sheet& b) {
  const auto [rA, cA] = Extent(a);
  const auto [rB, cB] = Extent(b);
  // Row pairs plus column pairs, as an estimate of the work: 100 and 80 rows with 10 and 5 columns
  // give 8000 + 50 = 8050. The casts make the products doubles, which large sheets would overflow
  // as int.
  return static_cast<double>(rA) * rB + static_cast<double>(cA) * cB;
}

Matching::Pairing BookComparator::AutoPairSheets(std::span<const SheetPtr> a, std::span<const SheetPtr> b,
                                                 const ComparisonOptions& options,
                                                 Matching::IMatcher<std::string>* matcher) {
  CheckSheets(a, "a");
  CheckSheets(b, "b");
  // Owns the default matcher until the pairing is returned; a matcher passed in stays the
  // caller's.
  std::unique_ptr<Matching::IMatcher<std::string>> own;
  if (!matcher) {
    if (options.EnableFuzzyNameMatching)
      own = std::make_unique<Matching::FuzzyNameMatcher>();
    else
      own = std::make_unique<Matching::NameEqualityMatcher>();
    matcher = own.get();
  }
  std::vector<std::string> namesA, namesB;
  std::vector<Model::SheetKind> kindsA, kindsB;
  // Names and kinds are parallel lists, matched by index, so both must grow together and in sheet
  // order.
  for (const auto& s : a) namesA.push_back(s->Name()), kindsA.push_back(s->Kind());
  for (const auto& s : b) namesB.push_back(s->Name()), kindsB.push_back(s->Kind());
  return Matching::Pairings::PairWithinKinds(namesA, kindsA, namesB, kindsB, *matcher);
}

BookComparison::Ptr BookComparator::Compare(const CompareRequest& request) {
  const std::span<const SheetPtr> a = request.A;
  const std::span<const SheetPtr> b = request.B;
  const std::span<const Matching::Correspondence> pairing = request.Pairing;
  const ComparisonOptions& options = request.Options;
  Common::IProgress* const progress = request.Progress;
  const Callbacks& callbacks = request.Callbacks;
  const BookExtras* const extrasA = request.ExtrasA;
  const BookExtras* const extrasB = request.ExtrasB;
  CheckSheets(a, "a");
  CheckSheets(b, "b");
  // Comes before any index of the pairing is used, as sheetA and sheetB below do no bounds check.
  Matching::Pairings::Validate(pairing, static_cast<int>(a.size()), static_cast<int>(b.size()), "pairing");

  const auto sheetA = [&](int i) -> const Model::Sheet& { return *a[static_cast<std::size_t>(i)]; };
  const auto sheetB = [&](int i) -> const Model::Sheet& { return *b[static_cast<std::size_t>(i)]; };

  // Weighing walks all cells of both sheets, so it is done only when someone listens to the
  // progress.
  double total = 0;
  if (progress)
    for (const auto& c : pairing)
      if (c.A >= 0 && c.B >= 0) total += SheetWeight(sheetA(c.A), sheetB(c.B));

  std::vector<SheetPairComparison> pairs;
  pairs.reserve(pairing.size());
  double done = 0;
  // The reference handed out holds only during the call: entries of differing kinds add two
  // records, so the list can outgrow its reserved room and move.
  const auto added = [&] {
    if (callbacks.OnPairDone) callbacks.OnPairDone(pairs.back());
  };
  for (const auto& c : pairing) {
    // A negative index means the sheet has no partner: its record carries one name and a null
    // comparison.
    if (c.A < 0) {
      pairs.push_back({std::nullopt, sheetB(c.B).Name(), nullptr});
      added();
    } else if (c.B < 0) {
      pairs.push_back({sheetA(c.A).Name(), std::nullopt, nullptr});
      added();
    } else if (sheetA(c.A).Kind() != sheetB(c.B).Kind()) {
      // Sheets of different kinds are reported as two unpaired sheets, A's first, so OnPairDone
      // runs twice here and OnPairStart not at all.
      pairs.push_back({sheetA(c.A).Name(), std::nullopt, nullptr});
      added();
      pairs.push_back({std::nullopt, sheetB(c.B).Name(), nullptr});
      added();
    } else {
      // A cancelled run stops between sheet pairs.
      Common::RunCancellation::ThrowIfRequested();
      const std::string& nameA = sheetA(c.A).Name();
      if (callbacks.OnPairStart) callbacks.OnPairStart(nameA, sheetB(c.B).Name());
      const ComparisonOptions sheetOptions = OptionsFor(options, nameA);
      std::unique_ptr<ScaledProgress> slice;
      // The total is 0 when no paired sheets have cells; the check avoids dividing by it, and the
      // comparison then runs without progress.
      if (progress && total > 0) {
        // The start must be taken before `done` grows. With weights 300 and 100 the first pair
        // reports within 0 to 0.75 and the second within 0.75 to 1.
        const double from = done / total;
        done += SheetWeight(sheetA(c.A), sheetB(c.B));
        slice = std::make_unique<ScaledProgress>(progress, from, done / total);
      }
      auto comparison = SheetComparator::Compare(a[static_cast<std::size_t>(c.A)], b[static_cast<std::size_t>(c.B)],
                                                 sheetOptions, slice.get());
      // The blocks its solves freed serve no later phase: what follows (other
      // sheets, painting) would only grow beside them.
      Common::Platform::LargeBlockCache::Shared().Release();
      pairs.push_back({nameA, sheetB(c.B).Name(), std::move(comparison)});
      added();
    }
  }

  auto result = std::make_shared<BookComparison>();
  result->SheetPairs = SharedList<SheetPairComparison>(std::move(pairs));
  BookComparison::Ptr current = result;

  // Fills a copy and then makes it current, so a record already handed to a callback is not
  // changed by later stages. If the work throws, OnStageDone is not called.
  const auto runStage = [&](BookComparisonStage stage, auto work) {
    if (callbacks.OnStageStart) callbacks.OnStageStart(stage);
    auto next = std::make_shared<BookComparison>(*current);
    work(*next);
    current = std::move(next);
    if (callbacks.OnStageDone) callbacks.OnStageDone(stage, current);
  };

  // Charts: the chart comparator makes the new record itself.
  const bool anyChart = std::any_of(current->SheetPairs.begin(), current->SheetPairs.end(),
                                    [](const auto& p) { return p.Comparison && p.Comparison->HasAnyChart(); });
  // Without charts the stage is skipped whole, and its callbacks stay silent.
  if (anyChart) {
    if (callbacks.OnStageStart) callbacks.OnStageStart(BookComparisonStage::Charts);
    current = ChartComparator::WithCharts(current);
    if (callbacks.OnStageDone) callbacks.OnStageDone(BookComparisonStage::Charts, current);
  }
  // The remaining stages need the extras of both books; with either missing, the result ends with
  // sheets and charts.
  if (!extrasA || !extrasB) return current;

  // Unread items take precedence: the stage then records them instead of comparing. If there are
  // none and either list is absent, the stage does not run.
  if (auto unread = UnreadItems<Model::DefinedName>::Of(extrasA->NamesUnreadable, extrasB->NamesUnreadable,
                                                        extrasA->Names, extrasB->Names)) {
    runStage(BookComparisonStage::Names, [&](BookComparison& r) { r.UnreadNames = std::move(unread); });
  } else if (extrasA->Names && extrasB->Names) {
    std::map<std::string, std::string> scopes;  // A sheet name to its compared partner's name
    // Testing the comparison also ensures that both names are present, as unpaired records lack
    // one. For a repeated A name the first pair counts.
    for (const auto& p : current->SheetPairs)
      if (p.Comparison) scopes.try_emplace(*p.NameA, *p.NameB);
    runStage(BookComparisonStage::Names, [&](BookComparison& r) {
      r.NameDiffs = SharedList<NameDiff>(NameComparator::Compare(
          *extrasA->Names, *extrasB->Names, [&](const std::string& sheet) -> std::optional<std::string> {
            // A sheet that was not compared, being unpaired or of another kind than its partner,
            // has no counterpart scope.
            const auto it = scopes.find(sheet);
            return it == scopes.end() ? std::nullopt : std::optional<std::string>(it->second);
          }));
    });
  }

  // The same choice as for names, made separately, so unread modules do not hold back the queries.
  if (auto unread = UnreadItems<Model::VbaModule>::Of(extrasA->ModulesUnreadable, extrasB->ModulesUnreadable,
                                                      extrasA->Modules, extrasB->Modules)) {
    runStage(BookComparisonStage::Macros, [&](BookComparison& r) { r.UnreadModules = std::move(unread); });
  } else if (extrasA->Modules && extrasB->Modules) {
    // Uses the options of the whole book; the per-sheet replacements apply to sheet pairs only.
    runStage(BookComparisonStage::Macros, [&](BookComparison& r) {
      r.Modules = SharedList<ModuleComparison>(
          MacroComparator::Compare(SpanOf(extrasA->Modules), SpanOf(extrasB->Modules), options));
    });
  }

  if (auto unread = UnreadItems<Model::PowerQuery>::Of(extrasA->QueriesUnreadable, extrasB->QueriesUnreadable,
                                                       extrasA->Queries, extrasB->Queries)) {
    runStage(BookComparisonStage::Queries, [&](BookComparison& r) { r.UnreadQueries = std::move(unread); });
  } else if (extrasA->Queries && extrasB->Queries) {
    runStage(BookComparisonStage::Queries, [&](BookComparison& r) {
      r.Queries = SharedList<QueryComparison>(
          QueryComparator::Compare(SpanOf(extrasA->Queries), SpanOf(extrasB->Queries), options));
    });
  }
  // The record of the last stage that ran, which carries the results of the earlier ones.
  return current;
}

}  // namespace Ruvex::Core::Comparison
