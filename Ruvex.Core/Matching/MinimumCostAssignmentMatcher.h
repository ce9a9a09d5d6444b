#pragma once
// Optimal assignment with integer costs that, unlike the aligners, does not
// keep the order of the lists: every item is paired with at most one item of
// the other side, minimising first the total edit cost (difference costs of
// the pairs plus gap costs of the unpaired), then preferring more pairs and
// pairs whose positions in the two lists are close. A pair is only possible
// when it costs no more than leaving both items unpaired.

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <functional>
#include <span>
#include <utility>
#include <vector>

#include "Ruvex.Core/Common/ArgumentErrors.h"
#include "Ruvex.Core/Common/MemoryGuard.h"
#include "Ruvex.Core/Matching/HungarianAssignment.h"
#include "Ruvex.Core/Matching/MatcherBase.h"

namespace Ruvex::Core::Matching {

template <class T>
class MinimumCostAssignmentMatcher : public MatcherBase<T> {
 public:
  using GapEvaluator = std::function<std::int32_t(const T&)>;
  using DiffEvaluator = std::function<std::int32_t(const T&, const T&)>;

  MinimumCostAssignmentMatcher(GapEvaluator gapEvaluatorA, GapEvaluator gapEvaluatorB, DiffEvaluator diffEvaluator)
      : gapEvaluatorA_(std::move(gapEvaluatorA)),
        gapEvaluatorB_(std::move(gapEvaluatorB)),
        diffEvaluator_(std::move(diffEvaluator)) {
    if (!gapEvaluatorA_) throw Common::ArgumentNullException("gapEvaluatorA");
    if (!gapEvaluatorB_) throw Common::ArgumentNullException("gapEvaluatorB");
    if (!diffEvaluator_) throw Common::ArgumentNullException("diffEvaluator");
  }

 protected:
  Pairing MakePairsMain(std::span<const T> listA, std::span<const T> listB) override {
    const int n = static_cast<int>(listA.size());
    const int m = static_cast<int>(listB.size());
    // The shorter list plays the rows; the difference is still taken as (A item, B item).
    const bool turned = m < n;
    std::vector<int> partnerOfA(static_cast<std::size_t>(n), -1);
    if (!turned) {
      const auto assigned = Assign(
          n, m, [&](int i) { return gapEvaluatorA_(listA[static_cast<std::size_t>(i)]); },
          [&](int j) { return gapEvaluatorB_(listB[static_cast<std::size_t>(j)]); },
          [&](int i, int j) {
            return diffEvaluator_(listA[static_cast<std::size_t>(i)], listB[static_cast<std::size_t>(j)]);
          });
      partnerOfA = assigned;
    } else {
      const auto assigned = Assign(
          m, n, [&](int j) { return gapEvaluatorB_(listB[static_cast<std::size_t>(j)]); },
          [&](int i) { return gapEvaluatorA_(listA[static_cast<std::size_t>(i)]); },
          [&](int j, int i) {
            return diffEvaluator_(listA[static_cast<std::size_t>(i)], listB[static_cast<std::size_t>(j)]);
          });
      for (int j = 0; j < m; ++j)
        if (assigned[static_cast<std::size_t>(j)] >= 0)
          partnerOfA[static_cast<std::size_t>(assigned[static_cast<std::size_t>(j)])] = j;
    }

    Pairing pairs;
    pairs.reserve(static_cast<std::size_t>(std::max(n, m)));
    std::vector<char> pairedB(static_cast<std::size_t>(m), 0);
    for (int i = 0; i < n; ++i) {
      const int j = partnerOfA[static_cast<std::size_t>(i)];
      if (j >= 0) {
        pairs.push_back(Correspondence::Matched(i, j));
        pairedB[static_cast<std::size_t>(j)] = 1;
      } else {
        pairs.push_back(Correspondence::OnlyA(i));
      }
    }
    for (int j = 0; j < m; ++j)
      if (!pairedB[static_cast<std::size_t>(j)]) pairs.push_back(Correspondence::OnlyB(j));
    return pairs;
  }

 private:
  // For every row its column or -1 (r <= c). The matrix has c real columns and
  // one gap column per row; entries are scaled by g so that the edit cost
  // decides first and the position term |i - j| - f only among equal costs.
  template <class GapR, class GapC, class Diff>
  static std::vector<int> Assign(int r, int c, GapR gapOfRow, GapC gapOfColumn, Diff diff) {
    std::vector<std::int64_t> gapR(static_cast<std::size_t>(r)), gapC(static_cast<std::size_t>(c));
    for (int i = 0; i < r; ++i) gapR[static_cast<std::size_t>(i)] = gapOfRow(i);
    for (int j = 0; j < c; ++j) gapC[static_cast<std::size_t>(j)] = gapOfColumn(j);
    const std::int64_t f = std::max(r, c);
    const std::int64_t g = static_cast<std::int64_t>(r) * f + 1;
    const int columns = c + r;

    const unsigned long long entries = static_cast<unsigned long long>(r) * static_cast<unsigned long long>(columns);
    constexpr unsigned long long MostEntries = 1ULL << 60;  // keeps the byte count from overflowing
    Common::MemoryGuard::EnsureAvailable(std::min(entries, MostEntries) * sizeof(std::int64_t));
    std::vector<std::int64_t> matrix(static_cast<std::size_t>(entries), HungarianAssignment::Forbidden);
    for (int i = 1; i <= r; ++i) {
      std::int64_t* row = matrix.data() + static_cast<std::size_t>(i - 1) * static_cast<std::size_t>(columns);
      const std::int64_t rowGap = gapR[static_cast<std::size_t>(i - 1)];
      for (int j = 1; j <= c; ++j) {
        const std::int64_t d = diff(i - 1, j - 1);
        const std::int64_t columnGap = gapC[static_cast<std::size_t>(j - 1)];
        if (rowGap + columnGap >= d) row[j - 1] = g * (d - columnGap) + std::llabs(i - j) - f;
      }
      row[c + i - 1] = g * rowGap;
    }

    auto assigned = HungarianAssignment::Solve(matrix, r, columns);
    for (auto& column : assigned)
      if (column >= c) column = -1;
    return assigned;
  }

  GapEvaluator gapEvaluatorA_;
  GapEvaluator gapEvaluatorB_;
  DiffEvaluator diffEvaluator_;
};

}  // namespace Ruvex::Core::Matching
