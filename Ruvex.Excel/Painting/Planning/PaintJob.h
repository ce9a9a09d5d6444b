#pragma once
// One copy to paint: the workbook to read, the copy to write, and the plans of
// its sheets by name (a sheet without a plan is only neutralised).

#include <string>

#include "Ruvex.Excel/Painting/Planning/SheetPaintPlan.h"

namespace Ruvex::Excel {

struct PaintJob {
  std::string SourcePath;
  std::string OutputPath;
  SheetPlans Plans;

  friend bool operator==(const PaintJob&, const PaintJob&) = default;
};

}  // namespace Ruvex::Excel
