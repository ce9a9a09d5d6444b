#pragma once
// What one alignment run knows of its two lists: the gap cost of every item
// and the cost of matching any pair, both by index in the whole lists. The
// matchers build it from their evaluators; the alignment code below them works
// on indexes only and never sees the items.

#include <cstdint>
#include <functional>
#include <limits>
#include <span>
#include <vector>

#include "Ruvex.Core/Matching/AlignmentRules.h"

namespace Ruvex::Core::Matching {

// The cost of a forbidden pairing.
inline constexpr double Infinity = std::numeric_limits<double>::infinity();

struct AlignmentCosts {
  int N = 0;  // length of the whole list A (position sums count from it)
  int M = 0;
  std::vector<double> GapA;
  std::vector<double> GapB;
  // Cost of matching A item i with B item j; +infinity when the pair may not be matched.
  double (*MatchCostFn)(const void* context, int i, int j) = nullptr;
  const void* Context = nullptr;

  // Optional: the differences of A item i with the B items from..to at once
  // (out[j - from]), for evaluators that can answer a whole row cheaper. Made
  // by MakeRowDiff when a band is first filled.
  using RowDiffFunction = std::function<void(int i, int from, int to, double* out)>;
  std::function<RowDiffFunction()> MakeRowDiff;
  // The match costs of A item i with the B items from..to from their
  // differences, in place (values[j - from]).
  void (*RowRulesFn)(const void* context, int i, int from, int to, double* values) = nullptr;

  double MatchCost(int i, int j) const { return MatchCostFn(Context, i, j); }
  void MatchCostsFrom(int i, int from, int to, double* values) const { RowRulesFn(Context, i, from, to, values); }
};

// The match cost of two items under the forbidden and gainless rules.
template <class T>
struct ItemMatchCost {
  const T* A = nullptr;
  const T* B = nullptr;
  const double* GapA = nullptr;
  const double* GapB = nullptr;
  const std::function<double(const T&, const T&)>* Diff = nullptr;
  const std::function<bool(int, int)>* Forbidden = nullptr;
  const std::function<bool(const T&, const T&)>* AllowGainlessMatch = nullptr;

  static double Evaluate(const void* context, int i, int j) {
    const auto& self = *static_cast<const ItemMatchCost*>(context);
    if (*self.Forbidden && (*self.Forbidden)(i, j)) return Infinity;
    return Gainless(self, i, j, (*self.Diff)(self.A[i], self.B[j]));
  }

  // As Evaluate, for a row whose differences are known. What the row shares
  // is read once: the predicates called for each pair could not change it.
  static void ApplyRowRules(const void* context, int i, int from, int to, double* values) {
    const auto& self = *static_cast<const ItemMatchCost*>(context);
    const std::function<bool(int, int)>& forbidden = *self.Forbidden;
    const std::function<bool(const T&, const T&)>& allow = *self.AllowGainlessMatch;
    const bool anyForbidden = static_cast<bool>(forbidden), anyAllowed = static_cast<bool>(allow);
    const T& item = self.A[i];
    const T* itemsB = self.B;
    const double* gapsB = self.GapB;
    const double gapA = self.GapA[i];
    if (!anyForbidden && !anyAllowed) {
      // Only the gainless rule applies: a select per pair, no call.
      for (int j = from; j <= to; ++j) {
        double& value = values[j - from];
        value = AlignmentRules::NoGainFromMatch(value, gapA, gapsB[j]) ? Infinity : value;
      }
      return;
    }
    for (int j = from; j <= to; ++j) {
      double& value = values[j - from];
      if (anyForbidden && forbidden(i, j))
        value = Infinity;
      else if (AlignmentRules::NoGainFromMatch(value, gapA, gapsB[j]) && !(anyAllowed && allow(item, itemsB[j])))
        value = Infinity;
    }
  }

  static double Gainless(const ItemMatchCost& self, int i, int j, double d) {
    if (AlignmentRules::NoGainFromMatch(d, self.GapA[i], self.GapB[j]))
      return *self.AllowGainlessMatch && (*self.AllowGainlessMatch)(self.A[i], self.B[j])
                 ? d
                 : std::numeric_limits<double>::infinity();
    return d;
  }
};

// Evaluates the gap costs once per item, in index order, and binds `holder`
// (which must outlive the returned costs) as the match-cost context.
template <class T>
AlignmentCosts MakeAlignmentCosts(std::span<const T> a, std::span<const T> b,
                                  const std::function<double(const T&)>& gapA,
                                  const std::function<double(const T&)>& gapB,
                                  const std::function<double(const T&, const T&)>& diff,
                                  const std::function<bool(int, int)>& forbidden,
                                  const std::function<bool(const T&, const T&)>& allowGainless,
                                  ItemMatchCost<T>& holder) {
  AlignmentCosts costs;
  costs.N = static_cast<int>(a.size());
  costs.M = static_cast<int>(b.size());
  costs.GapA.reserve(a.size());
  for (const T& item : a) costs.GapA.push_back(gapA(item));
  costs.GapB.reserve(b.size());
  for (const T& item : b) costs.GapB.push_back(gapB(item));
  holder = {a.data(), b.data(), costs.GapA.data(), costs.GapB.data(), &diff, &forbidden, &allowGainless};
  costs.MatchCostFn = &ItemMatchCost<T>::Evaluate;
  costs.RowRulesFn = &ItemMatchCost<T>::ApplyRowRules;
  costs.Context = &holder;
  return costs;
}

}  // namespace Ruvex::Core::Matching
