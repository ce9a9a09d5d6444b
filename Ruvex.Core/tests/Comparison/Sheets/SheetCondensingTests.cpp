// Comparing in condensed lines gives what comparing the whole sheets gives:
// random sparse sheet pairs with long empty stretches, under a short empty-run
// cut so that stretches of a few dozen lines are condensed, against the whole
// comparison; and a pair of corner cells keeps runs, not a million entries.

#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "Ruvex.Core/Common/ProcessorCount.h"
#include "Ruvex.Core/Comparison/Sheets/SheetComparator.h"
#include "Ruvex.Core/Comparison/Sheets/SheetCondensing.h"
#include "Ruvex.Core/tests/Comparison/ComparisonFixtures.h"

namespace Ruvex::Core::Comparison {
namespace {

using Model::Cell;
using Model::SheetObject;
using Model::SheetObjectKind;

// Blocks of cells far apart, from few distinct texts (so that alignments tie),
// with comments, uncached formulas and a shape now and then.
struct SparseSheets {
  // Each draw advances this one generator, so the order and number of draws fix the test data.
  // Adding a draw anywhere changes all the sheets that come after it.
  std::mt19937 random;
  explicit SparseSheets(unsigned seed) : random(seed) {}

  // The remainder puts the result in 0 to n - 1, so Below(5) can index the five texts directly. n
  // must be positive, because zero would divide by zero.
  int Below(int n) { return static_cast<int>(random() % static_cast<unsigned>(n)); }

  // Each block is a (first row, height) pair and gets its own starting column, while the width is
  // shared. The blocks are filled in list order from the shared generator, so two calls that start
  // from the same state draw the same texts for as long as their block heights agree, wherever the
  // blocks lie.
  SheetPtr Make(const std::string& name, const std::vector<std::pair<int, int>>& blocks, int width,
                std::vector<SheetObject> objects, bool uncached) {
    std::vector<Cell> cells;
    std::vector<Model::Sheet::CellPosition> unknown;
    const char* texts[] = {"a", "b", "c", "1", "2"};
    for (const auto& [row, height] : blocks) {
      // About one block in three starts far right, at column 60 to 459, and the others at 0 to 3.
      // This leaves long empty stretches between columns as well as between rows.
      const int column = Below(3) == 0 ? 60 + Below(400) : Below(4);
      for (int r = row; r < row + height; ++r) {
        for (int c = column; c < column + width; ++c) {
          // A quarter of the positions stay empty, so a row or column inside a block can also turn
          // out blank.
          if (Below(4) == 0) continue;
          if (Below(20) == 0) {
            cells.emplace_back(r, c, texts[Below(5)], std::string("n") + texts[Below(2)]);
          } else {
            cells.emplace_back(r, c, texts[Below(5)]);
          }
          // The draw happens only when uncached is set, so the flag also changes which texts
          // follow. Only positions that received a cell are listed here.
          if (uncached && Below(30) == 0) unknown.emplace_back(r, c);
        }
      }
    }
    auto sheet = std::make_shared<Model::Sheet>(name, std::move(cells),
                                                std::make_shared<const std::vector<SheetObject>>(std::move(objects)));
    if (!unknown.empty()) sheet->SetUncachedFormulaCells(std::move(unknown));
    return sheet;
  }

