/*
 * Decides whether two cells hold the same data; the formula, when asked for and present, stands in
 * for the content, so a formula cell can equal a plain one with the same text.
 */
#include "Ruvex.Core/Comparison/CellMatch.h"

namespace Ruvex::Core::Comparison {

const std::string& CellMatch::Key(const Model::Cell& cell, bool byFormula) noexcept {
  if (byFormula && cell.Formula()) return *cell.Formula();
  return cell.Content();
}

bool CellMatch::DataEqualsExceptComment(const Model::Cell& a, const Model::Cell& b, bool byFormula,
                                        bool compareStrikes) noexcept {
  return Key(a, byFormula) == Key(b, byFormula) && (!compareStrikes || a.Strikes() == b.Strikes()) &&
         a.Link() == b.Link() && a.LinkTooltip() == b.LinkTooltip();
}

// Strikes take part here; the callee lets them be left out.
bool CellMatch::DataEquals(const Model::Cell& a, const Model::Cell& b, bool byFormula) noexcept {
  return DataEqualsExceptComment(a, b, byFormula, true) && a.Comment() == b.Comment();
}

}  // namespace Ruvex::Core::Comparison
