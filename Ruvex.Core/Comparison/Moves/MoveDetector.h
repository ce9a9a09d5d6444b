#pragma once
// Finds moved rows or columns. The alignment pairs lines in order, so a line
// cut from one place and pasted elsewhere shows as a deleted line in A and an
// inserted line in B. The detector scores every candidate pair of one-sided
// lines (and, when asked, of weakly matched pairs released from the
// alignment), keeps those similar enough, chooses a one-to-one assignment of
// greatest total similarity per group of competing candidates by min-cost
// flow, and keeps only runs of moved lines that clearly exceed the floor.

#include <functional>
#include <optional>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "Ruvex.Core/Common/Progress.h"
#include "Ruvex.Core/Comparison/Sheets/LineMatchQuality.h"

namespace Ruvex::Core::Comparison {

class MoveDetector {
 public:
  // What the evaluator tells of a candidate pair (a, b).
  struct Evaluation {
    int Agree = 0;
    int Diff = 0;
    double Similarity = 0;
    double AgreedRarity = 0;
  };
  // Called from several threads at once on large candidate tables: must only read.
  using Evaluator = std::function<Evaluation(int a, int b)>;
  using PairSet = std::set<std::pair<int, int>>;

  struct Edge {
    int A = 0;
    int B = 0;
    int Agree = 0;
    int Diff = 0;
    double Sim = 0;
    bool Incumbent = false;  // a matched pair released as a weak match

    LineMatchQuality ToQuality() const noexcept { return {A, B, Agree, Diff}; }
    std::string ToString() const;
    // Doubles are equal when both are NaN.
    friend bool operator==(const Edge& x, const Edge& y) noexcept;
  };

  // Candidate tables larger than this are collected in parallel.
  static constexpr long long SequentialCandidatePairs = 999'999;

  // The lines that may have moved on each side, how a pair of them is
  // weighed, the least quality and agreed rarity a move needs, what opening
  // a move costs, and the pairs already held (null: none).
  struct DetectRequest {
    const std::vector<int>& CandidatesA;
    const std::vector<int>& CandidatesB;
    const Evaluator& Evaluate;
    double Floor;
    double OpenCost;
    double LeastAgreedRarity;
    const PairSet* Incumbents;
    Common::IProgress* Progress;
  };

  // The moved pairs in ascending A order.
  static std::vector<LineMatchQuality> Detect(const DetectRequest& request);

  static std::vector<Edge> CollectEdges(int a, const std::vector<int>& candidatesB, const Evaluator& evaluate,
                                        double floor, double leastAgreedRarity, const PairSet* incumbents);
  // A one-to-one choice of the edges of greatest total quantized similarity.
  static std::vector<Edge> SolveAssignment(std::vector<Edge> edges);
  static void SolveComponentByFlow(const std::vector<Edge>& component, std::vector<Edge>& chosen);
  // The similarity in units of 1/65536, rounded to even.
  static long long Quantized(double sim) noexcept;
};

}  // namespace Ruvex::Core::Comparison
