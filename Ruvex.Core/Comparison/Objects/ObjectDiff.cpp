/*
 * Renders a difference and its kind as text for display; an absent object leaves its place blank,
 * and a value outside the enumerators gives "?".
 */
#include "Ruvex.Core/Comparison/Objects/ObjectDiff.h"

namespace Ruvex::Core::Comparison {

const char* ToString(ObjectDiffKind kind) {
  switch (kind) {
    case ObjectDiffKind::Changed:
      return "Changed";
    case ObjectDiffKind::OnlyA:
      return "OnlyA";
    case ObjectDiffKind::OnlyB:
      return "OnlyB";
  }
  return "?";
}

std::string ObjectDiff::ToString() const {
  return std::string("ObjectDiff { Kind = ") + Comparison::ToString(Kind) + ", A = " + (A ? A->ToString() : "") +
         ", B = " + (B ? B->ToString() : "") + " }";
}

}  // namespace Ruvex::Core::Comparison
