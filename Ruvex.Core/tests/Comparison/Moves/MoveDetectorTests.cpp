/*
 * Checks how leftover lines of two sheets are matched up as moves and how lines are gathered into
 * runs. Candidates are scored by an evaluator, weak pairs fall under a floor, an assignment uses
 * each line at most once, and a run of moves must also earn its opening cost. Tables of made-up
 * similarities cover the rules one by one, an exhaustive search confirms the assignment, and a
 * large input compares the results under one and four processors.
 */
#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <random>

#include "Ruvex.Core/Common/ProcessorCount.h"
#include "Ruvex.Core/Comparison/Moves/MoveDetector.h"
#include "Ruvex.Core/Comparison/Sheets/LineRuns.h"

using namespace Ruvex::Core::Comparison;
using Ruvex::Core::Common::ProcessorCount;
using Ruvex::Core::Common::Side;

namespace {
using Table = std::map<std::pair<int, int>, double>;

// Similarities by pair; pairs not listed agree on nothing.
MoveDetector::Evaluator FromTable(const Table& table, int* calls = nullptr) {
  // The evaluator keeps a reference to the table, so the table must outlive it; passing a
  // temporary here and using the result later would leave it dangling.
  return [&table, calls](int a, int b) {
    if (calls) ++*calls;
    const auto it = table.find({a, b});
    if (it == table.end()) return MoveDetector::Evaluation{0, 4, 0.0, 0.0};
    // Listed pairs get a rarity of 10, well over the 3.0 that Moves asks for, so the similarity
    // alone decides there.
    return MoveDetector::Evaluation{3, 1, it->second, 10.0};
  };
}

std::vector<std::pair<int, int>> Moves(const Table& table, std::vector<int> a, std::vector<int> b,
                                       const MoveDetector::PairSet* incumbents = nullptr) {
  std::vector<std::pair<int, int>> moves;
  for (const auto& q : MoveDetector::Detect({.CandidatesA = a,
                       .CandidatesB = b,
                       .Evaluate = FromTable(table),
                       .Floor = 0.3,
                       .OpenCost = 0.05,
                       .LeastAgreedRarity = 3.0,
                       .Incumbents = incumbents,
                       .Progress = nullptr}))
    moves.push_back({q.IndexA, q.IndexB});
  return moves;
}
}  // namespace

TEST(MoveDetector, FloorAndOpeningCostOfRuns) {
  int calls = 0;
  const Table none;
  EXPECT_TRUE(MoveDetector::Detect({.CandidatesA = {},
                                    .CandidatesB = {1, 2},
                                    .Evaluate = FromTable(none, &calls),
                                    .Floor = 0.3,
                                    .OpenCost = 0.05,
                                    .LeastAgreedRarity = 0,
                                    .Incumbents = nullptr,
                                    .Progress = nullptr})
                  .empty());
  // With no candidates on side A there is nothing to pair, so the evaluator must not be called at
  // all.
  EXPECT_EQ(calls, 0);
  EXPECT_TRUE(Moves({{{1, 5}, 0.25}}, {1}, {5}).empty());  // under the floor
  EXPECT_TRUE(Moves({{{1, 5}, 0.34}}, {1}, {5}).empty());  // excess 0.04 below the opening cost
  // Each pair exceeds the floor by only 0.03, too little alone, but as neighbours on both sides
  // they form one run: 0.06 covers the single opening cost of 0.05.
  EXPECT_EQ(Moves({{{1, 5}, 0.33}, {{2, 6}, 0.33}}, {1, 2}, {5, 6}),
            (std::vector<std::pair<int, int>>{{1, 5}, {2, 6}}));  // excess 0.06 together
}

TEST(MoveDetector, AssignmentPrefersTheMoreSimilarAndThenTheIncumbent) {
  EXPECT_EQ(Moves({{{1, 9}, 0.8}, {{2, 9}, 0.9}}, {1, 2}, {9}), (std::vector<std::pair<int, int>>{{2, 9}}));
  // Equal similarity: the released weak match wins and, staying where it was, is no move.
  const MoveDetector::PairSet incumbents{{2, 9}};
  EXPECT_TRUE(Moves({{{1, 9}, 0.8}, {{2, 9}, 0.8}}, {1, 2}, {9}, &incumbents).empty());
  // An incumbent that wins alone is removed too; its A line then has no move.
  EXPECT_TRUE(Moves({{{2, 9}, 0.9}}, {2}, {9}, &incumbents).empty());
}

