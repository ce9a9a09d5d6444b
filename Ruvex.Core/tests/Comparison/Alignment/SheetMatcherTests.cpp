#include <gtest/gtest.h>

#include <atomic>
#include <random>

#include "Ruvex.Core/Common/ArrayPool.h"
#include "Ruvex.Core/Common/MemoryGuard.h"
#include "Ruvex.Core/Common/Platform/LargeBlockCache.h"
#include "Ruvex.Core/Common/ProcessorCount.h"
#include "Ruvex.Core/Comparison/Alignment/LowMemoryFallback.h"
#include "Ruvex.Core/Comparison/Alignment/ProductLineCostModel.h"
#include "Ruvex.Core/Comparison/Alignment/SheetMatcher.h"
#include "Ruvex.Core/Matching/Pairings.h"
#include "Ruvex.Core/tests/Comparison/SheetBuilder.h"

using namespace Ruvex::Core::Comparison;
using Ruvex::Core::Common::ProcessorCount;
using Ruvex::Core::Common::Platform::LargeBlockCache;
using Ruvex::Core::Matching::Correspondence;
using Ruvex::Core::Matching::Pairing;

namespace {

// Counts the problems it is asked for.
class CountingModel : public ILineCostModel {
 public:
  explicit CountingModel(const ComparisonOptions& options) : inner_(options, true) {}
  LineMatchingProblem Build(Axis axis, const SheetGrid& a, const SheetGrid& b, const Pairing* cross) override {
    ++builds;
    return inner_.Build(axis, a, b, cross);
  }
  int builds = 0;

 private:
  ProductLineCostModel inner_;
};

using Rows = std::vector<std::vector<std::string>>;

Rows RandomRows(std::mt19937& random, int rows, int columns) {
  Rows result(static_cast<std::size_t>(rows));
  for (auto& row : result)
    for (int c = 0; c < columns; ++c) row.push_back("v" + std::to_string(random() % 40));
  return result;
}

bool Has(const Pairing& pairs, int a, int b) {
  return std::find(pairs.begin(), pairs.end(), Correspondence{a, b}) != pairs.end();
}

}  // namespace

TEST(SheetMatcher, RecoversInsertedRowsAndColumns) {
  std::mt19937 random(3);
  const Rows a = RandomRows(random, 30, 6);
  Rows b = a;
  b.insert(b.begin() + 10, {"new", "row", "here", "x", "y", "z"});
  b.erase(b.begin() + 20);
  for (auto& row : b) row.insert(row.begin() + 2, "c" + std::to_string(random() % 3));
  const SheetGrid ga(SheetBuilder::FromRows(a)), gb(SheetBuilder::FromRows(b));
  ComparisonOptions options;
  ProductLineCostModel model(options, true);
  const auto [rows, columns] = SheetMatcher::Match(ga, gb, options, model, nullptr, nullptr);
  EXPECT_NO_THROW(Ruvex::Core::Matching::Pairings::Validate(rows, 30, 30, "rows"));
  EXPECT_TRUE(Has(columns, 1, 1) && Has(columns, 2, 3) && Has(columns, -1, 2));
  EXPECT_TRUE(Has(rows, 9, 9) && Has(rows, -1, 10) && Has(rows, 10, 11) && Has(rows, 19, -1) && Has(rows, 20, 20));
}

