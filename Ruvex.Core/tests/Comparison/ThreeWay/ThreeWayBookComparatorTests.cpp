/*
 * Checks the comparison of two changed books, A and B, against their common origin O, from sheet
 * and chart classes up to the result for the whole book. The helpers build small sheets and book
 * extras, the tests pass them to Compare, CompareWithMissing or SameAdded, and UnitNamed picks
 * units out of the result. Compare works in two halves, origin to A and then origin to B, and
 * several tests watch that order through callbacks, a counting matcher, progress values and book
 * labels. The expected classes tell whether a change came from A, from B, from both alike, or in
 * conflict.
 */
#include <gtest/gtest.h>

#include <optional>

#include "Ruvex.Core/Comparison/Alignment/LowMemoryFallback.h"
#include "Ruvex.Core/Comparison/Objects/ChartComparator.h"
#include "Ruvex.Core/Comparison/ThreeWay/ThreeWayBookComparator.h"
#include "Ruvex.Core/Matching/NameEqualityMatcher.h"
#include "Ruvex.Core/tests/Comparison/ComparisonFixtures.h"
#include "Ruvex.Core/tests/Comparison/ThreeWay/ThreeWayFixtures.h"

using namespace Ruvex::Core::Comparison;
using namespace Ruvex::Core::Comparison::ThreeWay;
using Ruvex::Core::Common::Side;
using Ruvex::Core::Model::BookExtras;
using Ruvex::Core::Model::Cell;
using Ruvex::Core::Model::DefinedName;
using Ruvex::Core::Model::PowerQuery;
using Ruvex::Core::Model::Sheet;
using Ruvex::Core::Model::VbaModule;
using Ruvex::Core::Model::VbaModuleKind;
using Ruvex::Core::Testing::ThreeWay::Module;
using C = ThreeWayClass;

namespace {

// Four rows whose cells carry the sheet's tag; `edit` changes one cell.
std::shared_ptr<Sheet> Tab(const std::string& name, const std::string& tag, bool edit = false) {
  // The texts run from tag + 0 to tag + 11, row by row. With the tag "p", the edit replaces "p4"
  // at row 1, column 1, so an edited sheet differs from its plain twin in exactly one cell.
  std::vector<Cell> cells;
  for (int r = 0; r < 4; ++r)
    for (int c = 0; c < 3; ++c)
      cells.emplace_back(r, c, edit && r == 1 && c == 1 ? "edited" : tag + std::to_string(r * 3 + c));
  auto sheet = Ruvex::Core::Testing::FromCells(name, std::move(cells));
  // Starts with an explicitly empty chart list; tests that need a chart call SetCharts again on
  // the returned sheet.
  Ruvex::Core::Testing::SetCharts(*sheet, {});
  return sheet;
}

// Pairs sheets by equal names and counts its calls: each half pairs its books once, first thing.
class CountingMatcher : public Ruvex::Core::Matching::IMatcher<std::string> {
 public:
  Ruvex::Core::Matching::Pairing MakePairs(std::span<const std::string> a, std::span<const std::string> b) override {
    // Counted before the pairing is done, so the count is already 2 while the second half pairs
    // its books. The progress check in the first test depends on this.
    ++calls;
    return inner.MakePairs(a, b);
  }
  Ruvex::Core::Matching::NameEqualityMatcher inner;
  int calls = 0;
};

// The vector shares the sheets and does not copy them, so one sheet can stand in several books.
std::vector<SheetPtr> Book(std::initializer_list<std::shared_ptr<Sheet>> sheets) {
  return std::vector<SheetPtr>(sheets.begin(), sheets.end());
}

// All three lists are set even when empty. A book with nothing in it therefore differs from a book
// whose extras are missing, which the tests express by a null BookExtras pointer.
BookExtras Extras(std::vector<DefinedName> names = {}, std::vector<VbaModule> modules = {}) {
  BookExtras e;
  e.Names = std::make_shared<const std::vector<DefinedName>>(std::move(names));
  e.Modules = std::make_shared<const std::vector<VbaModule>>(std::move(modules));
  e.Queries = std::make_shared<const std::vector<PowerQuery>>();
  return e;
}

// Matches the name in any of the three books, so a renamed sheet is found by its old or its new
// name, and the first match wins. The pointer leads into the book's own list and is valid only
// while that book lives; it is null when no unit matches.
const ThreeWayUnitComparison* UnitNamed(const ThreeWayBookComparison& book, const std::string& name) {
  for (const auto& u : book.Sheets)
    if (u.NameO == name || u.NameA == name || u.NameB == name) return &u;
  return nullptr;
}

const char* StageName(BookComparisonStage s) { return ToString(s); }

}  // namespace