TEST(MoveDetector, AssignmentAgreesWithExhaustiveSearch) {
  std::mt19937 random(12);
  for (int round = 0; round < 400; ++round) {
    std::vector<MoveDetector::Edge> edges;
    for (int a = 0; a < 4; ++a)
      for (int b = 0; b < 4; ++b)
        if (random() % 2) edges.push_back({a, b, 1, 1, static_cast<double>(random() % 5) / 4, random() % 4 == 0});
    const auto chosen = MoveDetector::SolveAssignment(edges);
    // One step of quantized similarity is worth 2 and being an incumbent 1, so between two edges
    // the flag can only break a tie.
    auto gain = [](const MoveDetector::Edge& e) { return (e.Incumbent ? 1 : 0) + 2 * MoveDetector::Quantized(e.Sim); };
    long long got = 0;
    std::set<int> usedA, usedB;
    for (const auto& e : chosen) {
      ASSERT_TRUE(usedA.insert(e.A).second && usedB.insert(e.B).second) << "round " << round;
      got += gain(e);
    }
    long long best = 0;
    // Tries every selection by skipping or taking each edge in turn. The bits of a and b mark the
    // lines already used. With at most 16 edges there are at most 65536 selections.
    std::function<void(std::size_t, long long, unsigned, unsigned)> visit = [&](std::size_t k, long long sum,
                                                                                unsigned a, unsigned b) {
      if (k == edges.size()) {
        best = std::max(best, sum);
        return;
      }
      visit(k + 1, sum, a, b);
      const auto& e = edges[k];
      if (!(a >> e.A & 1) && !(b >> e.B & 1)) visit(k + 1, sum + gain(e), a | 1u << e.A, b | 1u << e.B);
    };
    visit(0, 0, 0, 0);
    // Totals are compared and not the chosen edges, because several assignments can share the best
    // gain.
    ASSERT_EQ(got, best) << "round " << round;
  }
}

TEST(MoveDetector, ParallelCollectionGivesTheSequentialAnswer) {
  std::vector<int> a(1000), b(1000);
  // B lines start at 5000, so no candidate pair has equal indexes. The two lists give a million
  // possible pairs.
  for (int k = 0; k < 1000; ++k) a[k] = k, b[k] = 5000 + k;
  // Depends on nothing but its arguments, so calls from several threads in any order give the same
  // values. The largest sum is about 636 million and fits an int.
  const MoveDetector::Evaluator evaluate = [](int x, int y) {
    const int key = (x * 7919 + y * 104729) % 1009;
    // Three of the 1009 keys reach the floor, with similarities from 0.3 to 0.9; the other pairs
    // stay at 0.1. Few pairs survive, but they are spread over the whole range.
    return MoveDetector::Evaluation{key % 5, 1 + key % 3, key < 3 ? 0.3 + (x % 7) / 10.0 : 0.1, 4.0};
  };
  std::vector<LineMatchQuality> answers[2];
  for (const int processors : {1, 4}) {
    // The override lasts until the end of this pass of the loop, so it covers the Detect call
    // below.
    ProcessorCount::Override count(processors);
    answers[processors == 4] = MoveDetector::Detect({.CandidatesA = a,
                                                     .CandidatesB = b,
                                                     .Evaluate = evaluate,
                                                     .Floor = 0.3,
                                                     .OpenCost = 0.05,
                                                     .LeastAgreedRarity = 3.0,
                                                     .Incumbents = nullptr,
                                                     .Progress = nullptr});
  }
  // Two empty answers would also be equal, so the comparison means something only if moves were
  // found.
  EXPECT_FALSE(answers[0].empty());
  EXPECT_EQ(answers[0], answers[1]);
}

TEST(LineRuns, ExtraAndMovedRuns) {
  const Ruvex::Core::Matching::Pairing pairing{{0, 0}, {1, -1}, {2, -1}, {-1, 1}, {3, 2}};
  EXPECT_EQ(LineRuns::Extra(pairing, {{1, 2}, {1}}), (std::vector<ExtraRun>{{Side::A, 1, 2, 0}, {Side::B, 1, 1, 2}}));
  EXPECT_EQ(LineRuns::Moved({{3, 10, 1, 0}, {6, 12, 1, 0}, {4, 11, 1, 0}}),
            (std::vector<MovedRun>{{3, 4, 10, 11}, {6, 6, 12, 12}}));
}
