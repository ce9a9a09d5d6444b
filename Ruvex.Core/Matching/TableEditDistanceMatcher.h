#pragma once
// The aligner of every row and column alignment: the same minimum-cost
// alignment as the linear-memory aligner, through a table of step codes
// (TableAligner). It tries, in turn: a band near the diagonal, proven optimal
// or abandoned; the low-memory matcher when one is set (memory-saving mode);
// the full table. When the full table cannot be built (too large, or not
// enough memory) it tells its observer and hands the lists to its capacity
// fallback instead of failing.

#include <cstdint>
#include <exception>
#include <functional>
#include <limits>
#include <new>
#include <optional>
#include <span>
#include <utility>

#include "Ruvex.Core/Common/ArgumentErrors.h"
#include "Ruvex.Core/Common/ProcessorCount.h"
#include "Ruvex.Core/Common/Progress.h"
#include "Ruvex.Core/Matching/AlignmentCosts.h"
#include "Ruvex.Core/Matching/AlignmentKernel.h"
#include "Ruvex.Core/Matching/MatcherBase.h"
#include "Ruvex.Core/Matching/OutOfBandFloors.h"
#include "Ruvex.Core/Matching/TableAligner.h"
#include "Ruvex.Core/Matching/TableCapacityExceededException.h"

namespace Ruvex::Core::Matching {

template <class T>
class TableEditDistanceMatcher : public MatcherBase<T> {
 public:
  using GapEvaluator = std::function<double(const T&)>;
  using DiffEvaluator = std::function<double(const T&, const T&)>;
  using PairingFunction = std::function<Pairing(std::span<const T>, std::span<const T>)>;
  using FloorFunction = std::function<OutOfBandFloors(std::span<const T>, std::span<const T>, int kLo, int kHi)>;
  // Differences of A item i with B items from..to into out[j - from].
  using RowDiffFunction = std::function<void(int i, int from, int to, double* out)>;
  using RowDiffFactory = std::function<RowDiffFunction(std::span<const T>, std::span<const T>)>;

  TableEditDistanceMatcher(GapEvaluator gapEvaluatorA, GapEvaluator gapEvaluatorB, DiffEvaluator diffEvaluator)
      : gapEvaluatorA_(std::move(gapEvaluatorA)),
        gapEvaluatorB_(std::move(gapEvaluatorB)),
        diffEvaluator_(std::move(diffEvaluator)) {
    if (!gapEvaluatorA_) throw Common::ArgumentNullException("gapEvaluatorA");
    if (!gapEvaluatorB_) throw Common::ArgumentNullException("gapEvaluatorB");
    if (!diffEvaluator_) throw Common::ArgumentNullException("diffEvaluator");
  }

  Common::IProgress* Progress = nullptr;
  std::function<bool(int, int)> Forbidden;
  // Floors of the steps outside a band; arrays of lengths n, m, n, m.
  FloorFunction OutFloors;
  // Used instead of the full table (memory-saving mode).
  PairingFunction LowMemoryMatcher;
  // Used when the full table cannot be built.
  PairingFunction CapacityFallback;
  // Told of the failure before CapacityFallback runs.
  std::function<void(std::exception_ptr)> FallbackObserver;
  std::function<bool(const T&, const T&)> AllowGainlessMatch;
  // Optional: whole rows of differences at once, equal to diffEvaluator's, for
  // the band (evaluators that index their items answer a row far cheaper).
  RowDiffFactory DiffRows;
  // Optional: a likely band half-width for the two lists, tried before the
  // usual widening (a guess only: the answer does not depend on it).
  std::function<long long(std::span<const T>, std::span<const T>)> BandWidthGuess;
  std::int64_t BandBudgetBytes = std::numeric_limits<std::int64_t>::max();
  bool UseBand = true;

  static int ChooseTileSize(long long n, long long m) {
    return Matching::ChooseTileSize(n, m, Common::ProcessorCount::Get());
  }

 protected:
  Pairing MakePairsMain(std::span<const T> listA, std::span<const T> listB) override {
    ItemMatchCost<T> holder;
    AlignmentCosts costs = MakeAlignmentCosts<T>(listA, listB, gapEvaluatorA_, gapEvaluatorB_, diffEvaluator_,
                                                 Forbidden, AllowGainlessMatch, holder);
    if (DiffRows) costs.MakeRowDiff = [&] { return DiffRows(listA, listB); };
    TableAligner aligner(costs, Common::ProcessorCount::Get(), Progress);
    std::exception_ptr failure;

    if (UseBand) {
      std::optional<Pairing> banded;
      try {
        TableAligner::FloorProvider floors;
        if (OutFloors)
          floors = [&](int kLo, int kHi) { return CheckedFloors(OutFloors(listA, listB, kLo, kHi), listA, listB); };
        const long long guess = BandWidthGuess ? BandWidthGuess(listA, listB) : 0;
        banded = aligner.SolveBanded(OutFloors ? &floors : nullptr, BandBudgetBytes, guess);
      } catch (const std::bad_alloc&) {
        if (!CapacityFallback) throw;
        failure = std::current_exception();
      }
      if (failure) return FallBack(failure, listA, listB);
      if (banded) return std::move(*banded);
    }

    if (LowMemoryMatcher) return LowMemoryMatcher(listA, listB);

    Common::ArrayPool::Rental table;
    try {
      table = aligner.RentFullTable();
    } catch (const TableCapacityExceededException&) {
      if (!CapacityFallback) throw;
      failure = std::current_exception();
    } catch (const std::bad_alloc&) {
      if (!CapacityFallback) throw;
      failure = std::current_exception();
    }
    if (failure) return FallBack(failure, listA, listB);
    return aligner.SolveFull(table);
  }

 private:
  Pairing FallBack(std::exception_ptr failure, std::span<const T> listA, std::span<const T> listB) {
    if (FallbackObserver) FallbackObserver(failure);
    return CapacityFallback(listA, listB);
  }

  // Floors of the wrong lengths would be read out of bounds.
  static OutOfBandFloors CheckedFloors(OutOfBandFloors floors, std::span<const T> listA, std::span<const T> listB) {
    auto fits = [](const OutOfBandFloors::Values& values, std::size_t size) {
      return values && values->size() == size;
    };
    if (!fits(floors.RhoUp, listA.size()) || !fits(floors.SigmaUp, listB.size()) ||
        !fits(floors.RhoDown, listA.size()) || !fits(floors.SigmaDown, listB.size()))
      throw Common::ArgumentException("OutFloors", "floor arrays must have the lengths of the lists (n, m, n, m)");
    return floors;
  }

  GapEvaluator gapEvaluatorA_;
  GapEvaluator gapEvaluatorB_;
  DiffEvaluator diffEvaluator_;
};

}  // namespace Ruvex::Core::Matching
