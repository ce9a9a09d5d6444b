#pragma once
// The linear-memory aligner of two ordered lists: the alignment of minimum
// total cost (gap costs for unpaired items, difference costs for pairs) with
// the engine's tie-breaks, in memory that grows with the lengths of the lists,
// not their product (LinearSpaceAligner). The sheet alignment hands it to the
// table matcher, which calls it when its table cannot or should not be built.

#include <functional>
#include <span>
#include <utility>

#include "Ruvex.Core/Common/ArgumentErrors.h"
#include "Ruvex.Core/Common/ProcessorCount.h"
#include "Ruvex.Core/Common/Progress.h"
#include "Ruvex.Core/Matching/AlignmentCosts.h"
#include "Ruvex.Core/Matching/LinearSpaceAligner.h"
#include "Ruvex.Core/Matching/MatcherBase.h"

namespace Ruvex::Core::Matching {

template <class T>
class MinimumEditDistanceMatcher : public MatcherBase<T> {
 public:
  using GapEvaluator = std::function<double(const T&)>;
  using DiffEvaluator = std::function<double(const T&, const T&)>;

  MinimumEditDistanceMatcher(GapEvaluator gapEvaluatorA, GapEvaluator gapEvaluatorB, DiffEvaluator diffEvaluator)
      : gapEvaluatorA_(std::move(gapEvaluatorA)),
        gapEvaluatorB_(std::move(gapEvaluatorB)),
        diffEvaluator_(std::move(diffEvaluator)) {
    if (!gapEvaluatorA_) throw Common::ArgumentNullException("gapEvaluatorA");
    if (!gapEvaluatorB_) throw Common::ArgumentNullException("gapEvaluatorB");
    if (!diffEvaluator_) throw Common::ArgumentNullException("diffEvaluator");
  }

  // Pairs (index A, index B) that may never be matched. Called from several threads.
  std::function<bool(int, int)> Forbidden;
  // Receives the fraction done, rising in steps of at least 0.002; must outlive a run.
  Common::IProgress* Progress = nullptr;
  // Pairs matched even when matching gains nothing over leaving both unpaired.
  std::function<bool(const T&, const T&)> AllowGainlessMatch;

 protected:
  Pairing MakePairsMain(std::span<const T> listA, std::span<const T> listB) override {
    ItemMatchCost<T> holder;
    const AlignmentCosts costs = MakeAlignmentCosts<T>(listA, listB, gapEvaluatorA_, gapEvaluatorB_, diffEvaluator_,
                                                       Forbidden, AllowGainlessMatch, holder);
    LinearSpaceAligner aligner(costs, Common::ProcessorCount::Get(), Progress);
    return aligner.Run();
  }

 private:
  GapEvaluator gapEvaluatorA_;
  GapEvaluator gapEvaluatorB_;
  DiffEvaluator diffEvaluator_;
};

}  // namespace Ruvex::Core::Matching
