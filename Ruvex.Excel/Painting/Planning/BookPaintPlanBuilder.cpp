/*
 * Turns a compared book pair into two maps from sheet name to plan, one per side. Compared pairs
 * go through PaintPlanBuilder, which yields both plans at once; a sheet named on one side only
 * gets a small plan made here.
 */
#include "Ruvex.Excel/Painting/Planning/BookPaintPlanBuilder.h"

#include "Ruvex.Core/Common/ArgumentErrors.h"
#include "Ruvex.Excel/Painting/Planning/PaintPlanBuilder.h"

namespace Ruvex::Excel {

namespace {

SheetPlanPtr OneSidePlan(Core::Common::Side side) {
  auto plan = std::make_shared<SheetPaintPlan>();
  plan->IsRedundantSheet = true;
  plan->Legend = PaintLegend::TwoWay(side, false);
  return plan;
}

}  // namespace

std::pair<SheetPlans, SheetPlans> BookPaintPlanBuilder::Build(const Core::Comparison::BookComparison::Ptr& comparison) {
  if (!comparison) throw Core::Common::ArgumentNullException("comparison");
  auto a = std::make_shared<std::map<std::string, SheetPlanPtr>>();
  auto b = std::make_shared<std::map<std::string, SheetPlanPtr>>();
  for (const auto& pair : comparison->SheetPairs) {
    // Both names are dereferenced as keys, so they are tested along with the comparison. A name
    // that occurs twice keeps the plan of its last pair.
    if (pair.Comparison && pair.NameA && pair.NameB) {
      auto [planA, planB] = PaintPlanBuilder::Build(pair.Comparison);
      (*a)[*pair.NameA] = std::move(planA);
      (*b)[*pair.NameB] = std::move(planB);
    } else if (pair.NameA && !pair.NameB) {
      (*a)[*pair.NameA] = OneSidePlan(Core::Common::Side::A);
    } else if (pair.NameB && !pair.NameA) {
      (*b)[*pair.NameB] = OneSidePlan(Core::Common::Side::B);
    }
  }
  return {std::move(a), std::move(b)};
}

}  // namespace Ruvex::Excel
