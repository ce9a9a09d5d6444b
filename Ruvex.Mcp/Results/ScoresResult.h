#pragma once
// The answer of get_details with scope "scores": a page of the line scores of
// one sheet pair, one offset and limit for rows and columns alike.

#include <optional>
#include <string>

#include "Ruvex.Mcp/Results/PageInfo.h"
#include "Ruvex.Mcp/Results/SheetScoresView.h"

namespace Ruvex::Mcp::Results {

struct ScoresPage {
  PageInfo rows = {};
  PageInfo columns = {};

  friend bool operator==(const ScoresPage&, const ScoresPage&) = default;
};

struct ScoresResult {
  std::string comparisonId = {};
  std::optional<std::string> nameA = {};
  std::optional<std::string> nameB = {};
  SheetScoresView scores = {};
  ScoresPage page = {};
  std::optional<std::string> warning = {};

  friend bool operator==(const ScoresResult&, const ScoresResult&) = default;
};

}  // namespace Ruvex::Mcp::Results
