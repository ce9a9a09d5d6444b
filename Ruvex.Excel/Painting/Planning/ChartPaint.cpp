/*
 * Wraps a chart's shape paints in an otherwise default SheetPaintPlan, a type the header leaves as
 * a forward declaration.
 */
#include "Ruvex.Excel/Painting/Planning/ChartPaint.h"

#include "Ruvex.Excel/Painting/Planning/SheetPaintPlan.h"

namespace Ruvex::Excel {

std::shared_ptr<const SheetPaintPlan> ChartPaint::ShapePlan() const {
  if (!ShapePaints) return nullptr;
  auto plan = std::make_shared<SheetPaintPlan>();
  plan->ObjectPaints = *ShapePaints;
  return plan;
}

}  // namespace Ruvex::Excel