TEST(SheetMatcher, HowManyAxisSolvesRun) {
  std::mt19937 random(4);
  const Rows a = RandomRows(random, 12, 5);
  const SheetGrid ga(SheetBuilder::FromRows(a)), gb(SheetBuilder::FromRows(a));
  struct Case {
    const char* what;
    bool rowGaps, columnGaps, bothOrders;
    int maxIterations, builds;
  } cases[] = {
      {"equal sheets converge after one step", true, true, false, 10, 4},
      {"no column gaps: no alternation", true, false, false, 10, 1},
      {"one iteration or fewer: initial solves only", true, true, false, 0, 2},
      // Equal sheets: the rows-first step asks for the rows and the columns given
      // the pairings the columns-first step solved them for; both solves are reused.
      {"both orders agreeing: no total cost", true, true, true, 10, 4},
  };
  for (const auto& c : cases) {
    ComparisonOptions options;
    options.ConsiderRowGaps = c.rowGaps;
    options.ConsiderColumnGaps = c.columnGaps;
    options.TryBothOrders = c.bothOrders;
    options.MaxRcIterations = c.maxIterations;
    CountingModel model(options);
    const auto [rows, columns] = SheetMatcher::Match(ga, gb, options, model, nullptr, nullptr);
    EXPECT_EQ(model.builds, c.builds) << c.what;
    EXPECT_EQ(rows.size(), 12u) << c.what;
    if (!c.columnGaps) {
      EXPECT_TRUE(Has(columns, 4, 4)) << c.what;
    }
  }
}

TEST(SheetMatcher, TotalCostChargesEveryCellOnce) {
  const SheetGrid a(SheetBuilder::FromRows({{"k", "1"}, {"x", "2"}}));
  const SheetGrid b(SheetBuilder::FromRows({{"k", "1"}}));
  ProductLineCostModel model(ComparisonOptions{}, true);
  const SheetMatcher::Pairings aligned{{{0, 0}, {1, -1}}, {{0, 0}, {1, 1}}};
  const auto rowsOnly = model.Build(Axis::Row, a, b, &aligned.second);
  EXPECT_EQ(SheetMatcher::TotalCost(a, b, aligned, model), rowsOnly.LinesA[1]->Weight());
  EXPECT_EQ(SheetMatcher::TotalCost(a, a, {{{0, 0}, {1, 1}}, {{0, 0}, {1, 1}}}, model), 0.0);
}

TEST(SheetMatcher, SameAnswerAtOneAndFourProcessors) {
  std::mt19937 random(8);
  const Rows a = RandomRows(random, 700, 7);
  Rows b = a;
  b.erase(b.begin() + 100, b.begin() + 140);
  const Rows moved(b.begin() + 300, b.begin() + 330);
  b.erase(b.begin() + 300, b.begin() + 330);
  b.insert(b.begin() + 50, moved.begin(), moved.end());
  for (int k = 0; k < 25; ++k) b.insert(b.begin() + static_cast<int>(random() % b.size()), RandomRows(random, 1, 7)[0]);
  const SheetGrid ga(SheetBuilder::FromRows(a)), gb(SheetBuilder::FromRows(b));
  ComparisonOptions options;
  options.TryBothOrders = true;
  SheetMatcher::Pairings answers[2];
  for (const int processors : {1, 4}) {
    ProcessorCount::Override count(processors);
    ProductLineCostModel model(options, true);
    answers[processors == 4] = SheetMatcher::Match(ga, gb, options, model, nullptr, nullptr);
  }
  EXPECT_EQ(answers[0], answers[1]);
}

// Solves side by side tell their ends as solves in turn do: the progress
// rises, and to the same end, whether or not they ran side by side.
TEST(SheetMatcher, ProgressOfSolvesSideBySideEndsAsInTurn) {
  std::mt19937 random(11);
  const Rows a = RandomRows(random, 800, 6);
  Rows b = a;
  b.erase(b.begin() + 300, b.begin() + 320);
  for (int k = 0; k < 15; ++k) b.insert(b.begin() + static_cast<int>(random() % b.size()), RandomRows(random, 1, 6)[0]);
  const SheetGrid ga(SheetBuilder::FromRows(a)), gb(SheetBuilder::FromRows(b));
  for (const bool bothOrders : {false, true}) {
    ComparisonOptions options;
    options.TryBothOrders = bothOrders;
    std::vector<double> reported[2];
    for (const int processors : {1, 4}) {
      ProcessorCount::Override count(processors);
      auto& values = reported[processors == 4];
      Ruvex::Core::Common::ProgressFunction sink([&values](double x) { values.push_back(x); });
      MatchProgress progress(&sink, 1.0, 1.0, bothOrders ? 3 : 2, bothOrders ? 3 : 2);
      ProductLineCostModel model(options, true);
      SheetMatcher::Match(ga, gb, options, model, &progress, nullptr);
    }
    for (const auto& values : reported) {
      ASSERT_FALSE(values.empty()) << bothOrders;
      EXPECT_TRUE(std::is_sorted(values.begin(), values.end())) << bothOrders;
    }
    EXPECT_EQ(reported[0].back(), reported[1].back()) << bothOrders;
  }
}

