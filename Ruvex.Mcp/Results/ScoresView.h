#pragma once
// The weakest matched rows and columns of a live sheet comparison, for the
// payload of compare_sheets: the pairs with differing cells, lowest share of
// agreeing cells first.

#include <cstddef>

#include "Ruvex.Core/Comparison/Sheets/SheetComparison.h"
#include "Ruvex.Mcp/Results/SheetScoresView.h"

namespace Ruvex::Mcp::Results {

class ScoresView {
 public:
  // Counts are all matched pairs; the lists at most `n` each.
  static SheetScoresView Weakest(const Core::Comparison::SheetComparison& comparison, std::size_t n);
};

}  // namespace Ruvex::Mcp::Results
