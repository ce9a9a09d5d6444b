#pragma once
// The text users see for a cell in reports and result rows: "=" and the
// formula in A1 form when the cell has one, its value otherwise, and the
// struck ranges that go with what is shown.

#include <optional>
#include <string>
#include <string_view>

#include "Ruvex.Core/Model/Cell.h"

namespace Ruvex::Excel {

class CellFormulaText {
 public:
  static std::string Display(const Core::Model::Cell& cell);
  // The cell's own ranges when `shown` is its content; the whole shown text
  // when a struck cell shows its formula; else none.
  static std::optional<std::string> StrikeRangesFor(const Core::Model::Cell& cell, std::string_view shown);
};

}  // namespace Ruvex::Excel
