/*
 * Builds sheets, chart series and charts in memory. Grid derives the positions from text laid out
 * in rows, while FromCells takes cells that already carry their position and any comment or
 * formula. Both return a mutable shared sheet, so charts can be attached afterwards with
 * SetCharts. The functions are inline because several test sources include this header.
 */
#pragma once
// Small sheets and charts for the comparison tests.

#include <initializer_list>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "Ruvex.Core/Model/Sheet.h"

namespace Ruvex::Core::Testing {

using Model::Cell;
using Model::Sheet;

// Rows of text: "" leaves the position without a cell.
inline std::shared_ptr<Sheet> Grid(const std::string& name, std::initializer_list<std::vector<std::string>> rows,
                                   std::vector<Model::SheetObject> objects = {}) {
  std::vector<Cell> cells;
  int r = 0;
  for (const auto& row : rows) {
    for (int c = 0; c < static_cast<int>(row.size()); ++c)
      if (!row[static_cast<std::size_t>(c)].empty()) cells.emplace_back(r, c, row[static_cast<std::size_t>(c)]);
    // The row number advances even when a row is empty, so {{"a"}, {}, {"b"}} puts "b" in row 2.
    ++r;
  }
  return std::make_shared<Sheet>(name, std::move(cells),
                                 std::make_shared<const std::vector<Model::SheetObject>>(std::move(objects)));
}

inline std::shared_ptr<Sheet> FromCells(const std::string& name, std::vector<Cell> cells) {
  // Passes an empty object list and not a null pointer, the same as Grid does when no objects are
  // given.
  return std::make_shared<Sheet>(name, std::move(cells), std::make_shared<const std::vector<Model::SheetObject>>());
}

inline Model::ChartSeries Series(std::optional<std::string> name, std::optional<std::string> values,
                                 std::optional<std::string> categories = std::nullopt) {
  Model::ChartSeries s;
  s.Name = std::move(name);
  s.Values = std::move(values);
  s.Categories = std::move(categories);
  return s;
}

inline Model::SheetChart Chart(int row, int column, std::optional<std::string> title,
                               std::vector<Model::ChartSeries> series, std::vector<std::string> axisTitles = {},
                               std::vector<Model::SheetObject> shapes = {}) {
  // The constructor takes the axis titles before the series, the reverse of this helper's
  // parameters, and its third argument is fixed to nullopt.
  return Model::SheetChart(row, column, std::nullopt, std::move(title), std::move(axisTitles), std::move(series),
                           std::move(shapes));
}

inline void SetCharts(Sheet& sheet, std::vector<Model::SheetChart> charts) {
  sheet.SetCharts(std::make_shared<const std::vector<Model::SheetChart>>(std::move(charts)));
}

}  // namespace Ruvex::Core::Testing
