#pragma once
// The engine's view of a cost model: the alignment problem of one axis of two
// sheets, given the current pairing of the other axis (or null).

#include "Ruvex.Core/Comparison/Axis.h"
#include "Ruvex.Core/Comparison/LineMatchingProblem.h"
#include "Ruvex.Core/Comparison/SheetGrid.h"
#include "Ruvex.Core/Matching/Correspondence.h"

namespace Ruvex::Core::Comparison {

class ILineCostModel {
 public:
  virtual ~ILineCostModel() = default;
  virtual LineMatchingProblem Build(Axis axis, const SheetGrid& gridA, const SheetGrid& gridB,
                                    const Matching::Pairing* crossPairing) = 0;
};

}  // namespace Ruvex::Core::Comparison