// The callbacks in the order the runners rely on, the partial results they
// receive, and progress that stays in the first half until the origin-to-B
// comparison starts and ends at exactly 1.
TEST(ThreeWayBookComparator, EventsComeInTheirProtocolOrder) {
  // A edits a cell and adds a chart in S1, adds NewA and changes the name N. B edits S2 and
  // changes module M. Both add the same sheet "Both". Each side thus has changes of its own and
  // nothing conflicts.
  auto s1a = Tab("S1", "p", true);
  Ruvex::Core::Testing::SetCharts(
      *s1a, {Ruvex::Core::Testing::Chart(0, 0, "Chart in A", {Ruvex::Core::Testing::Series("s", "A1:A2")})});
  const auto o = Book({Tab("S1", "p"), Tab("S2", "q")});
  const auto a = Book({s1a, Tab("S2", "q"), Tab("NewA", "r"), Tab("Both", "s")});
  const auto b = Book({Tab("S1", "p"), Tab("S2", "q", true), Tab("Both", "s")});
  const BookExtras eo = Extras({DefinedName{"N", std::nullopt, "=1"}}, {Module("M", {"x"})});
  const BookExtras ea = Extras({DefinedName{"N", std::nullopt, "=2"}}, {Module("M", {"x"})});
  const BookExtras eb = Extras({DefinedName{"N", std::nullopt, "=1"}}, {Module("M", {"y"})});

  std::vector<std::string> log;
  CountingMatcher matcher;
  // Starting at -1 lets a first report of 0 pass the check that progress doesn't go back.
  double lastOfFirstHalf = -1, last = -1;
  Ruvex::Core::Common::ProgressFunction sink([&](double v) {
    // The second half begins with the matcher's second call, so the last value seen before it is
    // where the first half ended.
    if (matcher.calls < 2) lastOfFirstHalf = v;
    EXPECT_GE(v, last);
    last = v;
  });
  ThreeWayBookComparator::Callbacks callbacks;
  callbacks.OnSheet = [&](const ThreeWayUnitComparison& u) {
    // An added sheet has no origin name, so the name falls back to A's and then to B's.
    log.push_back("sheet " + *(u.NameO ? u.NameO : u.NameA ? u.NameA : u.NameB));
    // Units are reported before the charts stage, so their charts must still be empty here, even
    // for S1, whose chart appears only in that stage's partial result. Contents may be absent,
    // hence the test.
    if (u.Contents) {
      EXPECT_TRUE(u.Contents->Charts.empty());
    }
  };
  callbacks.OnStageStart = [&](BookComparisonStage s) { log.push_back(std::string("start ") + StageName(s)); };
  callbacks.OnStageDone = [&](BookComparisonStage s, const ThreeWayBookComparison::Ptr& partial) {
    log.push_back(std::string("done ") + StageName(s));
    // Partial results already hold all four units; only the book-level parts are filled in stage
    // by stage.
    EXPECT_EQ(partial->Sheets.size(), 4u);
    // Relies on the enum values following the order of the stages: Names is absent when Charts is
    // done and present from its own stage on.
    EXPECT_EQ(partial->Names.has_value(), s >= BookComparisonStage::Names);
    EXPECT_EQ(partial->Modules.has_value(), s >= BookComparisonStage::Macros);
    if (s == BookComparisonStage::Charts) {
      EXPECT_EQ(UnitNamed(*partial, "S1")->Contents->Charts.size(), 1u);
    }
  };
  const auto result =
      ThreeWayBookComparator::Compare({.O = o, .A = a, .B = b, .ExtrasO = &eo, .ExtrasA = &ea, .ExtrasB = &eb},
                                      ComparisonOptions{}, &sink, callbacks, &matcher);

  // Sheets come first, the origin's before the added ones, and each stage finishes before the next
  // starts. Queries is reported although all three query lists are empty.
  EXPECT_EQ(log, (std::vector<std::string>{"sheet S1", "sheet S2", "sheet NewA", "sheet Both", "start Charts",
                                           "done Charts", "start Names", "done Names", "start Macros", "done Macros",
                                           "start Queries", "done Queries"}));
  EXPECT_EQ(matcher.calls, 2);
  EXPECT_GT(lastOfFirstHalf, 0.0);
  EXPECT_LE(lastOfFirstHalf, 0.5);
  // Exact equality is intended: the last report must be 1 itself, not a rounded sum just below it.
  EXPECT_EQ(last, 1.0);
  ASSERT_EQ(result->Sheets.size(), 4u);
  EXPECT_EQ(UnitNamed(*result, "S1")->Contents->Charts->front().Class, C::A);
  EXPECT_EQ(UnitNamed(*result, "S1")->Result(), ThreeWayResult::AOnly);
  EXPECT_EQ(UnitNamed(*result, "S2")->Result(), ThreeWayResult::BOnly);
  EXPECT_EQ(UnitNamed(*result, "NewA")->Presence, C::A);
  EXPECT_EQ(UnitNamed(*result, "Both")->Presence, C::Same);
  ASSERT_TRUE(result->Names && result->Modules);
  EXPECT_EQ((*result->Names)->front().Class, C::A);
  EXPECT_EQ((*result->Modules)->front().Result(), ThreeWayResult::BOnly);
  // A's changes (S1, NewA, N) and B's (S2, M) touch different things, so the book as a whole
  // counts as changed by both.
  EXPECT_EQ(result->Result(), ThreeWayResult::Both);
}

