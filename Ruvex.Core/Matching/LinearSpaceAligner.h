#pragma once
// The minimum-cost order-preserving alignment in memory linear in the list
// lengths (Hirschberg's divide and conquer): a forward and a backward sweep of
// scores meet in the middle row, the best split column divides the problem in
// two, and each half is solved the same way. A single remaining A item is
// placed directly. Same scores, recurrence and tie-breaks as the table aligner;
// among paths equal in all four score keys the smallest split column decides.

#include <atomic>
#include <cstdint>
#include <mutex>
#include <vector>

#include "Ruvex.Core/Common/Progress.h"
#include "Ruvex.Core/Matching/AlignmentCosts.h"
#include "Ruvex.Core/Matching/Correspondence.h"

namespace Ruvex::Core::Matching {

class LinearSpaceAligner {
 public:
  // Sweeps run as two tasks from this many cells, halves from the next.
  static constexpr long long ParallelSweepCells = 1'048'576;
  static constexpr long long ParallelHalvesCells = 4'194'304;

  LinearSpaceAligner(const AlignmentCosts& costs, int processorCount, Common::IProgress* progress);

  // The whole alignment in path order.
  std::vector<Correspondence> Run();

 private:
  void Align(int aLo, int aHi, int bLo, int bHi, std::vector<Correspondence>& out);
  void AlignSingleRow(int i, int bLo, int bHi, std::vector<Correspondence>& out);
  // Last row of the recurrence over A items [aLo, aHi) and B items [bLo, bHi),
  // taken from the start (forward) or from the end (backward).
  std::vector<AlignmentScore> Sweep(bool forward, int aLo, int aHi, int bLo, int bHi);
  void AdvanceProgress(std::int64_t units);

  const AlignmentCosts& costs_;
  int processors_;
  Common::IProgress* progress_;
  double totalWork_;
  std::atomic<std::int64_t> workDone_{0};
  std::atomic<double> nextReport_{0.002};
  std::mutex reportLock_;
};

}  // namespace Ruvex::Core::Matching
