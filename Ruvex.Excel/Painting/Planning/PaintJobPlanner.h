#pragma once
// The copies a two-way run paints, in order: the A copy and the B copy, or
// one copy when a book is compared with itself. Creates no folder and checks
// no file.

#include <optional>
#include <string>
#include <vector>

#include "Ruvex.Excel/Painting/Planning/PaintJob.h"
#include "Ruvex.Excel/Painting/Planning/PaintOutputSpec.h"

namespace Ruvex::Excel {

class PaintJobPlanner {
 public:
  // `outputDir` must be a result folder (its ID names the copies), also when
  // a spec places the copies elsewhere.
  static std::vector<PaintJob> Plan(const std::string& srcA, const SheetPlans& plansA, const std::string& srcB,
                                    const SheetPlans& plansB, const std::string& outputDir,
                                    const std::optional<PaintOutputSpec>& spec = std::nullopt);
  // One sheet per side.
  static std::vector<PaintJob> Plan(const std::string& srcA, const std::string& sheetA, const SheetPlanPtr& planA,
                                    const std::string& srcB, const std::string& sheetB, const SheetPlanPtr& planB,
                                    const std::string& outputDir);
};

}  // namespace Ruvex::Excel