// The charts stage is reported once whichever half found a chart: by the
// origin-to-B comparison itself, or in its place before the next stage, or at
// the end when no further stage runs; its partial result carries the charts.
TEST(ThreeWayBookComparator, ChartsStageIsReportedOnceWhicheverHalfHasCharts) {
  // The same tag gives equal charts, which is why a chart added in both books is expected once
  // with class Same, not as two entries.
  const auto charted = [](const char* tag) {
    auto s = Tab("S1", "p");
    Ruvex::Core::Testing::SetCharts(
        *s, {Ruvex::Core::Testing::Chart(0, 0, tag, {Ruvex::Core::Testing::Series("s", "A1:A2")})});
    return s;
  };
  const BookExtras e = Extras();
  struct Case {
    const char* name;
    bool chartInA, chartInB, extras;
    std::vector<std::string> log;
    // Empty when no chart is expected; the check at the end of the loop then asks for an empty
    // chart list.
    std::optional<C> chartClass;
  };
  // The number after "done" is the chart count of the only sheet in the partial result. It stays 1
  // through the later stages, so they must not lose the charts. With neither charts nor extras, no
  // stage is reported at all.
  const std::vector<Case> cases{
      {"chart in A, no extras", true, false, false, {"sheet S1", "start Charts", "done Charts 1"}, C::A},
      {"chart in A, with extras",
       true,
       false,
       true,
       {"sheet S1", "start Charts", "done Charts 1", "start Names", "done Names 1", "start Macros", "done Macros 1",
        "start Queries", "done Queries 1"},
       C::A},
      {"chart in B, no extras", false, true, false, {"sheet S1", "start Charts", "done Charts 1"}, C::B},
      {"charts in both, no extras", true, true, false, {"sheet S1", "start Charts", "done Charts 1"}, C::Same},
      {"no charts, no extras", false, false, false, {"sheet S1"}, std::nullopt},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    std::vector<std::string> log;
    ThreeWayBookComparator::Callbacks callbacks;
    callbacks.OnSheet = [&](const ThreeWayUnitComparison& u) { log.push_back("sheet " + *u.NameO); };
    callbacks.OnStageStart = [&](BookComparisonStage s) { log.push_back(std::string("start ") + StageName(s)); };
    callbacks.OnStageDone = [&](BookComparisonStage s, const ThreeWayBookComparison::Ptr& partial) {
      // Reading the count inside the callback checks the partial result as it was handed over, not
      // the finished one.
      log.push_back(std::string("done ") + StageName(s) + " " +
                    std::to_string(partial->Sheets->front().Contents->Charts.size()));
    };
    const auto result = ThreeWayBookComparator::Compare({.O = Book({Tab("S1", "p")}),
                                                         .A = Book({c.chartInA ? charted("t") : Tab("S1", "p")}),
                                                         .B = Book({c.chartInB ? charted("t") : Tab("S1", "p")}),
                                                         .ExtrasO = c.extras ? &e : nullptr,
                                                         .ExtrasA = c.extras ? &e : nullptr,
                                                         .ExtrasB = c.extras ? &e : nullptr},
                                                        ComparisonOptions{}, nullptr, callbacks);
    EXPECT_EQ(log, c.log);
    const auto& charts = result->Sheets->front().Contents->Charts;
    // Fatal, because front() below needs an element when a class is expected.
    ASSERT_EQ(charts.size(), c.chartClass ? 1u : 0u);
    if (c.chartClass) {
      EXPECT_EQ(charts->front().Class, *c.chartClass);
    }
  }
}

