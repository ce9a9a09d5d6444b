#pragma once
// The answer of read_cells: the non-empty cells of a side's sheet in the
// ranges asked for, grouped by row.

#include <optional>
#include <string>
#include <vector>

#include "Ruvex.Mcp/Results/TextMap.h"

namespace Ruvex::Mcp::Results {

// One sheet row; within it the columns ascend.
struct RowCellsView {
  int row = 0;                      // from 1
  TextMap<std::string> cells = {};  // column letters to value
  std::optional<TextMap<std::string>> comments = {};
  std::optional<TextMap<std::string>> links = {};
  std::optional<TextMap<std::string>> hints = {};
  std::optional<std::vector<std::string>> unknown = {};  // columns whose value is not known

  friend bool operator==(const RowCellsView&, const RowCellsView&) = default;
};

struct ReadCellsResult {
  std::string comparisonId = {};
  std::string side = {};  // "A", "B" or "O"
  std::string sheet = {};
  std::vector<std::string> ranges = {};
  std::vector<RowCellsView> rows = {};
  bool truncated = false;
  std::optional<std::string> note = {};

  friend bool operator==(const ReadCellsResult&, const ReadCellsResult&) = default;
};

}  // namespace Ruvex::Mcp::Results
