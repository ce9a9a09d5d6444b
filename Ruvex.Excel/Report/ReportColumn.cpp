/*
 * Renders a column span as one line of text, taking the width from NumberText and nesting the
 * format's own ToString.
 */
#include "Ruvex.Excel/Report/ReportColumn.h"

#include "Ruvex.Excel/Report/NumberText.h"

namespace Ruvex::Excel::Report {

std::string ReportColumn::ToString() const {
  return "ReportColumn { Min = " + std::to_string(Min) + ", Max = " + std::to_string(Max) +
         ", Width = " + NumberText(Width) + ", BestFit = " + (BestFit ? "True" : "False") +
         ", Format = " + Format.ToString() + " }";
}

}  // namespace Ruvex::Excel::Report