TEST(ThreeWayBookComparator, IdenticalBooksHaveNoClasses) {
  const BookExtras e = Extras({DefinedName{"N", std::nullopt, "=1"}}, {Module("M", {"x"})});
  const auto result = ThreeWayBookComparator::Compare({.O = Book({Tab("S", "v")}),
                                                       .A = Book({Tab("S", "v")}),
                                                       .B = Book({Tab("S", "v")}),
                                                       .ExtrasO = &e,
                                                       .ExtrasA = &e,
                                                       .ExtrasB = &e},
                                                      ComparisonOptions{});
  ASSERT_EQ(result->Sheets.size(), 1u);
  EXPECT_TRUE(result->Sheets->front().Classes().empty());
  ASSERT_TRUE(result->Names && result->Modules && result->Queries);
  // The two lists treat unchanged items differently: an equal defined name leaves no entry, while
  // an equal module keeps its entry with no classes.
  EXPECT_TRUE((*result->Names)->empty());
  ASSERT_EQ((*result->Modules)->size(), 1u);
  EXPECT_TRUE((*result->Modules)->front().Classes().empty());
  EXPECT_EQ(result->Result(), ThreeWayResult::NoDiff);
  EXPECT_FALSE(result->HasDiff());
  EXPECT_EQ(result->ConflictCount(), 0);

  // Extras missing for one book: no book-level stages at all.
  std::vector<std::string> stages;
  // ExtrasB stays null in this call. One missing set is enough to drop all the stages, and the
  // result fields are then absent, not present and empty.
  ThreeWayBookComparator::Callbacks callbacks;
  callbacks.OnStageStart = [&](BookComparisonStage s) { stages.push_back(StageName(s)); };
  const auto without = ThreeWayBookComparator::Compare({.O = Book({Tab("S", "v")}),
                                                        .A = Book({Tab("S", "v")}),
                                                        .B = Book({Tab("S", "v")}),
                                                        .ExtrasO = &e,
                                                        .ExtrasA = &e},
                                                       ComparisonOptions{}, nullptr, callbacks);
  EXPECT_TRUE(stages.empty());
  EXPECT_FALSE(without->Names || without->Modules || without->Queries);
}

