#pragma once
// The result of comparing one pair of sheets: the final row and column
// pairings, the deleted and inserted lines, the moved lines, the changed cells
// and the cells of unknown value, the line scores, and the object and chart
// differences. An immutable record held as shared_ptr<const SheetComparison>;
// a copy with changes is a new record that shares the unchanged lists.

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "Ruvex.Core/Common/Pair.h"
#include "Ruvex.Core/Common/RunList.h"
#include "Ruvex.Core/Common/SharedCollection.h"
#include "Ruvex.Core/Comparison/Books/UnreadNote.h"
#include "Ruvex.Core/Comparison/Objects/ChartDiff.h"
#include "Ruvex.Core/Comparison/Objects/ObjectDiff.h"
#include "Ruvex.Core/Comparison/Sheets/LineMatchQuality.h"
#include "Ruvex.Core/Comparison/Sheets/UnknownCellPair.h"
#include "Ruvex.Core/Matching/Correspondence.h"
#include "Ruvex.Core/Model/Cell.h"
#include "Ruvex.Core/Model/Sheet.h"

namespace Ruvex::Core::Comparison {

template <class T>
using SharedList = Common::SharedCollection<std::vector<T>>;
// The line lists of a result, held as runs: a sheet whose last cell lies a
// million rows down keeps a few runs for its empty rows, not an entry each.
template <class T>
using SharedRuns = Common::SharedCollection<Common::RunList<T>>;

using SheetPtr = std::shared_ptr<const Model::Sheet>;
using CellPair = Common::Pair<Model::Cell>;
using ObjectPair = Common::Pair<Model::SheetObject>;

class SheetComparison {
 public:
  using Ptr = std::shared_ptr<const SheetComparison>;

  Common::Pair<SheetPtr> Sheets;                  // by identity
  SharedRuns<Matching::Correspondence> RowPairs;  // moved rows appear as one-sided entries
  SharedRuns<Matching::Correspondence> ColumnPairs;
  Common::Pair<SharedRuns<int>> RedundantRows;  // deleted (A) and inserted (B) rows that did not move
  Common::Pair<SharedRuns<int>> RedundantColumns;
  SharedList<CellPair> DiffCells;  // a missing side holds an empty cell at its position
  SharedRuns<LineMatchQuality> RowScores;
  SharedRuns<LineMatchQuality> ColumnScores;
  SharedList<LineMatchQuality> MovedRows;
  SharedList<LineMatchQuality> MovedColumns;
  SharedList<ObjectDiff> ObjectDiffs;
  SharedList<ChartDiff> ChartDiffs;
  SharedList<ObjectPair> SameObjects;
  SharedList<SameChart> SameCharts;
  bool ChartsUncompared = false;
  std::optional<Comparison::UnreadStyles> UnreadStyles;  // set by the runners
  SharedList<UnknownCellPair> UnknownCells;
  bool ByFormula = false;

  std::vector<UnreadNote> UnreadNotes() const;
  bool HasUnread() const;
  bool HasAnyChart() const;
  std::vector<std::string> UnknownAddressesA() const;
  std::vector<std::string> UnknownAddressesB() const;
  bool HasDiff() const;
  bool HasCertainDiff() const;

  // A copy whose sheets have no cells; every difference list is kept, so
  // painting, reports and texts still run from it.
  Ptr WithoutCells() const;

  std::string ToString() const;
  friend bool operator==(const SheetComparison&, const SheetComparison&) = default;
};

}  // namespace Ruvex::Core::Comparison
