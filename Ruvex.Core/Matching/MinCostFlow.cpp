/*
 * Flow is built up in rounds on a residual graph: ShortestPaths records in pred_ the edge by which
 * the search last improved each node, and MinCostMaxFlow follows those edges from sink to source,
 * moving capacity from each edge to its partner. The rounds end when no path with capacity is
 * left. A further run would start from the capacities the previous one left.
 */
#include "Ruvex.Core/Matching/MinCostFlow.h"

#include <algorithm>
#include <deque>
#include <stdexcept>
#include <string>

namespace Ruvex::Core::Matching {

namespace {
// Distances at or above this mean "not reached"; far from overflow when a cost is added.
constexpr std::int64_t Unreached = INT64_MAX / 4;
// Upper limit on what a single round pushes; a path with more room keeps the rest for later
// rounds.
constexpr std::int32_t BottleneckStart = 1'073'741'823;
}  // namespace

MinCostFlow::MinCostFlow(int nodeCount) {
  if (nodeCount < 0) throw std::out_of_range("nodeCount");
  adjacency_.resize(static_cast<std::size_t>(nodeCount));
}

void MinCostFlow::CheckNode(int node, const char* name) const {
  if (node < 0 || node >= NodeCount())
    throw std::out_of_range(std::string(name) + ": node " + std::to_string(node) + " outside 0.." +
                            std::to_string(NodeCount() - 1));
}

// Both nodes are checked before anything is stored, so a rejected edge leaves the arrays in step.
// Edges are appended in twos, so e ^ 1 gives the partner: 6 and 7 name each other.
int MinCostFlow::AddEdge(int from, int to, std::int32_t capacity, std::int64_t cost) {
  CheckNode(from, "from");
  CheckNode(to, "to");
  const int e = static_cast<int>(target_.size());
  target_.push_back(to);
  capacity_.push_back(capacity);
  cost_.push_back(cost);
  target_.push_back(from);
  capacity_.push_back(0);
  cost_.push_back(-cost);
  adjacency_[static_cast<std::size_t>(from)].push_back(e);
  adjacency_[static_cast<std::size_t>(to)].push_back(e + 1);
  return e;
}

// A node goes back into the queue whenever its distance falls, because with negative costs the
// first distance found need not be the least.
bool MinCostFlow::ShortestPaths(int source, int sink) {
  const std::size_t n = adjacency_.size();
  dist_.assign(n, Unreached);
  pred_.assign(n, -1);
  std::vector<char> queued(n, 0);
  std::vector<std::size_t> enqueues(n, 0);
  std::deque<int> queue;
  dist_[static_cast<std::size_t>(source)] = 0;
  queue.push_back(source);
  queued[static_cast<std::size_t>(source)] = 1;
  while (!queue.empty()) {
    const auto u = static_cast<std::size_t>(queue.front());
    queue.pop_front();
    queued[u] = 0;
    for (const int e : adjacency_[u]) {
      if (capacity_[static_cast<std::size_t>(e)] < 1) continue;
      const auto v = static_cast<std::size_t>(target_[static_cast<std::size_t>(e)]);
      const std::int64_t candidate = dist_[u] + cost_[static_cast<std::size_t>(e)];
      if (candidate < dist_[v]) {
        dist_[v] = candidate;
        pred_[v] = e;
        if (!queued[v]) {
          // Without negative cycles no node is queued n times in one search.
          if (++enqueues[v] > n) throw std::logic_error("MinCostFlow: negative-cost cycle");
          queue.push_back(static_cast<int>(v));
          queued[v] = 1;
        }
      }
    }
  }
  return dist_[static_cast<std::size_t>(sink)] < Unreached;
}

void MinCostFlow::MinCostMaxFlow(int source, int sink) {
  CheckNode(source, "source");
  CheckNode(sink, "sink");
  if (source == sink) throw std::invalid_argument("sink: must differ from source");
  while (ShortestPaths(source, sink)) {
    std::int32_t bottleneck = BottleneckStart;
    // pred_ names edges, not nodes; the partner's target is the node the edge starts from, which
    // leads one step back. Each edge here has capacity of at least 1, so every round pushes
    // something.
    for (int v = sink; v != source;) {
      const int e = pred_[static_cast<std::size_t>(v)];
      bottleneck = std::min(bottleneck, capacity_[static_cast<std::size_t>(e)]);
      v = target_[static_cast<std::size_t>(e ^ 1)];
    }
    for (int v = sink; v != source;) {
      const int e = pred_[static_cast<std::size_t>(v)];
      capacity_[static_cast<std::size_t>(e)] -= bottleneck;
      // Room on the partner lets a later round take this flow back. With capacities 3 and 1 on the
      // path, 1 is pushed, leaving 2 and 0, and each partner gains 1.
      capacity_[static_cast<std::size_t>(e ^ 1)] += bottleneck;
      v = target_[static_cast<std::size_t>(e ^ 1)];
    }
  }
}

}  // namespace Ruvex::Core::Matching