TEST(ThreeWayBookComparator, SheetsDeletedAddedAndRenamed) {
  // Passes no extras, callbacks or matcher, so only sheets are compared and the default pairing
  // decides which ones belong together.
  const auto compare = [](std::vector<SheetPtr> o, std::vector<SheetPtr> a, std::vector<SheetPtr> b) {
    return ThreeWayBookComparator::Compare({.O = o, .A = a, .B = b}, ComparisonOptions{});
  };
  const auto keep = Tab("Keep", "k");
  // A deleted S and B left it as it was, so the deletion counts as A's change alone.
  auto r = compare(Book({keep, Tab("S", "v")}), Book({Tab("Keep", "k")}), Book({Tab("Keep", "k"), Tab("S", "v")}));
  EXPECT_EQ(UnitNamed(*r, "S")->Presence, C::A);
  // Both sides deleted S; the same change on both sides gives Same, not a conflict.
  r = compare(Book({keep, Tab("S", "v")}), Book({Tab("Keep", "k")}), Book({Tab("Keep", "k")}));
  EXPECT_EQ(UnitNamed(*r, "S")->Presence, C::Same);
  // A deleted the sheet while B renamed it. The default pairing has to link "Sales" with "Sales
  // 2024" for this to be a conflict, and the unit is found by its origin name.
  r = compare(Book({keep, Tab("Sales", "v")}), Book({Tab("Keep", "k")}),
              Book({Tab("Keep", "k"), Tab("Sales 2024", "v")}));
  EXPECT_EQ(UnitNamed(*r, "Sales")->Presence, C::Conflict);

  // The same name added on both sides: one unit, Same or Conflict by content; letter case keeps them apart.
  r = compare(Book({keep}), Book({Tab("Keep", "k"), Tab("New", "n")}), Book({Tab("Keep", "k"), Tab("New", "n")}));
  // Two units, Keep and New: the two added sheets were merged into one unit that carries both
  // names.
  ASSERT_EQ(r->Sheets.size(), 2u);
  EXPECT_EQ(r->Sheets->back().NameA, "New");
  EXPECT_EQ(r->Sheets->back().NameB, "New");
  EXPECT_EQ(r->Sheets->back().Presence, C::Same);
  r = compare(Book({keep}), Book({Tab("Keep", "k"), Tab("New", "n")}), Book({Tab("Keep", "k"), Tab("New", "n", true)}));
  EXPECT_EQ(r->Sheets->back().Presence, C::Conflict);
  r = compare(Book({keep}), Book({Tab("Keep", "k"), Tab("Sheet1", "n")}), Book({Tab("Keep", "k"), Tab("sheet1", "n")}));
  ASSERT_EQ(r->Sheets.size(), 3u);
  // Index 0 is Keep; the sheet added by A comes before the one added by B.
  EXPECT_EQ((*r->Sheets)[1].Presence, C::A);
  EXPECT_EQ((*r->Sheets)[2].Presence, C::B);
}

TEST(ThreeWayBookComparator, BookMissingOnOneSide) {
  // The kept book stands for A: it edits one cell of S, adds "Added" and has lost "Gone". B is
  // missing as a whole.
  const auto o = Book({Tab("S", "v"), Tab("Gone", "g")});
  const auto kept = Book({Tab("S", "v", true), Tab("Added", "a")});
  for (const bool unknown : {false, true}) {
    SCOPED_TRACE(unknown ? "unreadable" : "deleted");
    const auto r = ThreeWayBookComparator::CompareWithMissing(
        {.Missing = Side::B, .Unknown = unknown, .O = o, .Kept = kept}, ComparisonOptions{});
    // A deleted book contradicts each change on the kept side. When the book merely can't be read,
    // the conflict can't be confirmed, so the unverified class is expected instead.
    const C against = unknown ? C::ConflictUnverified : C::Conflict;
    const auto* s = UnitNamed(*r, "S");
    ASSERT_TRUE(s && s->Contents);
    // S carries no class for the sheet as a whole. The conflict shows in its single edited cell,
    // and DeletedIn names the side that lacks the sheet.
    EXPECT_FALSE(s->Presence.has_value());
    EXPECT_EQ(s->Contents->DeletedIn, Side::B);
    ASSERT_EQ(s->Contents->Cells.size(), 1u);
    EXPECT_EQ(s->Contents->Cells->front().Class, against);
    EXPECT_EQ(UnitNamed(*r, "Added")->Presence, against);
    const auto* gone = UnitNamed(*r, "Gone");
    // Gone is absent from the kept book too. If B was deleted, both sides agree and there is
    // nothing to report; if B is unreadable, it might still hold the sheet, so the unit stays
    // unverified.
    if (unknown) {
      EXPECT_EQ(gone->Presence, C::ConflictUnverified);
    } else {
      EXPECT_TRUE(gone->Classes().empty());
    }
    EXPECT_FALSE(r->Names.has_value());
  }
}

