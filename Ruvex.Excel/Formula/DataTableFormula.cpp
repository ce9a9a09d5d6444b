/*
 * Joins the input references into TABLE text, with a missing one left empty.
 */
#include "Ruvex.Excel/Formula/DataTableFormula.h"

namespace Ruvex::Excel {

std::string DataTableFormula::Text(const std::optional<std::string>& first, const std::optional<std::string>& second,
                                   bool twoInputs, bool rowInput) {
  const std::string r1 = first.value_or(""), r2 = second.value_or("");
  if (twoInputs) return "TABLE(" + r1 + "," + r2 + ")";
  // A single input B1 gives TABLE(B1,) as row input, TABLE(,B1) otherwise.
  return rowInput ? "TABLE(" + r1 + ",)" : "TABLE(," + r1 + ")";
}

}  // namespace Ruvex::Excel
