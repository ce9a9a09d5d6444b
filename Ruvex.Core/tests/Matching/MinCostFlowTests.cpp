/*
 * Checks a minimum-cost maximum-flow solver on small graphs with known answers, then on random
 * graphs against a search of every integer flow. Edges are added first, the solver runs once, and
 * the result is read from the capacities. AddEdge returns an edge's number e, and the entry at e +
 * 1 belongs to its reverse edge, whose capacity equals the flow carried.
 */
#include <gtest/gtest.h>

#include <functional>
#include <limits>
#include <random>
#include <stdexcept>
#include <vector>

#include "Ruvex.Core/Matching/MinCostFlow.h"

using Ruvex::Core::Matching::MinCostFlow;

// Both routes must be filled, at costs of -5 and -3, for a flow of 2 costing -8.
TEST(MinCostFlow, UsesBothCheapPathsOfTheExample) {
  MinCostFlow flow(4);
  flow.AddEdge(0, 1, 1, 0);
  flow.AddEdge(0, 2, 1, 0);
  const int e13 = flow.AddEdge(1, 3, 1, -5);
  const int e23 = flow.AddEdge(2, 3, 1, -3);
  flow.MinCostMaxFlow(0, 3);
  EXPECT_EQ(flow.Capacities()[e13 + 1], 1);
  EXPECT_EQ(flow.Capacities()[e23 + 1], 1);
}

TEST(MinCostFlow, UnreachableSinkChangesNothing) {
  MinCostFlow flow(3);
  flow.AddEdge(1, 0, 1, -4);
  flow.AddEdge(1, 2, 1, 2);
  // The auto makes this a copy, so it keeps the state before the run even if Capacities() returns
  // a reference.
  const auto before = flow.Capacities();
  flow.MinCostMaxFlow(0, 2);
  EXPECT_EQ(flow.Capacities(), before);
}

TEST(MinCostFlow, EqualPathsPreferTheEdgeAddedFirst) {
  MinCostFlow flow(5);
  flow.AddEdge(0, 1, 1, 0);  // one unit leaves the source
  const int first = flow.AddEdge(1, 2, 1, -2);
  const int second = flow.AddEdge(1, 3, 1, -2);
  flow.AddEdge(2, 4, 1, 0);
  flow.AddEdge(3, 4, 1, 0);
  flow.MinCostMaxFlow(0, 4);
  EXPECT_EQ(flow.Capacities()[first + 1], 1);
  EXPECT_EQ(flow.Capacities()[second + 1], 0);
}

TEST(MinCostFlow, LongPathsBeyondThirtyTwoBitsStayExact) {
  // Each hop costs -2^29; 16 hops would overflow a 32-bit distance.
  const int hops = 16;
  MinCostFlow flow(hops + 1);
  std::vector<int> edges;
  // The whole path costs 16 times -2^29, which is -2^33 or -8,589,934,592; a signed 32-bit number
  // ends at -2^31.
  for (int v = 0; v < hops; ++v) edges.push_back(flow.AddEdge(v, v + 1, 1, -(1LL << 29)));
  flow.MinCostMaxFlow(0, hops);
  for (const int e : edges) EXPECT_EQ(flow.Capacities()[e + 1], 1);
}

TEST(MinCostFlow, RejectsBadNodesAndNegativeCycles) {
  MinCostFlow flow(2);
  EXPECT_THROW(flow.AddEdge(0, 2, 1, 0), std::out_of_range);
  EXPECT_THROW(flow.AddEdge(-1, 1, 1, 0), std::out_of_range);
  MinCostFlow cyclic(3);
  cyclic.AddEdge(0, 1, 1, 0);
  cyclic.AddEdge(1, 2, 5, -1);
  cyclic.AddEdge(2, 1, 5, -1);
  // The loop 1 to 2 to 1 costs -2 per turn and can be reached from the source, so no cheapest path
  // exists and the solver must throw rather than keep improving.
  EXPECT_THROW(cyclic.MinCostMaxFlow(0, 2), std::logic_error);
}

namespace {
struct Edge {
  int from, to, capacity;
  long long cost;
};

// (flow value, cost) of the best flow found by trying every integer flow.
std::pair<int, long long> Exhaustive(int nodes, const std::vector<Edge>& edges) {
  // The empty flow is the starting best, so a negative flow value cannot win, and a zero value
  // wins only with a lower cost.
  std::pair<int, long long> best{0, 0};
  std::vector<int> flows(edges.size(), 0);
  std::function<void(std::size_t)> visit = [&](std::size_t k) {
    if (k == edges.size()) {
      std::vector<int> balance(static_cast<std::size_t>(nodes), 0);
      long long cost = 0;
      for (std::size_t e = 0; e < edges.size(); ++e) {
        balance[static_cast<std::size_t>(edges[e].from)] -= flows[e];
        balance[static_cast<std::size_t>(edges[e].to)] += flows[e];
        cost += flows[e] * edges[e].cost;
      }
      // Inner nodes must pass on exactly what they receive; source and sink are exempt, and the
      // sink's balance is the flow value.
      for (int v = 1; v < nodes - 1; ++v)
        if (balance[static_cast<std::size_t>(v)] != 0) return;
      const int value = balance[static_cast<std::size_t>(nodes - 1)];
      if (value > best.first || (value == best.first && cost < best.second)) best = {value, cost};
      return;
    }
    // Capacities of at most 2 on at most 7 edges keep this to 3^7 = 2,187 combinations.
    for (int f = 0; f <= edges[k].capacity; ++f) {
      flows[k] = f;
      visit(k + 1);
    }
  };
  visit(0);
  return best;
}
}  // namespace

TEST(MinCostFlow, MatchesExhaustiveSearchOnRandomAcyclicGraphs) {
  std::mt19937 random(11);
  for (int round = 0; round < 400; ++round) {
    const int nodes = 3 + static_cast<int>(random() % 4);
    const int edgeCount = 2 + static_cast<int>(random() % 6);
    std::vector<Edge> edges;
    for (int k = 0; k < edgeCount; ++k) {
      const int from = static_cast<int>(random() % (nodes - 1));
      // Every edge leads to a higher node, up to nodes - 1. The graph therefore has no cycles, and
      // costs from -12 to 8 cannot form a negative one.
      const int to = from + 1 + static_cast<int>(random() % (nodes - 1 - from));
      edges.push_back({from, to, 1 + static_cast<int>(random() % 2), static_cast<long long>(random() % 21) - 12});
    }
    MinCostFlow flow(nodes);
    std::vector<int> numbers;
    for (const auto& e : edges) numbers.push_back(flow.AddEdge(e.from, e.to, e.capacity, e.cost));
    flow.MinCostMaxFlow(0, nodes - 1);
    int value = 0;
    long long cost = 0;
    for (std::size_t k = 0; k < edges.size(); ++k) {
      const int carried = flow.Capacities()[static_cast<std::size_t>(numbers[k] + 1)];
      cost += carried * edges[k].cost;
      if (edges[k].from == 0) value += carried;
      if (edges[k].to == 0) value -= carried;
    }
    const auto expected = Exhaustive(nodes, edges);
    // Value and cost are compared instead of single edges, because equally good flows may use
    // different edges.
    ASSERT_EQ(value, expected.first) << "round " << round;
    ASSERT_EQ(cost, expected.second) << "round " << round;
  }
}
