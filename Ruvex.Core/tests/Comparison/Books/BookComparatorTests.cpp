/*
 * Checks how two workbooks are compared as a whole: sheet pairing, progress, stage events, and the
 * results for names, macros and queries. The tests build small in-memory sheets, hand them to
 * BookComparator::Compare with a pairing and options, then inspect the returned record together
 * with what the callbacks logged. Pairings hold zero-based A and B indexes, with -1 where a sheet
 * has no partner. Callbacks and sinks capture test locals by reference, so those locals must
 * outlive the calls that use them.
 */
#include <gtest/gtest.h>

#include "Ruvex.Core/Common/CaughtFailures.h"
#include "Ruvex.Core/Common/UserSideException.h"
#include "Ruvex.Core/Comparison/Books/BookComparator.h"
#include "Ruvex.Core/Comparison/Books/TwoWayMarks.h"
#include "Ruvex.Core/Comparison/Objects/ChartComparator.h"
#include "Ruvex.Core/tests/Comparison/ComparisonFixtures.h"

using namespace Ruvex::Core::Comparison;
using namespace Ruvex::Core::Testing;
using Ruvex::Core::Matching::Correspondence;
using Ruvex::Core::Matching::Pairing;
using Ruvex::Core::Model::BookExtras;
using Ruvex::Core::Model::DefinedName;
using Ruvex::Core::Model::SheetKind;
using Ruvex::Core::Model::VbaModule;
using Ruvex::Core::Model::VbaModuleKind;

namespace {
// Fills a grid of three columns, numbering cells row by row: row 1, column 2 holds "v5" with the
// default tag. Two sheets built with different tags differ in every cell, while equal arguments
// give equal contents.
std::shared_ptr<Sheet> Rows(const std::string& name, int rows, const std::string& tag = "v") {
  std::vector<Cell> cells;
  for (int r = 0; r < rows; ++r)
    for (int c = 0; c < 3; ++c) cells.emplace_back(r, c, tag + std::to_string(r * 3 + c));
  return FromCells(name, std::move(cells));
}
// Every list is allocated even when it has no entries, because a null list means something
// different from an empty one: the unreadable case below sets Names to null. Queries is left empty
// on both sides, so it can never add a difference.
BookExtras Extras(std::vector<DefinedName> names, std::vector<VbaModule> modules) {
  BookExtras e;
  e.Names = std::make_shared<const std::vector<DefinedName>>(std::move(names));
  e.Modules = std::make_shared<const std::vector<VbaModule>>(std::move(modules));
  e.Queries = std::make_shared<const std::vector<Ruvex::Core::Model::PowerQuery>>();
  return e;
}
}  // namespace

TEST(BookComparator, EmptyBooksAndKindMismatches) {
  // Two books without sheets need no pairing entries; the result is still a record, with an empty
  // pair list and no difference.
  const auto empty = BookComparator::Compare({.A = {}, .B = {}, .Pairing = {}, .Options = ComparisonOptions{}});
  EXPECT_TRUE(empty->SheetPairs.empty());
  EXPECT_FALSE(empty->HasDiff());

  auto chartSheet = FromCells("Chart1", {});
  chartSheet->SetKind(SheetKind::ChartSheet);
  const std::vector<SheetPtr> a{Rows("Data", 2)}, b{chartSheet};
  int started = 0;
  std::vector<std::string> done;
  BookComparator::Callbacks cb;
  cb.OnPairStart = [&](const std::string&, const std::string&) { ++started; };
  // Relies on a finished pair having at least one name: NameB is dereferenced only when NameA is
  // absent. A pair with both names would be logged under A alone.
  cb.OnPairDone = [&](const SheetPairComparison& p) { done.push_back(p.NameA ? "A:" + *p.NameA : "B:" + *p.NameB); };
  // The pairing asks for a sheet of cells to face a chart sheet. Compare accepts it but splits it
  // into two one-sided entries, A first. Neither entry is announced as started, so a caller must
  // not expect each OnPairDone to follow an OnPairStart.
  const auto book = BookComparator::Compare({.A = a,
                                             .B = b,
                                             .Pairing = Pairing{{0, 0}},
                                             .Options = ComparisonOptions{},
                                             .Progress = nullptr,
                                             .Callbacks = cb});
  EXPECT_EQ(started, 0);
  EXPECT_EQ(done, (std::vector<std::string>{"A:Data", "B:Chart1"}));
  EXPECT_TRUE(book->HasDiff());
  // This pairing marks A sheet 0 as unpaired but never mentions B sheet 0. A pairing that leaves a
  // sheet out is rejected rather than completed.
  EXPECT_THROW(BookComparator::Compare({.A = a, .B = b, .Pairing = Pairing{{0, -1}}, .Options = ComparisonOptions{}}),
               std::invalid_argument);
}

