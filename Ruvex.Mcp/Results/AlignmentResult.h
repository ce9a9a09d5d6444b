#pragma once
// The answer of get_details with scope "alignment": how the rows and columns
// of one matched sheet pair were lined up.

#include <optional>
#include <string>

#include "Ruvex.UseCase/Sessions/AxisAlignment.h"

namespace Ruvex::Mcp::Results {

struct AlignmentResult {
  std::string comparisonId = {};
  std::optional<std::string> nameA = {};
  std::optional<std::string> nameB = {};
  std::string state = {};  // "same" or "changed"
  UseCase::AxisAlignment rows = {};
  UseCase::AxisAlignment columns = {};
  std::optional<std::string> warning = {};

  friend bool operator==(const AlignmentResult&, const AlignmentResult&) = default;
};

}  // namespace Ruvex::Mcp::Results
