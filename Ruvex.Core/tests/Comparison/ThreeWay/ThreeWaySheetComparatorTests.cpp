#include <gtest/gtest.h>

#include <random>

#include "Ruvex.Core/Common/ArgumentErrors.h"
#include "Ruvex.Core/Comparison/Alignment/LowMemoryFallback.h"
#include "Ruvex.Core/Comparison/Objects/ChartComparator.h"
#include "Ruvex.Core/Comparison/ThreeWay/ThreeWayLineRuns.h"
#include "Ruvex.Core/Comparison/ThreeWay/ThreeWaySheetComparator.h"
#include "Ruvex.Core/tests/Comparison/ComparisonFixtures.h"
#include "Ruvex.Core/tests/Comparison/ThreeWay/ThreeWayFixtures.h"

using namespace Ruvex::Core::Comparison;
using namespace Ruvex::Core::Comparison::ThreeWay;
using Ruvex::Core::Model::Cell;
using Ruvex::Core::Model::Sheet;
using Ruvex::Core::Testing::ThreeWay::Grid;
using Ruvex::Core::Testing::ThreeWay::SheetOf;
using C = ThreeWayClass;

namespace {

// A row that no other row resembles, so that alignments are unambiguous.
std::vector<std::string> Row(int k) {
  return {"k" + std::to_string(k), "x" + std::to_string(k), "y" + std::to_string(k), "z" + std::to_string(k)};
}

Grid Rows(std::initializer_list<int> keys) {
  Grid g;
  for (const int k : keys) g.push_back(Row(k));
  return g;
}

ThreeWaySheetComparison::Ptr Compare(const Grid& o, const Grid& a, const Grid& b) {
  return ThreeWaySheetComparator::Compare(SheetOf(o, "O"), SheetOf(a, "A"), SheetOf(b, "B"), ComparisonOptions{});
}

struct LineExpect {
  LineChangeKind kind;
  ThreeWayClass cls;
  LineState a;
  LineState b;
};

std::vector<LineExpect> Lines(const SharedList<ThreeWayLineChange>& changes) {
  std::vector<LineExpect> out;
  for (const auto& c : changes) out.push_back({c.Kind, c.Class, c.A.State, c.B.State});
  return out;
}

bool operator==(const LineExpect& x, const LineExpect& y) {
  return x.kind == y.kind && x.cls == y.cls && x.a == y.a && x.b == y.b;
}
std::ostream& operator<<(std::ostream& os, const LineExpect& e) {
  return os << ToString(e.kind) << "/" << ToString(e.cls) << "/" << ToString(e.a) << "/" << ToString(e.b);
}

std::shared_ptr<Sheet> Mutable(const Grid& rows, const std::string& name) {
  const auto s = SheetOf(rows, name);
  return std::make_shared<Sheet>(name, s->Cells(), s->Objects());
}

}  // namespace