TEST(BookComparator, AutoPairingStaysWithinKinds) {
  auto chartSheet = FromCells("Sales", {});
  chartSheet->SetKind(SheetKind::ChartSheet);
  const std::vector<SheetPtr> a{Rows("Sales", 1), Rows("Data", 1)};
  const std::vector<SheetPtr> b{chartSheet, Rows("Data (2)", 1)};
  const auto fuzzy = BookComparator::AutoPairSheets(a, b, ComparisonOptions{});
  // A's "Sales" and B's "Sales" share a name but not a kind, so both stay alone. "Data" still
  // finds "Data (2)" through fuzzy matching, giving {1, 1}. Entries follow A's order, and B-only
  // sheets come last.
  EXPECT_EQ(fuzzy, (Pairing{{0, -1}, {1, 1}, {-1, 0}}));
  ComparisonOptions exact;
  exact.EnableFuzzyNameMatching = false;
  // Without fuzzy matching "Data" and "Data (2)" no longer meet, so all four sheets are one-sided:
  // A's two first, then B's two.
  EXPECT_EQ(BookComparator::AutoPairSheets(a, b, exact), (Pairing{{0, -1}, {1, -1}, {-1, 0}, {-1, 1}}));
}

TEST(BookComparator, ProgressSlicesFollowSheetWeights) {
  const std::vector<SheetPtr> a{Rows("Small", 2), Rows("Large", 40)};
  const std::vector<SheetPtr> b{Rows("Small", 2, "w"), Rows("Large", 40, "w")};
  std::vector<std::pair<std::string, double>> seen;
  std::string current;
  // Each reported value is stored with the sheet being compared at that moment. This depends on
  // OnPairStart firing before the pair's first progress report; otherwise values would be filed
  // under the previous sheet.
  Ruvex::Core::Common::ProgressFunction sink([&](double v) { seen.emplace_back(current, v); });
  BookComparator::Callbacks cb;
  cb.OnPairStart = [&](const std::string& nameA, const std::string&) { current = nameA; };
  BookComparator::Compare({.A = a,
                           .B = b,
                           .Pairing = Pairing{{0, 0}, {1, 1}},
                           .Options = ComparisonOptions{},
                           .Progress = &sink,
                           .Callbacks = cb});
  // The expected weight of 13 comes from two rows on each side (2 * 2) plus three columns on each
  // side (3 * 3). Dividing by the total of both pairs gives the point where the first slice ends
  // and the second begins.
  const double small = BookComparator::SheetWeight(*a[0], *b[0]);
  const double total = small + BookComparator::SheetWeight(*a[1], *b[1]);
  EXPECT_DOUBLE_EQ(small, 2 * 2 + 3 * 3);
  ASSERT_FALSE(seen.empty());
  // Both slices may touch the boundary, hence the inclusive checks. The strict upper bound means
  // Compare does not report 1.0 here, so a caller cannot wait for that value as a sign of
  // completion.
  for (const auto& [sheet, v] : seen) {
    if (sheet == "Small") {
      EXPECT_LE(v, small / total);
    } else {
      EXPECT_GE(v, small / total);
    }
    EXPECT_LT(v, 1.0);
  }
  // All sheets empty: no slices, nothing reported.
  seen.clear();
  const std::vector<SheetPtr> ea{FromCells("E", {})}, eb{FromCells("E", {})};
  BookComparator::Compare(
      {.A = ea, .B = eb, .Pairing = Pairing{{0, 0}}, .Options = ComparisonOptions{}, .Progress = &sink});
  EXPECT_TRUE(seen.empty());
}

