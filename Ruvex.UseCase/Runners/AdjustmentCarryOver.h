#pragma once
// Moves sheet-pair adjustments keyed by the indexes of old sheet lists onto
// new sheet lists, by sheet name; adjustments of sheets no longer paired with
// each other are dropped.

#include <map>
#include <string>
#include <vector>

#include "Ruvex.Core/Comparison/Pins/SheetPairAdjustments.h"
#include "Ruvex.Core/Matching/Correspondence.h"

namespace Ruvex::UseCase {

class AdjustmentCarryOver {
 public:
  static Core::Comparison::SheetPairAdjustmentsMap BySheetName(const Core::Comparison::SheetPairAdjustmentsMap& old,
                                                               const std::vector<std::string>& oldNamesA,
                                                               const std::vector<std::string>& oldNamesB,
                                                               const std::vector<std::string>& newNamesA,
                                                               const std::vector<std::string>& newNamesB,
                                                               const Core::Matching::Pairing& newPairing);

 private:
  // A repeated name maps to its later index.
  static std::map<std::string, int> NameIndex(const std::vector<std::string>& names);
};

}  // namespace Ruvex::UseCase
