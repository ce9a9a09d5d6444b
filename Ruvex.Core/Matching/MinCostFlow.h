#pragma once
// Maximum flow of least total cost in a small directed graph with integer
// capacities and integer (possibly negative) costs, by successive shortest
// paths found with a queue-based Bellman-Ford search. Move detection uses it to
// choose the one-to-one set of move candidates of greatest total similarity.
//
// Every AddEdge creates a pair: forward edge e (even) and its reverse e + 1 with
// capacity 0 and the negated cost; the flow on e is Capacities()[e + 1].
// Costs and distances are 64-bit so that long augmenting paths cannot overflow.

#include <cstdint>
#include <vector>

namespace Ruvex::Core::Matching {

class MinCostFlow {
 public:
  explicit MinCostFlow(int nodeCount);

  // Returns the number of the new forward edge.
  int AddEdge(int from, int to, std::int32_t capacity, std::int64_t cost);

  // Pushes flow along cheapest paths until the sink cannot be reached. The graph
  // must hold no cycle of negative cost (std::logic_error when it does).
  void MinCostMaxFlow(int source, int sink);

  // Residual capacity of every edge by edge number.
  const std::vector<std::int32_t>& Capacities() const noexcept { return capacity_; }

  int NodeCount() const noexcept { return static_cast<int>(adjacency_.size()); }

 private:
  void CheckNode(int node, const char* name) const;
  // Fills dist_/pred_ from the source; false when the sink is unreachable.
  bool ShortestPaths(int source, int sink);

  std::vector<int> target_;
  std::vector<std::int32_t> capacity_;
  std::vector<std::int64_t> cost_;
  std::vector<std::vector<int>> adjacency_;
  std::vector<std::int64_t> dist_;
  std::vector<int> pred_;
};

}  // namespace Ruvex::Core::Matching