TEST(BookComparator, StagesRunInOrderWithTheirResults) {
  auto chartsA = Rows("Data", 3);
  SetCharts(*chartsA, {Chart(0, 0, "T", {Series("s", "=Data!$A$1:$A$3")})});
  auto chartsB = Rows("Data (2)", 3);
  SetCharts(*chartsB, {Chart(0, 0, "T2", {Series("s", "=Data (2)!$A$1:$A$3")})});
  const std::vector<SheetPtr> a{chartsA}, b{chartsB};
  // "Total" is scoped to the paired sheet on each side, while "Rate" has no scope and changes from
  // 0.1 to 0.2. The macro modules are identical, so that stage has to finish with a count of zero.
  const BookExtras ea = Extras({{"Total", std::string("Data"), "Data!$A$1"}, {"Rate", std::nullopt, "0.1"}},
                               {VbaModule("M", VbaModuleKind::Standard, std::vector<std::string>{"a"})});
  const BookExtras eb = Extras({{"Total", std::string("Data (2)"), "'Data (2)'!$A$1"}, {"Rate", std::nullopt, "0.2"}},
                               {VbaModule("M", VbaModuleKind::Standard, std::vector<std::string>{"a"})});
  std::vector<std::string> events;
  std::vector<BookComparison::Ptr> results;
  BookComparator::Callbacks cb;
  cb.OnStageStart = [&](BookComparisonStage s) { events.push_back(std::string("start ") + ToString(s)); };
  // Keeps the record handed over at the end of each stage, so the checks can tell what was already
  // known after Charts from what the final result holds.
  cb.OnStageDone = [&](BookComparisonStage s, const BookComparison::Ptr& r) {
    events.push_back(std::string("done ") + ToString(s));
    results.push_back(r);
  };
  // A failure inside chart comparison: charts uncompared, everything else stands.
  std::vector<std::string> tags;
  // The handler is installed through a static call and captures the local tags by reference. It is
  // therefore cleared again below; left in place, a later failure would write to a vector that no
  // longer exists.
  Ruvex::Core::Common::CaughtFailures::SetHandler(
      [&](std::exception_ptr, std::string_view tag) { tags.emplace_back(tag); });
  BookComparison::Ptr book;
  {
    // The inner braces end the probe's lifetime right after this one Compare call. The thrown
    // bad_alloc must be caught inside the comparison, or the result would never be assigned.
    ChartComparator::ScopedFaultProbe probe([](const SheetComparison&) { throw std::bad_alloc(); });
    book = BookComparator::Compare({.A = a,
                                    .B = b,
                                    .Pairing = Pairing{{0, 0}},
                                    .Options = ComparisonOptions{},
                                    .Progress = nullptr,
                                    .Callbacks = cb,
                                    .ExtrasA = &ea,
                                    .ExtrasB = &eb});
  }
  Ruvex::Core::Common::CaughtFailures::SetHandler({});
  EXPECT_EQ(tags, std::vector<std::string>{"Core.CompareCharts"});
  // Each stage ends before the next begins, and Charts still reports done although its work
  // failed. Code waiting for a done event is thus not left hanging by that failure.
  EXPECT_EQ(events, (std::vector<std::string>{"start Charts", "done Charts", "start Names", "done Names",
                                              "start Macros", "done Macros", "start Queries", "done Queries"}));
  // The last stage hands out the very record that Compare returns, and the chart failure is
  // already visible in the first stage's record.
  EXPECT_EQ(results.back(), book);
  EXPECT_TRUE(book->SheetPairs->front().Comparison->ChartsUncompared);
  EXPECT_TRUE(results[0]->SheetPairs->front().Comparison->ChartsUncompared);
  // The scope Data maps to Data (2), so the two Total names pair (their reference texts differ).
  ASSERT_TRUE(book->NameDiffs);
  // If the scopes did not map, "Total" would appear once as only in A and once as only in B,
  // making three entries with "Rate" instead of two.
  ASSERT_EQ(book->NameDiffs->size(), 2u);
  EXPECT_EQ((**book->NameDiffs)[0].Kind, NameDiffKind::Changed);
  // A zero here means the modules were compared and found equal. That differs from a count without
  // a value, which stands for no comparison.
  EXPECT_EQ(book->ChangedModuleCount(), 0);
  EXPECT_EQ(book->ChangedQueryCount(), 0);
  EXPECT_EQ(TwoWayMarks::Of(*book).Content, TwoWayContent::Differs);
}

