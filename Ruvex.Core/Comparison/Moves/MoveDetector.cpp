/*
 * Turns scored candidate pairs into a list of moves, driven by Detect. CollectEdges keeps the
 * pairs of one A line that pass as edges; SolveAssignment splits all edges into groups that share
 * no line and picks a one-to-one choice in each, using SolveComponentByFlow where a group has more
 * than one edge. Detect then drops chosen incumbents and keeps runs of neighbouring pairs whose
 * summed excess over the floor pays the open cost.
 */
#include "Ruvex.Core/Comparison/Moves/MoveDetector.h"

#include <tbb/blocked_range.h>
#include <tbb/parallel_for.h>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstdint>
#include <limits>
#include <numeric>
#include <unordered_map>

#include "Ruvex.Core/Common/ProcessorCount.h"
#include "Ruvex.Core/Common/RunContext.h"
#include "Ruvex.Core/Comparison/Alignment/Quantum.h"
#include "Ruvex.Core/Comparison/RecordText.h"
#include "Ruvex.Core/Matching/MinCostFlow.h"

namespace Ruvex::Core::Comparison {

bool operator==(const MoveDetector::Edge& x, const MoveDetector::Edge& y) noexcept {
  const bool sameSim = x.Sim == y.Sim || (std::isnan(x.Sim) && std::isnan(y.Sim));
  return x.A == y.A && x.B == y.B && x.Agree == y.Agree && x.Diff == y.Diff && sameSim && x.Incumbent == y.Incumbent;
}

std::string MoveDetector::Edge::ToString() const {
  return "Edge { A = " + std::to_string(A) + ", B = " + std::to_string(B) + ", Agree = " + std::to_string(Agree) +
         ", Diff = " + std::to_string(Diff) + ", Sim = " + RecordText::Number(Sim) +
         ", Incumbent = " + (Incumbent ? "True" : "False") + " }";
}

long long MoveDetector::Quantized(double sim) noexcept {
  // A similarity that is not a number counts as none; the range is that of a 32-bit count.
  if (std::isnan(sim)) return 0;
  const double q = Quantum::Count(sim);
  // Clamping while still a double keeps an infinite or huge count from overflowing the conversion,
  // and lets Gain double the result safely in 64 bits.
  constexpr double Least = std::numeric_limits<std::int32_t>::min(), Most = std::numeric_limits<std::int32_t>::max();
  return static_cast<long long>(std::clamp(q, Least, Most));
}

std::vector<MoveDetector::Edge> MoveDetector::CollectEdges(int a, const std::vector<int>& candidatesB,
                                                           const Evaluator& evaluate, double floor,
                                                           double leastAgreedRarity, const PairSet* incumbents) {
  std::vector<Edge> edges;
  for (const int b : candidatesB) {
    const Evaluation e = evaluate(a, b);
    // Tested before the incumbent rule, so even an incumbent is dropped when nothing in the pair
    // agrees or differs.
    if (e.Agree + e.Diff == 0) continue;
    const bool incumbent = incumbents && incumbents->count({a, b}) > 0;
    // Incumbents skip both limits so that they still compete for their lines. For other pairs a
    // NaN similarity fails the comparison.
    if (incumbent || (e.Similarity >= floor && e.AgreedRarity >= leastAgreedRarity))
      edges.push_back({a, b, e.Agree, e.Diff, e.Similarity, incumbent});
  }
  return edges;
}

namespace {
// Doubling leaves the lowest bit to the incumbent, which wins a tie between two edges but loses to
// a rival one unit better: at 40000 units it gains 80001, against 80000 for a plain edge of 40000
// and 80002 for one of 40001.
long long Gain(const MoveDetector::Edge& edge) {
  return (edge.Incumbent ? 1 : 0) + 2 * MoveDetector::Quantized(edge.Sim);
}

int Find(std::vector<int>& parent, int x) {
  int root = x;
  while (parent[static_cast<std::size_t>(root)] != root) root = parent[static_cast<std::size_t>(root)];
  while (parent[static_cast<std::size_t>(x)] != root) {
    const int next = parent[static_cast<std::size_t>(x)];
    parent[static_cast<std::size_t>(x)] = root;
    x = next;
  }
  return root;
}
}  // namespace

// Each A line gets one unit, sent either straight to the sink at cost 0 or through one edge at
// minus its gain. Every unit can arrive, so the maximum flow is nA and the least cost means the
// greatest total gain. The single unit from each B line to the sink keeps it from being used
// twice.
void MoveDetector::SolveComponentByFlow(const std::vector<Edge>& component, std::vector<Edge>& chosen) {
  // A lines numbered 1..nA and B lines nA+1..nA+nB in order of first appearance.
  std::unordered_map<int, int> nodeA, nodeB;
  // The size is read before the insertion: with 2 A lines and 3 B lines, the A nodes are 1 and 2,
  // the B nodes 3 to 5 and the sink 6.
  for (const Edge& edge : component) nodeA.try_emplace(edge.A, static_cast<int>(nodeA.size()) + 1);
  const int nA = static_cast<int>(nodeA.size());
  for (const Edge& edge : component) nodeB.try_emplace(edge.B, nA + static_cast<int>(nodeB.size()) + 1);
  const int nB = static_cast<int>(nodeB.size());
  const int source = 0, sink = nA + nB + 1;
  Matching::MinCostFlow flow(nA + nB + 2);
  for (int k = 1; k <= nA; ++k) {
    flow.AddEdge(source, k, 1, 0);
    flow.AddEdge(k, sink, 1, 0);  // an A line may stay unassigned
  }
  for (int k = nA + 1; k <= nA + nB; ++k) flow.AddEdge(k, sink, 1, 0);
  std::vector<int> numbers;
  numbers.reserve(component.size());
  for (const Edge& edge : component)
    numbers.push_back(flow.AddEdge(nodeA.at(edge.A), nodeB.at(edge.B), 1, -Gain(edge)));
  flow.MinCostMaxFlow(source, sink);
  // The entry after an edge's number is its reverse, whose capacity rises above zero once the unit
  // has gone through the edge.
  for (std::size_t k = 0; k < component.size(); ++k)
    if (flow.Capacities()[static_cast<std::size_t>(numbers[k] + 1)] > 0) chosen.push_back(component[k]);
}

std::vector<MoveDetector::Edge> MoveDetector::SolveAssignment(std::vector<Edge> edges) {
  std::sort(edges.begin(), edges.end(),
            [](const Edge& x, const Edge& y) { return x.A != y.A ? x.A < y.A : x.B < y.B; });
  int maxLine = 0;
  for (const Edge& edge : edges) maxLine = std::max({maxLine, edge.A, edge.B});
  // Nodes 2a (A lines) and 2b + 1 (B lines), joined by every edge.
  std::vector<int> parent(2 * static_cast<std::size_t>(maxLine) + 2);
  std::iota(parent.begin(), parent.end(), 0);
  for (const Edge& edge : edges) {
    const int x = Find(parent, 2 * edge.A), y = Find(parent, 2 * edge.B + 1);
    if (x != y) parent[static_cast<std::size_t>(x)] = y;
  }
  // Components in the order of their first edge.
  std::vector<int> roots;
  std::vector<std::vector<Edge>> components;
  std::vector<int> componentOfRoot(parent.size(), -1);
  for (const Edge& edge : edges) {
    const int root = Find(parent, 2 * edge.A);
    int& index = componentOfRoot[static_cast<std::size_t>(root)];
    if (index < 0) {
      index = static_cast<int>(components.size());
      components.emplace_back();
    }
    components[static_cast<std::size_t>(index)].push_back(edge);
  }
  std::vector<Edge> chosen;
  for (const auto& component : components) {
    if (component.size() == 1) {
      // A lone edge has no rival and only has to beat staying unpaired, which the flow also offers
      // at cost 0.
      if (Gain(component.front()) > 0) chosen.push_back(component.front());
    } else {
      SolveComponentByFlow(component, chosen);
    }
  }
  return chosen;
}

std::vector<LineMatchQuality> MoveDetector::Detect(const DetectRequest& request) {
  const std::vector<int>& candidatesA = request.CandidatesA;
  const std::vector<int>& candidatesB = request.CandidatesB;
  const Evaluator& evaluate = request.Evaluate;
  const double floor = request.Floor;
  const double openCost = request.OpenCost;
  const double leastAgreedRarity = request.LeastAgreedRarity;
  const PairSet* const incumbents = request.Incumbents;
  Common::IProgress* const progress = request.Progress;
  if (candidatesA.empty() || candidatesB.empty()) return {};
  const std::size_t countA = candidatesA.size();
  std::vector<std::vector<Edge>> perLine(countA);
  const long long pairs = static_cast<long long>(countA) * static_cast<long long>(candidatesB.size());
  // Each task writes only its own perLine slots, so no lock is needed, and joining them by index
  // gives the same edge order as the sequential loop.
  if (pairs > SequentialCandidatePairs && Common::ProcessorCount::Get() > 1) {
    std::atomic<std::size_t> finished{0};
    tbb::parallel_for(tbb::blocked_range<std::size_t>(0, countA),
                      Common::RunContext::Wrap([&](const tbb::blocked_range<std::size_t>& range) {
                        for (std::size_t k = range.begin(); k != range.end(); ++k) {
                          perLine[k] =
                              CollectEdges(candidatesA[k], candidatesB, evaluate, floor, leastAgreedRarity, incumbents);
                          const std::size_t done = ++finished;
                          if (progress && done % 64 == 0) progress->Report(static_cast<double>(done) / countA);
                        }
                      }));
  } else {
    for (std::size_t k = 0; k < countA; ++k) {
      perLine[k] = CollectEdges(candidatesA[k], candidatesB, evaluate, floor, leastAgreedRarity, incumbents);
      if (progress && (k + 1) % 64 == 0) progress->Report(static_cast<double>(k + 1) / countA);
    }
  }
  std::vector<Edge> edges;
  for (auto& line : perLine) edges.insert(edges.end(), line.begin(), line.end());

  std::vector<Edge> chosen = SolveAssignment(std::move(edges));
  // A released weak match that wins its assignment stays where it was: not a move.
  std::erase_if(chosen, [](const Edge& edge) { return edge.Incumbent; });
  std::sort(chosen.begin(), chosen.end(), [](const Edge& x, const Edge& y) { return x.A < y.A; });

  std::vector<LineMatchQuality> moves;
  for (std::size_t start = 0; start < chosen.size();) {
    std::size_t end = start + 1;
    // Both sides must advance by one: (5, 20), (6, 21), (7, 30) splits into a run of two and a run
    // of one.
    while (end < chosen.size() && chosen[end].A == chosen[end - 1].A + 1 && chosen[end].B == chosen[end - 1].B + 1)
      ++end;
    // With incumbents gone, every pair here reached the floor, so a longer run never loses by it.
    // At floor 0.5 and open cost 0.6, similarities 0.9 and 0.8 give 0.4 + 0.3 = 0.7 and pass
    // together, though neither would alone.
    double excess = 0;
    for (std::size_t k = start; k < end; ++k) excess += chosen[k].Sim - floor;
    if (excess + 1e-9 >= openCost)
      for (std::size_t k = start; k < end; ++k) moves.push_back(chosen[k].ToQuality());
    start = end;
  }
  return moves;
}

}  // namespace Ruvex::Core::Comparison