  // B: A's blocks shifted, some dropped, some added, some changed.
  std::pair<SheetPtr, SheetPtr> Pair() {
    // A's blocks are 1 to 5 rows high and start 20 to 519 rows apart, so they don't overlap and at
    // least 15 empty rows lie between neighbours, well over the threshold of 4 used below.
    std::vector<std::pair<int, int>> blocksA, blocksB;
    int row = Below(40);
    const int count = 2 + Below(4);
    for (int k = 0; k < count; ++k) {
      blocksA.push_back({row, 1 + Below(5)});
      row += 20 + Below(500);
    }
    for (const auto& [r, h] : blocksA) {
      if (Below(5) == 0) continue;
      // The shift runs from -10 to +19 and is clamped at row 0: a block at row 3 with a draw of 0
      // would land on -7 and goes to 0. Neighbours can overlap or change order, since blocks at 0
      // and 20 may move to 19 and 10.
      blocksB.push_back({std::max(0, r + Below(30) - 10), h});
    }
    // By now row lies past A's last block, so the added block starts beyond all of A's content.
    if (Below(2) == 0) blocksB.push_back({row + Below(200), 1 + Below(3)});
    const int width = 1 + Below(4);
    // Both sheets get this same list, so the shape stays at the starting row of A's last block
    // even when B's copy of that block has moved or gone.
    std::vector<SheetObject> objects;
    if (Below(4) == 0)
      objects.emplace_back(SheetObjectKind::Shape, blocksA.back().first, 1, "s", "rect", 1, 1, std::nullopt,
                           std::nullopt);
    // The seed comes from the generator itself, so successive pairs differ while both sheets of
    // one pair start from the same state.
    const unsigned seed = static_cast<unsigned>(random());
    random.seed(seed);
    // The uncached flag is the first draw after seeding, made before Make runs. B's flag is drawn
    // from the same state, so either both sheets may hold uncached formulas or neither does.
    auto a = Make("S", blocksA, width, objects, Below(3) == 0);
    random.seed(seed);  // the same texts where the blocks agree
    auto b = Make("S", blocksB, width, objects, Below(3) == 0);
    return {a, b};
  }
};

// Pairs and scores are compared element by element through ToVector, not through their runs, so
// the two results may split the same content into different runs. The checks are non-fatal, so one
// failing case reports every field that differs.
void ExpectSame(const SheetComparison& whole, const SheetComparison& condensed, const std::string& what) {
  EXPECT_EQ(whole.RowPairs->ToVector(), condensed.RowPairs->ToVector()) << what;
  EXPECT_EQ(whole.ColumnPairs->ToVector(), condensed.ColumnPairs->ToVector()) << what;
  EXPECT_EQ(whole.RedundantRows.A->ToVector(), condensed.RedundantRows.A->ToVector()) << what;
  EXPECT_EQ(whole.RedundantRows.B->ToVector(), condensed.RedundantRows.B->ToVector()) << what;
  EXPECT_EQ(whole.RedundantColumns.A->ToVector(), condensed.RedundantColumns.A->ToVector()) << what;
  EXPECT_EQ(whole.RedundantColumns.B->ToVector(), condensed.RedundantColumns.B->ToVector()) << what;
  EXPECT_EQ(whole.RowScores->ToVector(), condensed.RowScores->ToVector()) << what;
  EXPECT_EQ(whole.ColumnScores->ToVector(), condensed.ColumnScores->ToVector()) << what;
  EXPECT_EQ(*whole.MovedRows, *condensed.MovedRows) << what;
  EXPECT_EQ(*whole.MovedColumns, *condensed.MovedColumns) << what;
  EXPECT_TRUE(*whole.DiffCells == *condensed.DiffCells) << what;
  EXPECT_TRUE(*whole.UnknownCells == *condensed.UnknownCells) << what;
  EXPECT_TRUE(*whole.ObjectDiffs == *condensed.ObjectDiffs) << what;
  EXPECT_TRUE(*whole.SameObjects == *condensed.SameObjects) << what;
  EXPECT_EQ(whole.HasDiff(), condensed.HasDiff()) << what;
}

TEST(SheetCondensing, CondensedComparisonsAreTheWholeOnes) {
  struct Setting {
    const char* name;
    void (*apply)(ComparisonOptions&);
  };
  // Each entry changes the default options in place. The lambdas capture nothing, which is what
  // lets them convert to the plain function pointer in Setting.
  const Setting settings[] = {
      {"default", [](ComparisonOptions&) {}},
      {"weak-match release", [](ComparisonOptions& o) { o.WeakMatchReleaseFloor = 0.7; }},
      {"both orders", [](ComparisonOptions& o) { o.TryBothOrders = true; }},
      {"formulas, no rarity", [](ComparisonOptions& o) { o.CompareByFormula = true, o.UseRarityWeight = false; }},
      {"columns by index", [](ComparisonOptions& o) { o.ConsiderColumnGaps = false; }},
      {"save memory", [](ComparisonOptions& o) { o.MemoryMode = MemoryMode::SaveMemory; }},
      {"small release budget",
       [](ComparisonOptions& o) { o.WeakMatchReleaseFloor = 0.9, o.MoveReleaseBudgetPairs = 60; }},
      {"every one-sided line a candidate", [](ComparisonOptions& o) { o.MoveFloor = 0, o.UseRarityWeight = false; }},
  };
  // Two processor counts, 60 rounds and 8 settings make 960 cases, so the last check needs at
  // least 321 that really condensed.
  int condensedRuns = 0, cases = 0;
  for (const unsigned processors : {1u, 4u}) {
    const Common::ProcessorCount::Override threads(processors);
    // The seed depends on the processor count (7919 and 31676), so the two passes run on different
    // sheet pairs.
    SparseSheets make(processors * 7919u);
    for (int round = 0; round < 60; ++round) {
      const auto [a, b] = make.Pair();
      for (const Setting& setting : settings) {
        ComparisonOptions options;
        options.EmptyRunThreshold = 4;
        setting.apply(options);
        const std::string what = std::string(setting.name) + ", round " + std::to_string(round) + ", " +
                                 std::to_string(processors) + " processors";
        // This must run before the override below exists, so that the lowered minimum can't affect
        // the reference result. The override's scope ends with each setting, which keeps the next
        // reference clear of it too.
        const auto whole = SheetComparator::Compare(a, b, options);
        const SheetCondensing::MinimumOverride condenseAll(1);
        const auto condensed = SheetComparator::CompareCondensed(a, b, options);
        ++cases;
        // An empty result means the pair was not condensed. It still counts as a case, so too many
        // of these fail the final check.
        if (!condensed) continue;
        ++condensedRuns;
        ExpectSame(*whole, *condensed, what);
      }
    }
  }
  // Many cases condense (the test means something); the others fall back to the whole sheets.
  EXPECT_GT(condensedRuns, cases / 3) << condensedRuns << " of " << cases;
}

// The cuts follow the lines either side holds, uncached formulas included,
// and lines far past any sheet's last address cut as near ones do.
TEST(SheetCondensing, CutsFollowTheLinesEitherSideHolds) {
  using Cuts = std::vector<std::pair<int, int>>;  // (first removed line, count)
  struct Case {
    const char* name;
    std::vector<Cell> a, b;
    std::vector<Model::Sheet::CellPosition> uncachedB;
    Cuts rows, columns;
  };
  // Still below the int maximum of 2147483647, with room for small offsets to be added without
  // overflow.
  constexpr int far = 2000000000;
  // With a threshold of 4, five lines stay on each side of a held line. In the first case rows 0,
  // 50, 100 and 300 are held: after row 0, rows 1 to 5 stay, 6 to 44 go (39 lines) and 45 to 49
  // stay before row 50. Nothing is cut after the last held line.
  const Case cases[] = {
      {"rows of both sides and an uncached formula",
       {Cell(0, 0, "x"), Cell(100, 1, "y")},
       {Cell(50, 0, "x")},
       {{300, 2}},
       {{6, 39}, {56, 39}, {106, 189}},
       {}},
      {"columns of both sides and an uncached formula",
       {Cell(0, 0, "x"), Cell(1, 70, "y")},
       {Cell(0, 30, "x")},
       {{1, 40000}},
       {},
       {{6, 19}, {36, 29}, {76, 39919}}},
      {"a line far past the last address",
       {Cell(0, 0, "x"), Cell(far, 0, "y")},
       {Cell(10, 0, "x")},
       {},
       {{16, far - 21}},
       {}},
      {"an uncached formula far past the last address",
       {Cell(0, 0, "x")},
       {Cell(20, 3, "x")},
       {{far, 3}, {40, 3}},
       {{6, 9}, {26, 9}, {46, far - 51}},
       {}},
  };
  for (const Case& c : cases) {
    const auto a = Testing::FromCells("S", c.a);
    const auto b = Testing::FromCells("S", c.b);
    b->SetUncachedFormulaCells(c.uncachedB);
    ComparisonOptions options;
    options.EmptyRunThreshold = 4;
    const SheetCondensing::MinimumOverride condenseAll(1);
    const auto plan = SheetCondensing::Plan(a, b, options);
    // Fatal on purpose, since the plan is dereferenced right after.
    ASSERT_TRUE(plan) << c.name;
    const auto cutsOf = [](const SheetCondensing::AxisMap& map) {
      Cuts out;
      for (const auto& cut : map.Cuts) out.emplace_back(cut.First, cut.Count);
      return out;
    };
    EXPECT_EQ(cutsOf(plan->Rows()), c.rows) << c.name;
    EXPECT_EQ(cutsOf(plan->Columns()), c.columns) << c.name;
  }
}

// No minimum override here: the default options alone must give a plan. All 1048576 rows pair in
// one run, and the scores need at most three, enough for the first row, the empty middle and the
// last row. Only A1 differs, and no row is left unpaired.
TEST(SheetCondensing, CornerCellsKeepRunsNotAMillionLines) {
  const auto a = Testing::FromCells("S", {Cell(0, 0, "1"), Cell(1048575, 16383, "x")});
  const auto b = Testing::FromCells("S", {Cell(0, 0, "2"), Cell(1048575, 16383, "x")});
  ASSERT_TRUE(SheetCondensing::Plan(a, b, ComparisonOptions{}));
  const auto c = SheetComparator::Compare(a, b, ComparisonOptions{});
  EXPECT_EQ(c->RowPairs.size(), 1048576u);
  EXPECT_EQ(c->RowPairs->Runs().size(), 1u);
  EXPECT_EQ(c->ColumnPairs->Runs().size(), 1u);
  EXPECT_LE(c->RowScores->Runs().size(), 3u);
  ASSERT_EQ(c->DiffCells.size(), 1u);
  EXPECT_EQ(c->DiffCells->front().A.Address(), "A1");
  EXPECT_TRUE(c->RedundantRows.A.empty() && c->RedundantRows.B.empty());
}

}  // namespace
}  // namespace Ruvex::Core::Comparison