TEST(BookComparator, ExtrasOnOneSideOnlyOrUnreadable) {
  const std::vector<SheetPtr> a{Rows("S", 1)}, b{Rows("S", 1)};
  const BookExtras ea = Extras({}, {});
  int stages = 0;
  BookComparator::Callbacks cb;
  cb.OnStageStart = [&](BookComparisonStage) { ++stages; };
  // Extras on one side give nothing to compare with, so no stage is announced and the counts stay
  // without a value. Reporting zero would wrongly claim equality.
  const auto one = BookComparator::Compare({.A = a,
                                            .B = b,
                                            .Pairing = Pairing{{0, 0}},
                                            .Options = ComparisonOptions{},
                                            .Progress = nullptr,
                                            .Callbacks = cb,
                                            .ExtrasA = &ea,
                                            .ExtrasB = nullptr});
  EXPECT_EQ(stages, 0);
  EXPECT_FALSE(one->NameDiffCount());
  EXPECT_FALSE(one->ChangedModuleCount());
  EXPECT_FALSE(one->ChangedQueryCount());

  BookExtras unreadable = Extras({}, {});
  // An unread list is expressed by a null pointer together with its flag. Modules and Queries
  // remain readable, so only the names drop out of the comparison.
  unreadable.Names = nullptr;
  unreadable.NamesUnreadable = true;
  const auto book = BookComparator::Compare({.A = a,
                                             .B = b,
                                             .Pairing = Pairing{{0, 0}},
                                             .Options = ComparisonOptions{},
                                             .Progress = nullptr,
                                             .Callbacks = {},
                                             .ExtrasA = &ea,
                                             .ExtrasB = &unreadable});
  // Unread names are recorded in place of name differences, while the modules are still compared.
  // The book then counts as different but not certainly so, which becomes MaybeDiffers in the
  // two-way mark.
  ASSERT_TRUE(book->UnreadNames);
  EXPECT_FALSE(book->NameDiffs);
  EXPECT_TRUE(book->Modules);
  EXPECT_TRUE(book->HasDiff());
  EXPECT_FALSE(book->HasCertainDiff());
  EXPECT_EQ(TwoWayMarks::Of(*book).Content, TwoWayContent::MaybeDiffers);
}

TEST(BookComparator, PerSheetAdjustmentsApplyByTheASheetName) {
  const std::vector<SheetPtr> a{Rows("S", 5)}, b{Rows("S", 5)};
  ComparisonOptions o;
  // Pins of another (absent) sheet are ignored; crossing pins of this one fail it.
  std::map<std::string, SheetPins> pins;
  pins.emplace("Other", SheetPins(PinMap(std::map<int, int>{{0, 3}, {1, 1}}), PinMap(), AntiPinList(), AntiPinList()));
  o.PerSheetPins = PerSheetPinsMap(pins);
  EXPECT_NO_THROW(BookComparator::Compare({.A = a, .B = b, .Pairing = Pairing{{0, 0}}, .Options = o}));
  pins.emplace("S", SheetPins(PinMap(std::map<int, int>{{0, 3}, {1, 1}}), PinMap(), AntiPinList(), AntiPinList()));
  o.PerSheetPins = PerSheetPinsMap(pins);
  EXPECT_THROW(BookComparator::Compare({.A = a, .B = b, .Pairing = Pairing{{0, 0}}, .Options = o}),
               Ruvex::Core::Common::UserSideException);
}
