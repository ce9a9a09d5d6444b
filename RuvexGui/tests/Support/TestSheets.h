#pragma once
// Small in-memory sheets for the editor tests: a sheet of a given extent
// whose cells hold their own A1 address, or exactly the texts given.

#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "Ruvex.Core/Model/A1.h"
#include "Ruvex.Core/Model/Sheet.h"

namespace Ruvex::Gui::Testing {

// rows x columns, every cell holding its address ("B3").
inline std::shared_ptr<const Core::Model::Sheet> AddressSheet(std::string name, int rows, int columns) {
  std::vector<Core::Model::Cell> cells;
  for (int r = 0; r < rows; ++r)
    for (int c = 0; c < columns; ++c)
      cells.emplace_back(r, c, Core::Model::A1::ColumnToLetters(c) + std::to_string(r + 1));
  return std::make_shared<const Core::Model::Sheet>(std::move(name), std::move(cells), nullptr);
}

struct TextAt {
  int Row;
  int Column;
  std::string Text;
};

inline std::shared_ptr<const Core::Model::Sheet> TextSheet(std::string name, const std::vector<TextAt>& texts) {
  std::vector<Core::Model::Cell> cells;
  for (const auto& t : texts) cells.emplace_back(t.Row, t.Column, t.Text);
  return std::make_shared<const Core::Model::Sheet>(std::move(name), std::move(cells), nullptr);
}

}  // namespace Ruvex::Gui::Testing
