/*
 * Takes the counts from the comparison's whole score lists and leaves picking the `n` listed lines
 * to the snapshot builder, called once per axis.
 */
#include "Ruvex.Mcp/Results/ScoresView.h"

#include "Ruvex.UseCase/Sessions/SnapshotBuilder.h"

namespace Ruvex::Mcp::Results {

SheetScoresView ScoresView::Weakest(const Core::Comparison::SheetComparison& comparison, std::size_t n) {
  return {static_cast<int>(comparison.RowScores.size()), static_cast<int>(comparison.ColumnScores.size()),
          UseCase::SnapshotBuilder::RowScores(comparison, n), UseCase::SnapshotBuilder::ColumnScores(comparison, n)};
}

}  // namespace Ruvex::Mcp::Results
