#pragma once
// The answer of the two-way comparison tools (and of adjust on a two-way
// comparison): the comparison's ID, whether anything differs, row counts by
// kind, the text report cut to a readable size, where the outputs are, what
// to do next, and the options the run used.

#include <optional>
#include <string>
#include <vector>

#include "Ruvex.Mcp/Results/EffectiveSettingsView.h"
#include "Ruvex.Mcp/Results/KindCount.h"
#include "Ruvex.Mcp/Results/SheetScoresView.h"
#include "Ruvex.Mcp/Results/TextMap.h"

namespace Ruvex::Mcp::Results {

struct CompareResult {
  std::string comparisonId = {};
  std::string kind = {};  // "sheet", "workbook", "folder", "tree"
  bool hasDiff = false;
  TextMap<KindCount> counts = {};
  std::string diffText = {};
  std::vector<std::string> outputPaths = {};
  std::optional<std::string> reportPath = {};
  std::string note = {};
  std::optional<SheetScoresView> scores = {};  // sheet comparisons only
  EffectiveSettingsView effectiveSettings = {};
  std::optional<std::vector<std::string>> notices = {};  // never empty

  friend bool operator==(const CompareResult&, const CompareResult&) = default;
};

}  // namespace Ruvex::Mcp::Results
