/*
 * Puts together short log texts from side names and comparison marks. Names go through
 * DiffTextRenderer, marks are worked out by TwoWayMarks or ThreeWayMarks and then formatted, and
 * the row methods join both with two blanks. Nothing is stored between calls.
 */
#include "Ruvex.UseCase/RunLog/ProgressText.h"

#include "Ruvex.Core/Comparison/Books/TwoWayMarks.h"
#include "Ruvex.Core/Comparison/ThreeWay/ThreeWayMarks.h"
#include "Ruvex.Localization/Loc.h"
#include "Ruvex.UseCase/Results/DiffTextRenderer.h"
#include "Ruvex.UseCase/Results/ThreeWayCliText.h"
#include "Ruvex.UseCase/Results/ThreeWayMarkText.h"
#include "Ruvex.UseCase/Results/TwoWayCliText.h"

namespace Ruvex::UseCase {

using Core::Comparison::TwoWayMarks;
using Localization::Loc;

std::string ProgressText::ResultLine(std::string_view textKey, std::string_view value) {
  std::string line = Loc::Get(textKey);
  line += ": ";
  line += value;
  return line;
}

std::string ProgressText::Pair(const OptText& nameA, const OptText& nameB) {
  return "A:" + DiffTextRenderer::Name(nameA) + " vs B:" + DiffTextRenderer::Name(nameB);
}

std::string ProgressText::Triple(const OptText& nameA, const OptText& nameO, const OptText& nameB) {
  return "A:" + DiffTextRenderer::Name(nameA) + " vs O:" + DiffTextRenderer::Name(nameO) +
         " vs B:" + DiffTextRenderer::Name(nameB);
}

// Two blanks instead of " vs " keep the sides spaced like the parts of a result row, so a mark can
// follow after two more.
std::string ProgressText::SheetSides(const OptText& nameA, const OptText& nameB) {
  return "A:" + DiffTextRenderer::Name(nameA) + "  B:" + DiffTextRenderer::Name(nameB);
}

std::string ProgressText::Sheet(const Core::Comparison::SheetComparison& comparison) {
  // Naming is fixed to Same, so the text reflects the content of the sheets and never a difference
  // in their names.
  return TwoWayCliText::Format({TwoWayMarks::Of(comparison), Core::Comparison::TwoWayNaming::Same});
}

std::string ProgressText::SheetGap(const Core::Comparison::SheetPairComparison& pair) {
  // Sides and mark are written together here, whereas Sheet gives the mark alone, to be joined to
  // a line that already names the sides.
  return SheetSides(pair.NameA, pair.NameB) + "  " + TwoWayCliText::Format(TwoWayMarks::Of(pair, false));
}

std::string ProgressText::Code(const Core::Comparison::ICodeComparison& unit) {
  // A side without the unit is a null pointer and becomes an absent name, not an empty one.
  const auto nameOf = [](const Core::Model::ICodeUnit* u) { return u ? OptText(u->Name()) : std::nullopt; };
  return TwoWayCliText::Row(DiffTextRenderer::Name(nameOf(unit.UnitA())), DiffTextRenderer::Name(nameOf(unit.UnitB())),
                            TwoWayMarks::Of(unit));
}

std::string ProgressText::Unit(const Core::Comparison::ThreeWay::ThreeWayUnitComparison& unit) {
  return ThreeWayMarkText::Format(Core::Comparison::ThreeWay::ThreeWayMarks::Of(unit));
}

std::string ProgressText::UnitRow(const Core::Comparison::ThreeWay::ThreeWayUnitComparison& unit) {
  return ThreeWayCliText::UnitSides(unit) + "  " + Unit(unit);
}

std::vector<std::string> ProgressText::Names(
    const std::vector<Core::Comparison::ThreeWay::ThreeWayNameChange>& changes) {
  std::vector<Core::Comparison::ThreeWay::ThreeWayNameChange> changed;
  // Changes whose mark holds nothing are dropped before the rows are made, so unchanged names give
  // no row; the order of the rest is kept.
  for (const auto& change : changes)
    if (Core::Comparison::ThreeWay::ThreeWayMarks::Of(change).Any()) changed.push_back(change);
  return ThreeWayCliText::NameRows(changed);
}

}  // namespace Ruvex::UseCase
