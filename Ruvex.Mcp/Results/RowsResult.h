#pragma once
// The answer of get_details with scope "rows": one page of result rows.

#include <optional>
#include <string>
#include <vector>

#include "Ruvex.Mcp/Results/PageInfo.h"
#include "Ruvex.Mcp/Results/RowView.h"

namespace Ruvex::Mcp::Results {

struct RowsResult {
  std::string comparisonId = {};
  std::string scope = "rows";
  std::optional<std::string> target = {};
  std::string filter = {};
  std::vector<RowView> rows = {};
  PageInfo page = {};
  std::optional<std::string> warning = {};  // the sources changed after the comparison

  friend bool operator==(const RowsResult&, const RowsResult&) = default;
};

}  // namespace Ruvex::Mcp::Results
