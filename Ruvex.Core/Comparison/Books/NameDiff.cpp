/*
 * Renders a name difference and its kind as text, with an absent side left empty.
 */
#include "Ruvex.Core/Comparison/Books/NameDiff.h"

namespace Ruvex::Core::Comparison {

const char* ToString(NameDiffKind kind) {
  switch (kind) {
    case NameDiffKind::Changed:
      return "Changed";
    case NameDiffKind::OnlyA:
      return "OnlyA";
    case NameDiffKind::OnlyB:
      return "OnlyB";
    case NameDiffKind::Unknown:
      return "Unknown";
    case NameDiffKind::Renamed:
      return "Renamed";
  }
  return "?";
}

std::string NameDiff::ToString() const {
  // The namespace qualifier is needed: inside this member, a plain ToString would find the member
  // and hide the free function.
  return std::string("NameDiff { Kind = ") + Comparison::ToString(Kind) + ", A = " + (A ? A->ToString() : "") +
         ", B = " + (B ? B->ToString() : "") + ", NameDiffers = " + (NameDiffers() ? "True" : "False") + " }";
}

}  // namespace Ruvex::Core::Comparison
