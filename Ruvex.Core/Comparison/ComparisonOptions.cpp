/*
 * Gives the options record its equality, hash, text and shared default. Equality and hash both run
 * over the tuple from Members, so they take in the same members. The text is written out by hand
 * and leaves some members out, so it can't stand in for a comparison of the options.
 */
#include "Ruvex.Core/Comparison/ComparisonOptions.h"

#include "Ruvex.Core/Common/HashMix.h"
#include "Ruvex.Core/Common/RecordText.h"
#include "Ruvex.Core/Common/SameDouble.h"

#include <cmath>
#include <functional>
#include <tuple>
#include <type_traits>
#include <utility>

#include "Ruvex.Core/Comparison/RecordText.h"

namespace Ruvex::Core::Comparison {

namespace {

template <class Map>
std::string PerSheetText(const Map& map) {
  // The length test tells whether an entry has been written yet: an empty map gives {}, a single
  // entry { name -> value }, and later entries are led by a comma.
  std::string text = "{";
  for (const auto& [name, value] : map) text += (text.size() > 1 ? ", " : " ") + name + " -> " + value.ToString();
  return text + (text.size() > 1 ? " }" : "}");
}

// The members in declaration order, for equality and hashing alike.
template <class O>
auto Members(O& o) {
  // The tuple holds references into o and must not outlive it. A new option has to be added here,
  // or options that differ only in it compare equal and hash alike.
  return std::tie(o.ConsiderRowGaps, o.ConsiderColumnGaps, o.MaxRcIterations, o.TryBothOrders, o.RowsFirst,
                  o.UseRarityWeight, o.RarityLengthCap, o.EnableFuzzyNameMatching, o.CompareByFormula, o.CompareExtras,
                  o.ColumnWeightFactorsA, o.ColumnWeightFactorsB, o.RowWeightFactorsA, o.RowWeightFactorsB,
                  o.PerSheetWeightFactors, o.RowPins, o.ColumnPins, o.RowAntiPins, o.ColumnAntiPins, o.PerSheetPins,
                  o.DetectMoves, o.WeakMatchReleaseFloor, o.MoveReleaseBudgetPairs, o.MoveFloor, o.MoveOpenCost,
                  o.MoveMinAgreeRarity, o.MoveDiffPenalty, o.MemoryMode, o.SaveMemoryBandBudgetBytes,
                  o.DisableBandedSolve, o.EmptyRunThreshold);
}

template <class T>
bool MemberEquals(const T& a, const T& b) noexcept {
  if constexpr (std::is_same_v<T, double>)
    return SameDouble(a, b);
  else
    return a == b;
}

template <class T>
std::size_t MemberHash(const T& value) noexcept {
  // NaN has many bit patterns that count as one value for equality, so they all need one hash.
  // Weight factor maps hash by identity because that is how they compare.
  if constexpr (std::is_same_v<T, double>)
    return std::isnan(value) ? 0x7ff8u : std::hash<double>{}(value);
  else if constexpr (std::is_same_v<T, WeightFactorMap>)
    return std::hash<const void*>{}(value.Identity());
  else if constexpr (std::is_enum_v<T>)
    return static_cast<std::size_t>(value);
  else
    return std::hash<T>{}(value);
}

}  // namespace

bool operator==(const ComparisonOptions& a, const ComparisonOptions& b) noexcept {
  const auto ma = Members(a);
  const auto mb = Members(b);
  // The index sequence walks both tuples in step, and the fold over && stops at the first member
  // that differs.
  return [&]<std::size_t... I>(std::index_sequence<I...>) {
    return (MemberEquals(std::get<I>(ma), std::get<I>(mb)) && ...);
  }
  (std::make_index_sequence<std::tuple_size_v<decltype(ma)>>{});
}

std::size_t ComparisonOptions::Hash() const noexcept {
  const auto m = Members(*this);
  std::size_t h = 17;
  // Members are mixed in tuple order, each step starting from the hash so far.
  std::apply([&h](const auto&... member) { ((h = Common::MixHash(h, MemberHash(member))), ...); }, m);
  return h;
}

std::string ComparisonOptions::ToString() const {
  using RecordText::Number;
  using RecordText::Of;
  // RowsFirst, RarityLengthCap, DisableBandedSolve and EmptyRunThreshold are not printed, yet they
  // count for equality, so unequal options can give the same text. The call for MemoryMode needs
  // its namespace, since this member function hides the free ToString.
  return std::string("ComparisonOptions { ConsiderRowGaps = ") + BoolText(ConsiderRowGaps) +
         ", ConsiderColumnGaps = " + BoolText(ConsiderColumnGaps) +
         ", MaxRcIterations = " + std::to_string(MaxRcIterations) + ", TryBothOrders = " + BoolText(TryBothOrders) +
         ", UseRarityWeight = " + BoolText(UseRarityWeight) +
         ", EnableFuzzyNameMatching = " + BoolText(EnableFuzzyNameMatching) +
         ", CompareByFormula = " + BoolText(CompareByFormula) + ", CompareExtras = " + BoolText(CompareExtras) +
         ", ColumnWeightFactorsA = " + Of(ColumnWeightFactorsA) +
         ", ColumnWeightFactorsB = " + Of(ColumnWeightFactorsB) + ", RowWeightFactorsA = " + Of(RowWeightFactorsA) +
         ", RowWeightFactorsB = " + Of(RowWeightFactorsB) +
         ", PerSheetWeightFactors = " + PerSheetText(PerSheetWeightFactors) + ", RowPins = " + Of(RowPins) +
         ", ColumnPins = " + Of(ColumnPins) + ", RowAntiPins = " + Of(RowAntiPins) +
         ", ColumnAntiPins = " + Of(ColumnAntiPins) + ", PerSheetPins = " + PerSheetText(PerSheetPins) +
         ", DetectMoves = " + BoolText(DetectMoves) + ", WeakMatchReleaseFloor = " + Number(WeakMatchReleaseFloor) +
         ", MoveReleaseBudgetPairs = " + std::to_string(MoveReleaseBudgetPairs) + ", MoveFloor = " + Number(MoveFloor) +
         ", MoveOpenCost = " + Number(MoveOpenCost) + ", MoveMinAgreeRarity = " + Number(MoveMinAgreeRarity) +
         ", MoveDiffPenalty = " + Number(MoveDiffPenalty) + ", MemoryMode = " + Comparison::ToString(MemoryMode) +
         ", SaveMemoryBandBudgetBytes = " + std::to_string(SaveMemoryBandBudgetBytes) + " }";
}

const ComparisonOptions& ComparisonOptions::Default() {
  // Built on the first call, and just once even when several threads arrive together.
  static const ComparisonOptions defaults;
  return defaults;
}

}  // namespace Ruvex::Core::Comparison
