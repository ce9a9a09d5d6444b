/*
 * Rebuilds the adjustments map for new sheet lists by translating each old index to a name and
 * that name to its new index.
 */
#include "Ruvex.UseCase/Runners/AdjustmentCarryOver.h"

#include "Ruvex.Core/Matching/Pairings.h"

namespace Ruvex::UseCase {

std::map<std::string, int> AdjustmentCarryOver::NameIndex(const std::vector<std::string>& names) {
  std::map<std::string, int> index;
  for (int i = 0; i < static_cast<int>(names.size()); ++i) index[names[i]] = i;
  return index;
}

Core::Comparison::SheetPairAdjustmentsMap AdjustmentCarryOver::BySheetName(
    const Core::Comparison::SheetPairAdjustmentsMap& old, const std::vector<std::string>& oldNamesA,
    const std::vector<std::string>& oldNamesB, const std::vector<std::string>& newNamesA,
    const std::vector<std::string>& newNamesB, const Core::Matching::Pairing& newPairing) {
  Core::Comparison::SheetPairAdjustmentsMap result;
  if (old.empty()) return result;
  const auto indexA = NameIndex(newNamesA);
  const auto indexB = NameIndex(newNamesB);
  const auto matched = Core::Matching::Pairings::MatchedSet(newPairing);
  for (const auto& [key, adjustments] : old) {
    const auto [a, b] = key;
    // Keys outside the old lists have no name to look up and are dropped; negative indexes are
    // covered too.
    if (a < 0 || a >= static_cast<int>(oldNamesA.size()) || b < 0 || b >= static_cast<int>(oldNamesB.size())) continue;
    const auto na = indexA.find(oldNamesA[a]);
    const auto nb = indexB.find(oldNamesB[b]);
    if (na == indexA.end() || nb == indexB.end()) continue;
    const std::pair<int, int> moved{na->second, nb->second};
    // With old A {Jan, Feb} and new A {New, Jan, Feb}, index 1 means "Feb" and becomes 2. If "Feb"
    // stays at 0 in B, key (1, 0) becomes (2, 0), and is kept only when the new pairing matches
    // those two sheets.
    if (matched.contains(moved)) result[moved] = adjustments;
  }
  return result;
}

}  // namespace Ruvex::UseCase
