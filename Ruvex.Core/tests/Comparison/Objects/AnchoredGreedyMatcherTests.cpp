/*
 * Runs the matcher against a slow oracle on small random lists, then pins down two edge cases on
 * fixed data: candidates beyond the distance limit and costs that are NaN. A last test covers the
 * order in which results are displayed. The matcher takes its anchors, index maps, acceptance test
 * and cost as callables, so plain local structs stand in for sheet objects. Paired items are
 * handed to a callback and leave both lists.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <limits>
#include <random>

#include "Ruvex.Core/Comparison/Objects/AnchoredGreedyMatcher.h"

using namespace Ruvex::Core::Comparison;

namespace {
struct Item {
  int id, row, col, kind;
};
CellAnchor AnchorOf(const Item& i) { return {i.row, i.col}; }
int Identity(int x) { return x; }
}  // namespace

// Brute force: repeatedly take the cheapest remaining candidate (ties by A then B
// position in the original lists); must equal the sorted greedy walk.
TEST(AnchoredGreedyMatcher, MatchesRepeatedCheapestChoiceOracle) {
  // The fixed seed makes a failing round reproducible.
  std::mt19937 rng(11);
  for (int round = 0; round < 200; ++round) {
    std::vector<Item> a, b;
    // Sizes run from 0 to 5, so rounds with an empty side occur as well.
    const int na = rng() % 6, nb = rng() % 6;
    for (int i = 0; i < na; ++i) a.push_back({i, int(rng() % 5), int(rng() % 5), int(rng() % 2)});
    for (int j = 0; j < nb; ++j) b.push_back({100 + j, int(rng() % 5), int(rng() % 5), int(rng() % 2)});
    const auto accept = [](const Item& x, const Item& y) { return x.kind == y.kind; };
    // Adds 0, 0.5 or 1 to the distance: ids 1 and 100 give 101 % 3 = 2, so 1.0. A pair at distance
    // 4 can therefore pass the distance check and still fail the cost check.
    const auto cost = [](const Item& x, const Item& y, double d) { return d + ((x.id + y.id) % 3) * 0.5; };
    const double limit = 4;

    std::vector<std::pair<int, int>> expected;
    std::vector<char> ua(na, 0), ub(nb, 0);
    while (true) {
      double best = std::numeric_limits<double>::infinity();
      int bi = -1, bj = -1;
      for (int i = 0; i < na; ++i)
        for (int j = 0; j < nb; ++j) {
          if (ua[i] || ub[j] || !accept(a[i], b[j])) continue;
          const double d = std::abs(a[i].row - b[j].row) + std::abs(a[i].col - b[j].col);
          if (d > limit) continue;
          const double c = cost(a[i], b[j], d);
          if (c > limit) continue;
          // Strict comparison keeps the first of equal costs, which is the lower A position and
          // then the lower B position.
          if (c < best) best = c, bi = i, bj = j;
        }
      if (bi < 0) break;
      ua[bi] = ub[bj] = 1;
      expected.emplace_back(a[bi].id, b[bj].id);
    }

    std::vector<std::pair<int, int>> got;
    // Match shrinks the lists it is given, so it works on copies and the originals stay available
    // for the size check.
    auto la = a, lb = b;
    AnchoredGreedyMatcher::Match(la, lb, AnchorOf, Identity, Identity, accept, cost, limit,
                                 [&](const Item& x, const Item& y) { got.emplace_back(x.id, y.id); });
    ASSERT_EQ(got, expected);
    ASSERT_EQ(la.size() + got.size(), a.size());
    ASSERT_TRUE(std::is_sorted(la.begin(), la.end(), [](const Item& x, const Item& y) { return x.id < y.id; }));
  }
}

TEST(AnchoredGreedyMatcher, DropsFarCandidatesBeforeCostingAndNaNCosts) {
  std::vector<Item> a{{0, 0, 0, 0}}, b{{1, 20, 0, 0}, {2, 1, 0, 0}};
  int costed = 0;
  std::vector<int> paired;
  AnchoredGreedyMatcher::Match(
      a, b, AnchorOf, Identity, Identity, [](const Item&, const Item&) { return true; },
      [&](const Item&, const Item& y, double d) {
        ++costed;
        // Every ordered comparison with NaN is false, so a bare cost > limit test would let this
        // candidate through.
        return y.id == 2 ? std::numeric_limits<double>::quiet_NaN() : d;
      },
      12.0, [&](const Item&, const Item& y) { paired.push_back(y.id); });
  // B's first item is 20 rows away, over the limit of 12, so only the second one, a single row
  // away, reaches the cost function.
  EXPECT_EQ(costed, 1);
  EXPECT_TRUE(paired.empty());
  EXPECT_EQ(b.size(), 2u);
}

TEST(AnchoredGreedyMatcher, DisplayOrderPutsPrimaryAnchorsFirst) {
  struct Entry {
    std::optional<CellAnchor> a;
    CellAnchor b;
    int kind;
    int id;
  };
  const std::vector<Entry> items = {{std::nullopt, {0, 0}, 2, 0},
                                    {CellAnchor{3, 1}, {0, 0}, 1, 1},
                                    {CellAnchor{3, 1}, {0, 0}, 0, 2},
                                    {CellAnchor{1, 9}, {0, 0}, 1, 3},
                                    {std::nullopt, {0, 5}, 2, 4}};
  const auto ordered = AnchoredGreedyMatcher::InDisplayOrder(
      items, [](const Entry& e) { return e.a; }, [](const Entry& e) { return e.b; },
      [](const Entry& e) { return e.kind; });
  std::vector<int> ids;
  for (const auto& e : ordered) ids.push_back(e.id);
  // Row 1 precedes row 3; the two entries at (3, 1) are split by kind, 0 before 1. Entries without
  // a primary anchor follow, ordered by their secondary anchor.
  EXPECT_EQ(ids, (std::vector<int>{3, 2, 1, 0, 4}));
}
