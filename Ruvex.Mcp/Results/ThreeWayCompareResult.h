#pragma once
// The answers of the three-way comparison tools (and of adjust on a three-way
// comparison): besides what the two-way answer carries, whether A and B
// conflict, the first conflicting rows, and for workbooks and sheets the IDs
// of the two two-way halves on which the two-way detail tools work.

#include <optional>
#include <string>
#include <vector>

#include "Ruvex.Mcp/Results/EffectiveSettingsView.h"
#include "Ruvex.Mcp/Results/KindCount.h"
#include "Ruvex.Mcp/Results/RowView.h"
#include "Ruvex.Mcp/Results/TextMap.h"
#include "Ruvex.UseCase/Sessions/TwoWayIds.h"

namespace Ruvex::Mcp::Results {

struct ThreeWayCompareResult {
  std::string comparisonId = {};
  std::string kind = {};  // "sheet3" or "workbook3"
  bool hasDiff = false;
  bool hasConflict = false;
  TextMap<KindCount> counts = {};
  std::vector<RowView> conflicts = {};          // the first 50
  std::optional<bool> conflictsTruncated = {};  // true, or absent
  std::string diffText = {};
  std::vector<std::string> outputPaths = {};
  std::optional<std::string> reportPath = {};
  std::string note = {};
  std::optional<UseCase::TwoWayIds> twoWay = {};
  EffectiveSettingsView effectiveSettings = {};
  std::optional<std::vector<std::string>> notices = {};

  friend bool operator==(const ThreeWayCompareResult&, const ThreeWayCompareResult&) = default;
};

// The same without the two-way halves, which folder runs do not keep.
struct ThreeWayFolderCompareResult {
  std::string comparisonId = {};
  std::string kind = {};  // "folder3" or "tree3"
  bool hasDiff = false;
  bool hasConflict = false;
  TextMap<KindCount> counts = {};
  std::vector<RowView> conflicts = {};
  std::optional<bool> conflictsTruncated = {};
  std::string diffText = {};
  std::vector<std::string> outputPaths = {};
  std::optional<std::string> reportPath = {};
  std::string note = {};
  EffectiveSettingsView effectiveSettings = {};
  std::optional<std::vector<std::string>> notices = {};

  friend bool operator==(const ThreeWayFolderCompareResult&, const ThreeWayFolderCompareResult&) = default;
};

}  // namespace Ruvex::Mcp::Results