// Solves of both axes run side by side with a processor to spare. One that
// falls back to the linear-memory matcher there makes its pair run again in
// turn: the answer, the one low-memory event and its axis are those of one processor.
TEST(SheetMatcher, SideBySideSolvesFallBackAsInTurn) {
  std::mt19937 random(10);
  const Rows a = RandomRows(random, 600, 6);
  Rows b = a;
  b.erase(b.begin() + 200, b.begin() + 230);
  for (int k = 0; k < 20; ++k) b.insert(b.begin() + static_cast<int>(random() % b.size()), RandomRows(random, 1, 6)[0]);
  for (auto& row : b) row.insert(row.begin() + 3, "new");
  const SheetGrid ga(SheetBuilder::FromRows(a)), gb(SheetBuilder::FromRows(b));
  struct Case {
    const char* what;
    bool fullTable;
    std::size_t events;
  } cases[] = {{"banded", false, 0}, {"full table, rows fall back", true, 1}};
  for (const auto& c : cases) {
    ComparisonOptions options;
    options.TryBothOrders = true;
    options.DisableBandedSolve = c.fullTable;
    SheetMatcher::Pairings answers[2];
    std::vector<bool> switched[2];
    std::size_t events[2] = {0, 0};
    for (const int processors : {1, 4}) {
      const int k = processors == 4;
      ProcessorCount::Override count(processors);
      // Room for the column tables (7 x 7) but not for a row table (600 x 590),
      // none of which an earlier test left in the pool.
      Ruvex::Core::Common::ArrayPool::Trim();
      Ruvex::Core::Common::MemoryGuard::AvailableOverride room(64ull * 1024 * 1024 + 64 * 1024);
      auto observing = LowMemoryFallback::Observe([&](const LowMemoryFallbackEvent&) { ++events[k]; });
      ProductLineCostModel model(options, true);
      LowMemorySwitch lowMemory("A", "B");
      answers[k] = SheetMatcher::Match(ga, gb, options, model, nullptr, &lowMemory);
      switched[k] = {lowMemory.HasSwitched(Axis::Row), lowMemory.HasSwitched(Axis::Column)};
    }
    EXPECT_EQ(answers[0], answers[1]) << c.what;
    EXPECT_EQ(events[0], c.events) << c.what;
    EXPECT_EQ(events[1], c.events) << c.what;
    EXPECT_EQ(switched[0], switched[1]) << c.what;
  }
}

