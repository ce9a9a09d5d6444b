/*
 * Decides which copies a two-way run writes, under which paths, and which sheet plans each one
 * carries. Arguments are checked first, then the ID of the result folder is worked into each
 * copy's name. A spec takes precedence; without one, equal source paths lead to a single merged
 * job, and different paths to two.
 */
#include "Ruvex.Excel/Painting/Planning/PaintJobPlanner.h"

#include <filesystem>

#include "Ruvex.Core/Common/ArgumentErrors.h"
#include "Ruvex.Core/Common/PathIdentity.h"
#include "Ruvex.Excel/Painting/OutputNaming.h"

namespace Ruvex::Excel {

namespace {

std::string FileName(const std::string& path) { return std::filesystem::path(path).filename().string(); }

std::string Join(const std::string& dir, const std::string& name) {
  return (std::filesystem::path(dir) / name).string();
}

// Treats empty text like a null argument and throws with the argument's name.
void RequireText(const std::string& value, const char* name) {
  if (value.empty()) throw Core::Common::ArgumentNullException(name);
}

}  // namespace

std::vector<PaintJob> PaintJobPlanner::Plan(const std::string& srcA, const SheetPlans& plansA, const std::string& srcB,
                                            const SheetPlans& plansB, const std::string& outputDir,
                                            const std::optional<PaintOutputSpec>& spec) {
  RequireText(srcA, "srcA");
  if (!plansA) throw Core::Common::ArgumentNullException("plansA");
  RequireText(srcB, "srcB");
  if (!plansB) throw Core::Common::ArgumentNullException("plansB");
  RequireText(outputDir, "outputDir");
  const std::string id = OutputNaming::IdOf(outputDir);

  // This comes before the same-path test, so with a spec a book compared with itself still gives
  // two jobs.
  if (spec) {
    return {PaintJob{srcA, Join(spec->DirA, OutputNaming::WithId(spec->PrefixA + FileName(srcA), id)), plansA},
            PaintJob{srcB, Join(spec->DirB, OutputNaming::WithId(spec->PrefixB + FileName(srcB), id)), plansB}};
  }
  if (Core::Common::PathIdentity::SameFullPath(srcA, srcB)) {
    // Starts from a copy of B's plans, which leaves the caller's map unchanged, and then writes
    // A's plans over it. Sheets "X" (A) and "Y" (B) both get their plan; if both maps hold "X",
    // A's plan wins.
    auto merged = std::make_shared<std::map<std::string, SheetPlanPtr>>(*plansB);
    for (const auto& [name, plan] : *plansA) (*merged)[name] = plan;
    return {PaintJob{srcA, Join(outputDir, OutputNaming::WithId(OutputNaming::SameBookPaintedName(FileName(srcA)), id)),
                     std::move(merged)}};
  }
  return {PaintJob{srcA, Join(outputDir, OutputNaming::WithId("【A】" + FileName(srcA), id)), plansA},
          PaintJob{srcB, Join(outputDir, OutputNaming::WithId("【B】" + FileName(srcB), id)), plansB}};
}

// Wraps each plan in a map of one entry and hands over to the general overload without a spec. Two
// sheets of the same book therefore end up painted in one copy.
std::vector<PaintJob> PaintJobPlanner::Plan(const std::string& srcA, const std::string& sheetA,
                                            const SheetPlanPtr& planA, const std::string& srcB,
                                            const std::string& sheetB, const SheetPlanPtr& planB,
                                            const std::string& outputDir) {
  RequireText(srcA, "srcA");
  RequireText(sheetA, "sheetA");
  if (!planA) throw Core::Common::ArgumentNullException("planA");
  RequireText(srcB, "srcB");
  RequireText(sheetB, "sheetB");
  if (!planB) throw Core::Common::ArgumentNullException("planB");
  RequireText(outputDir, "outputDir");
  auto a =
      std::make_shared<const std::map<std::string, SheetPlanPtr>>(std::map<std::string, SheetPlanPtr>{{sheetA, planA}});
  auto b =
      std::make_shared<const std::map<std::string, SheetPlanPtr>>(std::map<std::string, SheetPlanPtr>{{sheetB, planB}});
  return Plan(srcA, a, srcB, b, outputDir);
}

}  // namespace Ruvex::Excel
