#pragma once
// The engine's view of a cost model: the alignment problem of one axis of two
// sheets, given the current pairing of the other axis (or null).

#include "Ruvex.Core/Comparison/Alignment/LineMatchingProblem.h"
#include "Ruvex.Core/Comparison/Axis.h"
#include "Ruvex.Core/Comparison/Sheets/SheetGrid.h"
#include "Ruvex.Core/Matching/Correspondence.h"

namespace Ruvex::Core::Comparison {

class ILineCostModel {
 public:
  virtual ~ILineCostModel() = default;
  virtual LineMatchingProblem Build(Axis axis, const SheetGrid& gridA, const SheetGrid& gridB,
                                    const Matching::Pairing* crossPairing) = 0;
  // True only when the two sheets give equal lines on both axes, whatever the
  // pairing of the other axis, and every cost the lines make is exact and not
  // below 0. False when the model cannot tell.
  virtual bool SidesAreEqualAndExact(const SheetGrid& /*gridA*/, const SheetGrid& /*gridB*/) { return false; }
  // Readies the model for Build calls on these sheets from two threads at
  // once. False when it cannot take them: the caller then builds one at a time.
  virtual bool PrepareConcurrentBuilds(const SheetGrid& /*gridA*/, const SheetGrid& /*gridB*/) { return false; }
};

}  // namespace Ruvex::Core::Comparison