// The row cases of the composition table, each on sheets whose rows align unambiguously.
TEST(ThreeWaySheetComparator, RowChangesAreClassedByBothSidesStates) {
  const Grid o = Rows({0, 1, 2, 3, 4});
  Grid changed = o;
  changed[2][1] = "edited";
  struct Case {
    const char* name;
    Grid a, b;
    std::vector<LineExpect> rows;
  };
  using K = LineChangeKind;
  using S = LineState;
  const std::vector<Case> cases{
      {"deleted by A only", Rows({0, 1, 3, 4}), o, {{K::Deleted, C::A, S::Deleted, S::Unchanged}}},
      {"deleted by both", Rows({0, 1, 3, 4}), Rows({0, 1, 3, 4}), {{K::Deleted, C::Same, S::Deleted, S::Deleted}}},
      {"deleted by A, changed by B", Rows({0, 1, 3, 4}), changed, {{K::Deleted, C::Conflict, S::Deleted, S::Changed}}},
      {"deleted by B, changed by A", changed, Rows({0, 1, 3, 4}), {{K::Deleted, C::Conflict, S::Changed, S::Deleted}}},
      {"deleted by A, moved by B",
       Rows({0, 1, 3, 4}),
       Rows({0, 1, 3, 4, 2}),
       {{K::Deleted, C::Conflict, S::Deleted, S::Moved}, {K::Moved, C::Conflict, S::Deleted, S::Moved}}},
      {"moved by B only", o, Rows({0, 1, 3, 4, 2}), {{K::Moved, C::B, S::Unchanged, S::Moved}}},
      {"moved by both behind the same line",
       Rows({0, 1, 3, 4, 2}),
       Rows({0, 1, 3, 4, 2}),
       {{K::Moved, C::Same, S::Moved, S::Moved}}},
      {"moved by both behind different lines",
       Rows({0, 1, 3, 4, 2}),
       Rows({2, 0, 1, 3, 4}),
       {{K::Moved, C::Conflict, S::Moved, S::Moved}}},
      {"the same row added by both",
       Rows({0, 1, 9, 2, 3, 4}),
       Rows({0, 1, 9, 2, 3, 4}),
       {{K::Added, C::Same, S::Added, S::Added}}},
      {"different rows added at one place",
       Rows({0, 1, 8, 9, 2, 3, 4}),
       Rows({0, 1, 7, 2, 3, 4}),
       {{K::Added, C::A, S::Added, S::Absent},
        {K::Added, C::A, S::Added, S::Absent},
        {K::Added, C::B, S::Absent, S::Added}}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const auto result = Compare(o, c.a, c.b);
    EXPECT_EQ(Lines(result->Rows), c.rows);
    EXPECT_TRUE(result->Columns.empty());
  }
}

TEST(ThreeWaySheetComparator, PlacesAndCountsOfLineChanges) {
  const Grid o = Rows({0, 1, 2, 3, 4});
  // Both delete row 2: one change at the origin line, both sides at the gap after their line 1.
  auto r = Compare(o, Rows({0, 1, 3, 4}), Rows({0, 1, 3, 4}));
  ASSERT_EQ(r->Rows.size(), 1u);
  const auto& del = r->Rows->front();
  EXPECT_EQ(del.O, (ThreeWayLineSide{LineState::Unchanged, LinePlace::Line(2)}));
  EXPECT_EQ(del.A, (ThreeWayLineSide{LineState::Deleted, LinePlace::Gap(1)}));
  EXPECT_EQ(del.Count(), 1);

  // The same row added on both sides is one change standing for one line.
  r = Compare(o, Rows({0, 1, 9, 2, 3, 4}), Rows({0, 1, 9, 2, 3, 4}));
  ASSERT_EQ(r->Rows.size(), 1u);
  EXPECT_EQ(r->Rows->front().O, (ThreeWayLineSide{LineState::Absent, LinePlace::Gap(1)}));
  EXPECT_EQ(r->Rows->front().A, (ThreeWayLineSide{LineState::Added, LinePlace::Line(2)}));
  EXPECT_EQ(r->Rows->front().Count(), 1);

  // A's two rows come before B's one; B's side of A's rows is the gap after B's line 1.
  r = Compare(o, Rows({0, 1, 8, 9, 2, 3, 4}), Rows({0, 1, 7, 2, 3, 4}));
  ASSERT_EQ(r->Rows.size(), 3u);
  EXPECT_EQ((*r->Rows)[0].B, (ThreeWayLineSide{LineState::Absent, LinePlace::Gap(1)}));
  EXPECT_EQ((*r->Rows)[2].A, (ThreeWayLineSide{LineState::Absent, LinePlace::Gap(3)}));
  EXPECT_EQ((*r->Rows)[2].B, (ThreeWayLineSide{LineState::Added, LinePlace::Line(2)}));

  // Rows added at the top sit in the origin gap before line 0, which sorts first.
  r = Compare(o, Rows({9, 0, 1, 2, 3}), o);
  ASSERT_EQ(r->Rows.size(), 2u);
  EXPECT_EQ((*r->Rows)[0].Kind, LineChangeKind::Added);
  EXPECT_EQ((*r->Rows)[0].O.Place, LinePlace::Gap(-1));
  EXPECT_EQ((*r->Rows)[1].Kind, LineChangeKind::Deleted);
}

TEST(ThreeWaySheetComparator, CellChangesAreClassedByBothSides) {
  const Grid o = Rows({0, 1, 2});
  Grid a = o, b = o;
  a[0][1] = "same";
  b[0][1] = "same";  // the same change on both sides
  a[1][1] = "mine";
  b[1][1] = "theirs";  // different changes
  a[2][2] = "only A";
  auto r = Compare(o, a, b);
  ASSERT_EQ(r->Cells.size(), 3u);
  EXPECT_EQ((*r->Cells)[0].Class, ThreeWayClass::Same);
  EXPECT_EQ((*r->Cells)[1].Class, ThreeWayClass::Conflict);
  EXPECT_EQ((*r->Cells)[2].Class, ThreeWayClass::A);
  EXPECT_EQ((*r->Cells)[2].B.State, CellState::Unchanged);
  EXPECT_EQ((*r->Cells)[2].B.Cell->Content(), "y2");
  EXPECT_EQ(r->Result(), ThreeWayResult::Both);
  EXPECT_EQ(r->ConflictCount(), 1);

  // A fills a cell empty in the origin and in B: B keeps the origin with a new empty cell at its position.
  Grid withGap = Rows({0, 1, 2}), filled = withGap;
  withGap[1][3] = "";
  filled[1][3] = "new";
  Grid shifted = withGap;
  shifted.insert(shifted.begin(), Row(7));
  r = Compare(withGap, filled, shifted);
  ASSERT_EQ(r->Cells.size(), 1u);
  EXPECT_EQ(r->Cells->front().Class, ThreeWayClass::A);
  EXPECT_EQ(r->Cells->front().B, (ThreeWayCellSide{CellState::Unchanged, Cell(2, 3, "")}));

  // A changed cell in a row B deleted conflicts, B's side names the deletion.
  Grid deleted = Rows({0, 2});
  r = Compare(o, a, deleted);
  const auto it = std::find_if(r->Cells.begin(), r->Cells.end(), [](const auto& c) { return c.O.Row() == 1; });
  ASSERT_NE(it, r->Cells.end());
  EXPECT_EQ(it->Class, ThreeWayClass::Conflict);
  EXPECT_EQ(it->B, (ThreeWayCellSide{CellState::RowDeleted, std::nullopt}));
}

// Cells of unknown value (formulas without cached value) never give a sure class.
TEST(ThreeWaySheetComparator, UnknownValuesGiveTheUnverifiedClasses) {
  const Grid rows = Rows({0, 1, 2});
  // The origin's value unknown in both halves, A and B agree: Same, with the origin unknown.
  auto o = Mutable(rows, "O");
  o->SetUncachedFormulaCells({{1, 1}});
  Grid known = rows;
  known[1][1] = "5";
  auto r = ThreeWaySheetComparator::Compare(o, SheetOf(known, "A"), SheetOf(known, "B"), ComparisonOptions{});
  ASSERT_EQ(r->Cells.size(), 1u);
  EXPECT_EQ(r->Cells->front().Class, ThreeWayClass::Same);
  EXPECT_TRUE(r->Cells->front().UnknownO);
  EXPECT_EQ(r->ResultUnverified(), false);

  // A's value unknown while B only changed the comment: AUnknown.
  auto a = Mutable(rows, "A");
  a->SetUncachedFormulaCells({{1, 1}});
  std::vector<Cell> commented;
  const auto plain = SheetOf(rows);
  for (const auto& c : plain->Cells())
    commented.push_back(c.Row() == 1 && c.Column() == 1 ? Cell(1, 1, c.Content(), std::string("note")) : c);
  const auto b = std::make_shared<const Sheet>("B", commented, nullptr);
  r = ThreeWaySheetComparator::Compare(SheetOf(rows, "O"), a, b, ComparisonOptions{});
  ASSERT_EQ(r->Cells.size(), 1u);
  EXPECT_EQ(r->Cells->front().Class, ThreeWayClass::AUnknown);
  EXPECT_EQ(r->Cells->front().A.State, CellState::Unknown);
  EXPECT_TRUE(r->ResultUnverified());

  // A deletes a row in which B holds a value it cannot know: MaybeChanged, unverified.
  auto unknownB = Mutable(rows, "B");
  unknownB->SetUncachedFormulaCells({{1, 2}});
  r = ThreeWaySheetComparator::Compare(SheetOf(rows, "O"), SheetOf(Rows({0, 2}), "A"), unknownB, ComparisonOptions{});
  ASSERT_EQ(r->Rows.size(), 1u);
  EXPECT_EQ(r->Rows->front().Class, ThreeWayClass::ConflictUnverified);
  EXPECT_EQ(r->Rows->front().B.State, LineState::MaybeChanged);

  // The same row added on both sides, one copy with a formula of unknown value: unverified, two lines.
  const Grid added = Rows({0, 1, 9, 2});
  auto unknownAdded = Mutable(added, "B");
  unknownAdded->SetUncachedFormulaCells({{2, 1}});
  r = ThreeWaySheetComparator::Compare(SheetOf(rows, "O"), SheetOf(added, "A"), unknownAdded, ComparisonOptions{});
  ASSERT_EQ(r->Rows.size(), 1u);
  EXPECT_EQ(r->Rows->front().Class, ThreeWayClass::ConflictUnverified);
  EXPECT_EQ(r->Rows->front().Count(), 2);
  // Compared by formula, no value is unknown.
  ComparisonOptions byFormula;
  byFormula.CompareByFormula = true;
  r = ThreeWaySheetComparator::Compare(SheetOf(rows, "O"), SheetOf(added, "A"), unknownAdded, byFormula);
  EXPECT_EQ(r->Rows->front().Class, ThreeWayClass::Same);
}

// With B's strike styles unknown, strike ranges are compared neither between
// the origin and B nor between A and B; every cell change says so and keeps
// the origin's ranges as read.
TEST(ThreeWaySheetComparator, UnknownStrikeStylesAreCarried) {
  const auto sheet = [](const char* name, std::optional<std::string> strikes, const char* last) {
    return std::make_shared<const Sheet>(
        name,
        std::vector<Cell>{Cell(0, 0, "abc", std::nullopt, std::nullopt, std::move(strikes)), Cell(0, 1, "p"),
                          Cell(1, 0, "k"), Cell(1, 1, "m"), Cell(2, 0, "q"), Cell(2, 1, last)},
        nullptr);
  };
  const auto o = sheet("O", "0-1", "r"), a = sheet("A", "1-2", "r"), b = sheet("B", std::nullopt, "changed");
  const UnknownStrikes strikes{false, false, true};
  const auto r = ThreeWaySheetComparator::Compare(o, a, b, ComparisonOptions{}, nullptr, strikes);
  ASSERT_EQ(r->Cells.size(), 2u);
  EXPECT_EQ((*r->Cells)[0].Class, ThreeWayClass::A);  // A's new strikes; B's missing ones are not a change
  EXPECT_EQ((*r->Cells)[0].O.Strikes(), std::optional<std::string>("0-1"));
  EXPECT_EQ((*r->Cells)[1].Class, ThreeWayClass::B);
  for (const auto& c : r->Cells) EXPECT_EQ(c.UnknownStrikes, strikes);
  EXPECT_FALSE(r->B->Cells().front().Strikes().has_value());
}

// Above 4,000,000 position pairs, added lines pair only along the diagonal.
TEST(ThreeWaySheetComparator, ManyAddedLinesPairOnlyAlongTheDiagonal) {
  Grid o{{"origin"}}, a = o, b = o;
  for (int i = 0; i < 2001; ++i) {
    a.push_back({"r" + std::to_string(i)});
    b.push_back({i % 500 == 0 ? "r" + std::to_string(i) : "r" + std::to_string(i + 1)});
  }
  const auto r = Compare(o, a, b);
  int same = 0;
  for (const auto& c : r->Rows) {
    if (c.Class != ThreeWayClass::Same) continue;
    ++same;
    EXPECT_EQ(c.A.Place.Index, c.B.Place.Index);
  }
  EXPECT_EQ(same, 5);  // rows 0, 500, 1000, 1500, 2000 of both; a common subsequence would pair 2,000
}

TEST(ThreeWaySheetComparator, MatchEqualFollowsTheLongestCommonSubsequenceWalk) {
  std::mt19937 random(5);
  using Content = ThreeWaySheetComparator::LineContent;
  for (int round = 0; round < 400; ++round) {
    const int n = 1 + static_cast<int>(random() % 6), m = 1 + static_cast<int>(random() % 6);
    std::vector<int> as, bs;
    std::vector<std::string> textA, textB;
    for (int i = 0; i < n; ++i)
      as.push_back(10 + i), textA.push_back(std::string(1, static_cast<char>('a' + random() % 3)));
    for (int j = 0; j < m; ++j)
      bs.push_back(20 + j), textB.push_back(std::string(1, static_cast<char>('a' + random() % 3)));
    const auto content = [](const std::string& t) {
      Content c;
      c.Text = t;
      c.Tokens["o0"] = t;
      return c;
    };
    const auto pairs = ThreeWaySheetComparator::MatchEqual(
        as, bs, [&](int x) { return content(textA[static_cast<std::size_t>(x - 10)]); },
        [&](int y) { return content(textB[static_cast<std::size_t>(y - 20)]); });
    // Brute force: the longest common subsequence over every subset of A.
    std::size_t best = 0;
    for (unsigned mask = 0; mask < (1u << n); ++mask) {
      std::size_t j = 0, length = 0;
      bool ok = true;
      for (int i = 0; i < n && ok; ++i) {
        if (!(mask & (1u << i))) continue;
        while (j < textB.size() && textB[j] != textA[static_cast<std::size_t>(i)]) ++j;
        if (j == textB.size())
          ok = false;
        else
          ++j, ++length;
      }
      if (ok) best = std::max(best, length);
    }
    ASSERT_EQ(pairs.size(), best);
    // The walk: at a mismatch, drop A's line when that keeps the longest subsequence.
    std::size_t i = 0, j = 0, k = 0;
    const auto lcs = [&](std::size_t from, std::size_t to) {
      std::vector<std::vector<int>> l(n + 1, std::vector<int>(m + 1, 0));
      for (int x = n - 1; x >= 0; --x)
        for (int y = m - 1; y >= 0; --y)
          l[x][y] = textA[x] == textB[y] ? l[x + 1][y + 1] + 1 : std::max(l[x + 1][y], l[x][y + 1]);
      return l[from][to];
    };
    while (i < textA.size() && j < textB.size()) {
      if (textA[i] == textB[j]) {
        ASSERT_LT(k, pairs.size());
        EXPECT_EQ(pairs[k].A, static_cast<int>(i));
        EXPECT_EQ(pairs[k].B, static_cast<int>(j));
        EXPECT_FALSE(pairs[k].Unverified);
        ++i, ++j, ++k;
      } else if (lcs(i + 1, j) >= lcs(i, j + 1)) {
        ++i;
      } else {
        ++j;
      }
    }
  }
}

TEST(ThreeWaySheetComparator, LineContentEncodesCellsByOriginPositionAndUnknownKeysMatchAnything) {
  // A row with ab in origin column 0 and an empty cell commented n in origin column 2.
  const auto sheet = std::make_shared<const Sheet>(
      "S", std::vector<Cell>{Cell(0, 0, "ab"), Cell(0, 1, "", std::string("n"))}, nullptr);
  const SheetGrid grid(sheet);
  const ThreeWayAxis columns({{0, 0}, {1, -1}, {2, 1}}, {{1}, {}}, {});
  const auto content = ThreeWaySheetComparator::LineContentOf(grid.Row(0), {}, true, columns, false, true);
  EXPECT_EQ(content.Text, "o0:2,ab-,-,-,-,;o2:0,1,n-,-,-,;|");

  ThreeWaySheetComparator::LineContent x, y;
  x.Tokens = {{"o0", "1"}, {"o1", "2"}};
  y.Tokens = {{"o0", "1"}};
  y.UnknownKeys = {"o1"};
  EXPECT_TRUE(x.SameAs(y));
  EXPECT_TRUE(y.SameAs(x));
  y.Tokens["o2"] = "3";
  EXPECT_FALSE(x.SameAs(y));
  EXPECT_FALSE(y.SameAs(x));
}

TEST(ThreeWaySheetComparator, HalvesRunUnderTheirOwnLabelsAndProgressEndsAtOne) {
  auto o = Mutable(Rows({0, 1}), "O");
  Ruvex::Core::Testing::SetCharts(*o, {Ruvex::Core::Testing::Chart(0, 0, "t", {})});
  std::vector<std::string> labels;
  auto observing = LowMemoryFallback::Observe(
      [&](const LowMemoryFallbackEvent& e) { labels.push_back(e.BookA->first + e.BookB->first); });
  auto books = LowMemoryFallback::WithBooks({{"O", "o"}, {"A", "a"}, {"B", "b"}});
  ChartComparator::ScopedFaultProbe probe([](const SheetComparison&) {
    LowMemoryFallback::Raise({"S", "S", LowMemoryReason::TableLimit, nullptr, std::nullopt, std::nullopt});
  });
  std::vector<double> progress;
  Ruvex::Core::Common::ProgressFunction sink([&](double v) { progress.push_back(v); });
  ThreeWaySheetComparator::Compare(o, SheetOf(Rows({0, 1}), "A"), SheetOf(Rows({0, 2}), "B"), ComparisonOptions{},
                                   &sink);
  EXPECT_EQ(labels, (std::vector<std::string>{"OA", "OB"}));
  ASSERT_FALSE(progress.empty());
  EXPECT_EQ(progress.back(), 1.0);
  EXPECT_TRUE(std::is_sorted(progress.begin(), progress.end()));
}

TEST(ThreeWaySheetComparator, NullArgumentsAreNamed) {
  const auto s = SheetOf(Rows({0}));
  const auto named = [](auto call) {
    try {
      call();
    } catch (const Ruvex::Core::Common::ArgumentException& e) {
      return e.ParamName();
    }
    return std::string();
  };
  EXPECT_EQ(named([&] { ThreeWaySheetComparator::Compare(nullptr, s, s, ComparisonOptions{}); }), "o");
  EXPECT_EQ(named([&] { ThreeWaySheetComparator::Compare(s, s, nullptr, ComparisonOptions{}); }), "b");
  EXPECT_EQ(named([&] { ThreeWaySheetComparator::Compose(nullptr, nullptr, false); }), "oa");
}

TEST(ThreeWayLineRuns, RunsJoinNeighbouringChangesWithTheSameMark) {
  const Grid o = Rows({0, 1, 2, 3, 4, 5});
  // Three rows deleted by A alone: one run.
  auto r = Compare(o, Rows({0, 4, 5}), o);
  auto runs = ThreeWayLineRuns::Of(*r->Rows);
  ASSERT_EQ(runs.size(), 1u);
  EXPECT_EQ(runs[0].first.O.Place.Index, 1);
  EXPECT_EQ(runs[0].second.O.Place.Index, 3);
  // Two neighbouring rows, one deleted by A and one by both: two runs.
  r = Compare(o, Rows({0, 3, 4, 5}), Rows({0, 1, 3, 4, 5}));
  EXPECT_EQ(ThreeWayLineRuns::Of(*r->Rows).size(), 2u);
  // A deletes and B moves the same row: the second change is the same line.
  r = Compare(o, Rows({0, 1, 3, 4, 5}), Rows({0, 1, 3, 4, 5, 2}));
  ASSERT_EQ(r->Rows.size(), 2u);
  EXPECT_TRUE(ThreeWayLineRuns::SameLine((*r->Rows)[0], (*r->Rows)[1]));
  runs = ThreeWayLineRuns::Of(*r->Rows);
  ASSERT_EQ(runs.size(), 1u);
  EXPECT_EQ(runs[0].first.Kind, LineChangeKind::Deleted);
  EXPECT_TRUE(ThreeWayLineRuns::Of({}).empty());
}
