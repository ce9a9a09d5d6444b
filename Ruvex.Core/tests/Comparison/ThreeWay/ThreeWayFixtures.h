/*
 * Supplies inputs for three-way tests and a way to compare what comes out. The builders take plain
 * strings and fill in just what a test needs, leaving other fields at their defaults to be set
 * afterwards. The functions are inline because several test sources include this header.
 */
#pragma once
// Small sheets and result comparisons for the three-way tests.

#include <memory>
#include <string>
#include <vector>

#include "Ruvex.Core/Comparison/ThreeWay/ThreeWaySheetComparison.h"
#include "Ruvex.Core/Comparison/ThreeWay/ThreeWayTreeComparison.h"
#include "Ruvex.Core/Model/Sheet.h"
#include "Ruvex.Core/Model/VbaModule.h"

namespace Ruvex::Core::Testing::ThreeWay {

using Grid = std::vector<std::vector<std::string>>;

// Rows of text, "" for no cell.
inline std::shared_ptr<const Model::Sheet> SheetOf(const Grid& rows, const std::string& name = "S") {
  // Empty text is skipped without moving its neighbours: the row {"a", "", "c"} gives cells at
  // columns 0 and 2. Rows may differ in length.
  std::vector<Model::Cell> cells;
  for (int r = 0; r < static_cast<int>(rows.size()); ++r)
    for (int c = 0; c < static_cast<int>(rows[static_cast<std::size_t>(r)].size()); ++c)
      if (!rows[static_cast<std::size_t>(r)][static_cast<std::size_t>(c)].empty())
        cells.emplace_back(r, c, rows[static_cast<std::size_t>(r)][static_cast<std::size_t>(c)]);
  // The object list is empty, not null: the sheet has no shapes, as opposed to shapes that could
  // not be read.
  return std::make_shared<const Model::Sheet>(name, std::move(cells),
                                              std::make_shared<const std::vector<Model::SheetObject>>());
}

inline Model::VbaModule Module(const std::string& name, std::vector<std::string> lines) {
  return Model::VbaModule(name, Model::VbaModuleKind::Standard, std::move(lines));
}

// A file triple with its names and presence class.
inline Comparison::ThreeWay::ThreeWayFileComparison File(
    std::optional<std::string> o, std::optional<std::string> a, std::optional<std::string> b,
    std::optional<Comparison::ThreeWay::ThreeWayClass> presence = std::nullopt) {
  Comparison::ThreeWay::ThreeWayFileComparison f;
  f.NameO = std::move(o);
  f.NameA = std::move(a);
  f.NameB = std::move(b);
  f.Presence = presence;
  return f;
}

// The same changes, compared by value (records compare their lists by identity).
inline bool SameChanges(const Comparison::ThreeWay::ThreeWaySheetComparison& x,
                        const Comparison::ThreeWay::ThreeWaySheetComparison& y) {
  // The stars compare the elements; without them two separately computed results would differ even
  // with equal changes. The sheets and the two halves are left out.
  return *x.Rows == *y.Rows && *x.Columns == *y.Columns && *x.Cells == *y.Cells && *x.Objects == *y.Objects &&
         *x.Charts == *y.Charts && x.DeletedIn == y.DeletedIn && x.DeletedSideUnknown == y.DeletedSideUnknown;
}

}  // namespace Ruvex::Core::Testing::ThreeWay
