/*
 * Renders a chart diff as one line of text, with a missing side left blank and the items given
 * only as a count.
 */
#include "Ruvex.Core/Comparison/Objects/ChartDiff.h"

namespace Ruvex::Core::Comparison {

std::string ChartDiff::ToString() const {
  const char* kind = Kind == ChartDiffKind::Changed ? "Changed" : Kind == ChartDiffKind::OnlyA ? "OnlyA" : "OnlyB";
  return std::string("ChartDiff { Kind = ") + kind + ", A = " + (A ? A->ToString() : "") +
         ", B = " + (B ? B->ToString() : "") + ", Items = " + std::to_string(Items.size()) + " }";
}

}  // namespace Ruvex::Core::Comparison
