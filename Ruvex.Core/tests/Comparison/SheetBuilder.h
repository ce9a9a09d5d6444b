/*
 * Builds shared read-only sheets either from a grid of texts or from ready-made cells.
 */
#pragma once
// Small sheets for tests: a grid of texts, "" for no cell.

#include <memory>
#include <string>
#include <vector>

#include "Ruvex.Core/Model/Sheet.h"

namespace SheetBuilder {

// Positions come from the place in the vectors, so an empty text still takes up its column: {"a",
// "", "b"} puts "b" in column 2. Rows may differ in length.
inline std::shared_ptr<const Ruvex::Core::Model::Sheet> FromRows(const std::vector<std::vector<std::string>>& rows,
                                                                 const std::string& name = "S") {
  std::vector<Ruvex::Core::Model::Cell> cells;
  for (int r = 0; r < static_cast<int>(rows.size()); ++r)
    for (int c = 0; c < static_cast<int>(rows[r].size()); ++c)
      if (!rows[r][c].empty()) cells.emplace_back(r, c, rows[r][c]);
  return std::make_shared<const Ruvex::Core::Model::Sheet>(name, std::move(cells), nullptr);
}

// Takes the cells as given, so it can pass on an empty-text cell that FromRows would skip.
inline std::shared_ptr<const Ruvex::Core::Model::Sheet> FromCells(std::vector<Ruvex::Core::Model::Cell> cells,
                                                                  const std::string& name = "S") {
  return std::make_shared<const Ruvex::Core::Model::Sheet>(name, std::move(cells), nullptr);
}

}  // namespace SheetBuilder