TEST(ThreeWayBookComparator, BooksAddedOnBothSides) {
  const ComparisonOptions options;
  const auto a = Book({Tab("S", "v"), Tab("T", "w")});
  EXPECT_EQ(ThreeWayBookComparator::SameAdded(a, Book({Tab("S", "v"), Tab("T", "w")}), options, nullptr, nullptr),
            C::Same);
  // Equal sheets in a different order are a conflict: the order counts as part of the book's
  // content.
  EXPECT_EQ(ThreeWayBookComparator::SameAdded(a, Book({Tab("T", "w"), Tab("S", "v")}), options, nullptr, nullptr),
            C::Conflict);
  BookExtras unreadable = Extras();
  // All lists are empty and equal, yet the flag alone turns Same into the unverified class,
  // because names that can't be read can't be called equal.
  unreadable.NamesUnreadable = true;
  const BookExtras plain = Extras();
  EXPECT_EQ(ThreeWayBookComparator::SameAdded(a, Book({Tab("S", "v"), Tab("T", "w")}), options, &plain, &unreadable),
            C::ConflictUnverified);
  // The module exists in only one of the books, so they conflict although their sheets are equal.
  const BookExtras other = Extras({}, {Module("M", {"x"})});
  EXPECT_EQ(ThreeWayBookComparator::SameAdded(a, Book({Tab("S", "v"), Tab("T", "w")}), options, &plain, &other),
            C::Conflict);
}

TEST(ThreeWayBookComparator, EachHalfRunsUnderItsOwnLabels) {
  // Gives each book a chart, so that chart comparison, where the probe below raises its event, has
  // something to work on.
  auto withChart = [](const char* name) {
    auto s = Tab(name, "v");
    Ruvex::Core::Testing::SetCharts(*s, {Ruvex::Core::Testing::Chart(0, 0, "t", {})});
    return s;
  };
  // Declared before the observer, which holds a reference to it, so it is destroyed after the
  // observer.
  std::vector<std::string> labels;
  // Joins the labels of the two books being compared, so an event from the origin-to-A half adds
  // "OA". The returned object has to be kept in a variable for as long as events are to be
  // observed.
  auto observing = LowMemoryFallback::Observe(
      [&](const LowMemoryFallbackEvent& e) { labels.push_back(e.BookA->first + e.BookB->first); });
  auto books = LowMemoryFallback::WithBooks({{"O", "o"}, {"A", "a"}, {"B", "b"}});
  // Raises an event by hand from within the chart comparison, so no real shortage is needed to see
  // which labels are in force there.
  ChartComparator::ScopedFaultProbe probe([](const SheetComparison&) {
    LowMemoryFallback::Raise({"S", "S", LowMemoryReason::TableLimit, nullptr, std::nullopt, std::nullopt});
  });
  ThreeWayBookComparator::Compare(
      {.O = Book({withChart("S")}), .A = Book({withChart("S")}), .B = Book({withChart("S")})}, ComparisonOptions{});
  EXPECT_EQ(labels, (std::vector<std::string>{"OA", "OB"}));
  // The observer is still active, so the first call's labels must go before the second call adds
  // its own.
  labels.clear();
  // With A missing, only the origin-to-B half is expected to raise an event, and the kept book
  // must appear under its own label B.
  ThreeWayBookComparator::CompareWithMissing(
      {.Missing = Side::A, .O = Book({withChart("S")}), .Kept = Book({withChart("S")})}, ComparisonOptions{});
  EXPECT_EQ(labels, (std::vector<std::string>{"OB"}));
}