// Equal sheets are answered without solving; the answer must be the one the
// solves give (CountingModel cannot tell that the sides are equal, so it solves).
TEST(SheetMatcher, EqualSheetsAnswerAsTheSolvesWould) {
  std::mt19937 random(9);
  Rows a = RandomRows(random, 40, 6);
  a.insert(a.begin() + 10, 300, std::vector<std::string>(6, ""));  // a long empty run is compressed
  a[5][2] = "", a[20][0] = "";
  a.push_back({"", "", "", "", "", "", "", "tail"});  // a column holding one cell
  struct Case {
    const char* what;
    bool rowGaps, columnGaps, bothOrders, saveMemory;
    int maxIterations;
  } cases[] = {
      {"defaults", true, true, false, false, 10},           {"no column gaps", true, false, false, false, 10},
      {"no row gaps", false, true, false, false, 10},       {"both orders", true, true, true, false, 10},
      {"initial solves only", true, true, false, false, 0}, {"memory-saving mode", true, true, false, true, 10},
  };
  for (const auto& c : cases) {
    ComparisonOptions options;
    options.ConsiderRowGaps = c.rowGaps;
    options.ConsiderColumnGaps = c.columnGaps;
    options.TryBothOrders = c.bothOrders;
    options.MaxRcIterations = c.maxIterations;
    if (c.saveMemory) options.MemoryMode = MemoryMode::SaveMemory;
    const SheetGrid ga(SheetBuilder::FromRows(a, "A")), gb(SheetBuilder::FromRows(a, "B"));
    ProductLineCostModel model(options, true);
    EXPECT_TRUE(model.SidesAreEqualAndExact(ga, gb)) << c.what;
    CountingModel solving(options);
    EXPECT_EQ(SheetMatcher::Match(ga, gb, options, model, nullptr, nullptr),
              SheetMatcher::Match(ga, gb, options, solving, nullptr, nullptr))
        << c.what;
    EXPECT_GT(solving.builds, 0) << c.what;
  }

  Rows b = a;
  b[30][3] = "changed";
  const SheetGrid ga(SheetBuilder::FromRows(a)), gb(SheetBuilder::FromRows(b));
  ComparisonOptions options;
  ProductLineCostModel model(options, true);
  EXPECT_FALSE(model.SidesAreEqualAndExact(ga, gb));
  options.RowWeightFactorsB = WeightFactorMap({{3, 2.0}});
  ProductLineCostModel weighted(options, true);
  EXPECT_FALSE(weighted.SidesAreEqualAndExact(ga, SheetGrid(SheetBuilder::FromRows(a))));
  // A row too heavy for its sums to stay exact.
  options.RowWeightFactorsA = options.RowWeightFactorsB = WeightFactorMap({{3, 1e12}});
  ProductLineCostModel heavy(options, true);
  EXPECT_FALSE(heavy.SidesAreEqualAndExact(ga, SheetGrid(SheetBuilder::FromRows(a))));
}

namespace {

// Keeps the bytes the large-block cache held idle when the first problem was built.
class KeptAtBuildModel : public ILineCostModel {
 public:
  explicit KeptAtBuildModel(const ComparisonOptions& options) : inner_(options, true) {}
  LineMatchingProblem Build(Axis axis, const SheetGrid& a, const SheetGrid& b, const Pairing* cross) override {
    if (!built_.exchange(true)) keptAtFirstBuild = LargeBlockCache::Shared().KeptBytes();
    return inner_.Build(axis, a, b, cross);
  }
  bool PrepareConcurrentBuilds(const SheetGrid& a, const SheetGrid& b) override {
    return inner_.PrepareConcurrentBuilds(a, b);
  }
  std::size_t keptAtFirstBuild = 0;

 private:
  ProductLineCostModel inner_;
  std::atomic<bool> built_{false};
};

}  // namespace

// A large block freed before the solves (by reading a big sheet, say) is given
// back before they start instead of lying idle through them, in turn or side by side.
TEST(SheetMatcher, SolvesStartWithoutIdleLargeBlocks) {
  std::mt19937 random(13);
  // Enough cells for the solves to run side by side at four processors.
  const Rows a = RandomRows(random, 500, 6);
  Rows b = a;
  b.erase(b.begin() + 100, b.begin() + 110);
  const SheetGrid ga(SheetBuilder::FromRows(a)), gb(SheetBuilder::FromRows(b));
  auto& cache = LargeBlockCache::Shared();
  for (const int processors : {1, 4}) {
    ProcessorCount::Override count(processors);
    cache.Release();
    void* block = cache.Allocate(LargeBlockCache::Threshold + 1);
    ASSERT_NE(block, nullptr);
    ASSERT_TRUE(cache.Free(block));
    ASSERT_GT(cache.KeptBytes(), 0u);
    ComparisonOptions options;
    KeptAtBuildModel model(options);
    SheetMatcher::Match(ga, gb, options, model, nullptr, nullptr);
    EXPECT_EQ(model.keptAtFirstBuild, 0u) << processors;
  }
}
