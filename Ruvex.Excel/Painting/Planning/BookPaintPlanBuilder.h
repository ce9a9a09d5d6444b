#pragma once
// Two-way paint planning of a whole book pair: the plans of book A and of
// book B by sheet name. A sheet on one side only gets a plan that marks it as
// such (its tab) and carries the legend; pairs not compared get none.

#include <utility>

#include "Ruvex.Core/Comparison/Books/BookComparison.h"
#include "Ruvex.Excel/Painting/Planning/SheetPaintPlan.h"

namespace Ruvex::Excel {

class BookPaintPlanBuilder {
 public:
  // std::invalid_argument naming "comparison" for a null one.
  static std::pair<SheetPlans, SheetPlans> Build(const Core::Comparison::BookComparison::Ptr& comparison);
};

}  // namespace Ruvex::Excel
