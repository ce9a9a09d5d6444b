#pragma once
// How well the rows and columns of one sheet pair matched: the matched counts
// and the weakest matched lines (those with differing cells, lowest share of
// agreeing cells first).

#include <vector>

#include "Ruvex.UseCase/Sessions/LineScoreView.h"

namespace Ruvex::Mcp::Results {

struct SheetScoresView {
  int matchedRows = 0;
  int matchedColumns = 0;
  std::vector<UseCase::LineScoreView> weakestRows = {};
  std::vector<UseCase::LineScoreView> weakestColumns = {};

  friend bool operator==(const SheetScoresView&, const SheetScoresView&) = default;
};

}  // namespace Ruvex::Mcp::Results
