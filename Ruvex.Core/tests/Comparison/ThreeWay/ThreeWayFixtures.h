#pragma once
// Small sheets and result comparisons for the three-way tests.

#include <memory>
#include <string>
#include <vector>

#include "Ruvex.Core/Comparison/ThreeWay/ThreeWaySheetComparison.h"
#include "Ruvex.Core/Model/Sheet.h"

namespace Ruvex::Core::Testing::ThreeWay {

using Grid = std::vector<std::vector<std::string>>;

// Rows of text, "" for no cell.
inline std::shared_ptr<const Model::Sheet> SheetOf(const Grid& rows, const std::string& name = "S") {
  std::vector<Model::Cell> cells;
  for (int r = 0; r < static_cast<int>(rows.size()); ++r)
    for (int c = 0; c < static_cast<int>(rows[static_cast<std::size_t>(r)].size()); ++c)
      if (!rows[static_cast<std::size_t>(r)][static_cast<std::size_t>(c)].empty())
        cells.emplace_back(r, c, rows[static_cast<std::size_t>(r)][static_cast<std::size_t>(c)]);
  return std::make_shared<const Model::Sheet>(name, std::move(cells),
                                              std::make_shared<const std::vector<Model::SheetObject>>());
}

// The same changes, compared by value (records compare their lists by identity).
inline bool SameChanges(const Comparison::ThreeWay::ThreeWaySheetComparison& x,
                        const Comparison::ThreeWay::ThreeWaySheetComparison& y) {
  return *x.Rows == *y.Rows && *x.Columns == *y.Columns && *x.Cells == *y.Cells && *x.Objects == *y.Objects &&
         *x.Charts == *y.Charts && x.DeletedIn == y.DeletedIn && x.DeletedSideUnknown == y.DeletedSideUnknown;
}

}  // namespace Ruvex::Core::Testing::ThreeWay
