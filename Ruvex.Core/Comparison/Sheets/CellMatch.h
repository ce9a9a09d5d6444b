#pragma once
// What a cell is compared by: its key (content, or formula when comparing by
// formula) and the data that must agree for two cells to be equal. Used by the
// whole engine, the painters and the reports. Inline: every comparison pass
// asks this once per lined-up cell pair.

#include <string>
#include <string_view>

#include "Ruvex.Core/Model/Cell.h"

namespace Ruvex::Core::Comparison {

class CellMatch {
 public:
  // The formula when byFormula is set and the cell has one, else the content.
  static std::string_view Key(const Model::Cell& cell, bool byFormula) noexcept {
    if (byFormula && cell.Formula()) return *cell.Formula();
    return cell.Content();
  }
  // Equal keys, and equal strikes (only when compareStrikes), links and link tooltips.
  static bool DataEqualsExceptComment(const Model::Cell& a, const Model::Cell& b, bool byFormula,
                                      bool compareStrikes) noexcept {
    return Key(a, byFormula) == Key(b, byFormula) && (!compareStrikes || a.Strikes() == b.Strikes()) &&
           a.Link() == b.Link() && a.LinkTooltip() == b.LinkTooltip();
  }
  // DataEqualsExceptComment with strikes, and equal comments.
  static bool DataEquals(const Model::Cell& a, const Model::Cell& b, bool byFormula) noexcept {
    return DataEqualsExceptComment(a, b, byFormula, true) && a.Comment() == b.Comment();
  }
};

}  // namespace Ruvex::Core::Comparison
