/*
 * Turns a three-way book comparison into three maps of paint plans, one per book, keyed by the
 * sheet name in that book. Each sheet unit gets its own Work: the change collectors fill it first,
 * then Plan reads the gathered marks once per book the sheet exists in. Tab colours are decided
 * apart from the cell marks, from the unit's classes and its renaming.
 */
#include "Ruvex.Excel/Painting/Planning/ThreeWayPaintPlanBuilder.h"

#include "Ruvex.Core/Common/ArgumentErrors.h"
#include "Ruvex.Core/Comparison/ThreeWay/ThreeWayResults.h"
#include "Ruvex.Excel/Painting/Planning/ThreeWayPaintColors.h"

namespace Ruvex::Excel {

using Core::Comparison::ThreeWay::IsConflict;
using Core::Comparison::ThreeWay::ThreeWayResult;
using Core::Comparison::ThreeWay::ThreeWayResults;
using Core::Comparison::ThreeWay::ThreeWayUnitComparison;

namespace {

constexpr std::array<ThreeWayBook, 3> kBooks{ThreeWayBook::O, ThreeWayBook::A, ThreeWayBook::B};

SheetPlans Freeze(std::map<std::string, SheetPlanPtr>& plans) {
  return std::make_shared<const std::map<std::string, SheetPlanPtr>>(std::move(plans));
}

}  // namespace

// The origin is a target of every class, while a change by one copy leaves the other copy
// unmarked.
ThreeWayPaintPlanBuilder::BookTargets ThreeWayPaintPlanBuilder::Targets(ThreeWayClass cls) {
  switch (cls) {
    case ThreeWayClass::A:
    case ThreeWayClass::AUnknown:
      return {true, true, false};
    case ThreeWayClass::B:
    case ThreeWayClass::BUnknown:
      return {true, false, true};
    default:
      return {true, true, true};
  }
}

std::optional<ThreeWayPaintPlanBuilder::ThreeWayClass> ThreeWayPaintPlanBuilder::TabClass(
    const ThreeWayUnitComparison& unit) {
  std::vector<ThreeWayClass> classes = unit.Classes();
  if (auto rename = unit.Rename()) classes.push_back(*rename);
  if (classes.empty()) return std::nullopt;
  // One conflict outweighs everything else, so it is looked for before the classes are summed up.
  for (ThreeWayClass cls : classes) {
    if (IsConflict(cls)) return ThreeWayClass::Conflict;
  }
  switch (ThreeWayResults::Of(classes)) {
    case ThreeWayResult::AOnly:
      return ThreeWayClass::A;
    case ThreeWayResult::BOnly:
      return ThreeWayClass::B;
    default:
      return ThreeWayClass::Same;
  }
}

ThreeWayPaintPlanBuilder::Plans ThreeWayPaintPlanBuilder::Build(
    const Core::Comparison::ThreeWay::ThreeWayBookComparison::Ptr& book) {
  if (!book) throw Core::Common::ArgumentNullException("book");
  std::map<std::string, SheetPlanPtr> o, a, b;
  for (const ThreeWayUnitComparison& unit : book->Sheets) {
    // A fresh Work for each unit keeps one sheet's marks out of the next sheet's plans.
    Work work;
    if (const auto& c = unit.Contents) {
      work.Cells(*c);
      work.Lines(*c, c->Rows, true);
      work.Lines(*c, c->Columns, false);
      work.Excluded(*c);
      work.Objects(*c);
      work.Charts(*c);
    }
    std::array<std::optional<std::string>, 3> tabs;
    if (auto tab = TabClass(unit)) {
      const BookTargets targets = Targets(*tab);
      for (ThreeWayBook side : kBooks) {
        // The enum value is the index, so O, A and B must stay 0, 1 and 2 to match tabs[0] to
        // tabs[2] below.
        if (Work::In(targets, side)) tabs[static_cast<std::size_t>(side)] = ThreeWayPaintColors::Tab(*tab, side);
      }
    }
    const bool hasDiff = ThreeWayResults::Of(unit.Classes()) != ThreeWayResult::NoDiff || unit.Rename().has_value();
    // The origin's sheet has nothing to be set against when neither copy holds it; a copy's sheet,
    // when the origin lacks it.
    const bool oRedundant = (!unit.NameA && !unit.NameB) || !unit.Contents;
    const bool sideRedundant = !unit.NameO || !unit.Contents;
    if (unit.NameO) o[*unit.NameO] = work.Plan(ThreeWayBook::O, tabs[0], hasDiff, oRedundant);
    if (unit.NameA) a[*unit.NameA] = work.Plan(ThreeWayBook::A, tabs[1], hasDiff, sideRedundant);
    if (unit.NameB) b[*unit.NameB] = work.Plan(ThreeWayBook::B, tabs[2], hasDiff, sideRedundant);
  }
  return {Freeze(o), Freeze(a), Freeze(b)};
}

}  // namespace Ruvex::Excel
