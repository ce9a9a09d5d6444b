/*
 * Renders a scored line pair as record-style text, with the ratio worked out from the counts at
 * the moment of the call.
 */
#include "Ruvex.Core/Comparison/Sheets/LineMatchQuality.h"

#include "Ruvex.Core/Comparison/RecordText.h"

namespace Ruvex::Core::Comparison {

std::string LineMatchQuality::ToString() const {
  return "LineMatchQuality { IndexA = " + std::to_string(IndexA) + ", IndexB = " + std::to_string(IndexB) +
         ", Agree = " + std::to_string(Agree) + ", Diff = " + std::to_string(Diff) +
         ", Ratio = " + RecordText::Number(Ratio()) + " }";
}

}  // namespace Ruvex::Core::Comparison
