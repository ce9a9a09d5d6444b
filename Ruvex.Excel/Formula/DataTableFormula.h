#pragma once
// What-if data tables have no formula text of their own; each of their cells
// shows TABLE(row input, column input) instead.

#include <optional>
#include <string>
#include <string_view>

namespace Ruvex::Excel {

class DataTableFormula {
 public:
  static std::string Text(const std::optional<std::string>& firstInput, const std::optional<std::string>& secondInput,
                          bool twoInputs, bool rowInput);
};

}  // namespace Ruvex::Excel
