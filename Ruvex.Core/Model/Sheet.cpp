/*
 * Builds a sheet from its cells, rejecting two at one position, and derives reduced copies of it.
 * The extent comes from the cells and can only grow when uncached formula cells are set, so the
 * copies take it over instead of computing it again. A sheet and its copies share the object,
 * chart and uncached lists by pointer.
 */
#include "Ruvex.Core/Model/Sheet.h"

#include <algorithm>
#include <climits>
#include <unordered_set>

#include "Ruvex.Core/Common/ArgumentErrors.h"

namespace Ruvex::Core::Model {

using Common::ArgumentException;

namespace {
// One empty list serves every sheet without uncached cells, so the constructor gives uncached_
// something that UncachedFormulaCells can dereference.
const std::shared_ptr<const std::vector<Sheet::CellPosition>>& NoPositions() {
  static const auto none = std::make_shared<const std::vector<Sheet::CellPosition>>();
  return none;
}
}  // namespace

Sheet::Sheet(std::string name, std::vector<Cell> cells, ObjectList objects)
    : name_(std::move(name)), objects_(std::move(objects)), uncached_(NoPositions()) {
  if (name_.empty()) throw ArgumentException("name", "The sheet name is empty.");
  // The row fills the upper 32 bits, so keys sort in row-major order: row 0, column 1 gives 1, and
  // row 1, column 0 gives 4294967296.
  const auto keyOf = [](const Cell& cell) {
    return (static_cast<std::uint64_t>(cell.Row()) << 32) | static_cast<std::uint32_t>(cell.Column());
  };
  int maxRow = -1, maxColumn = -1;
  // Readers list cells in row-major order; such a list has no duplicates and
  // needs no hash set (which would cost more than the cells on large sheets).
  bool ordered = true;
  for (std::size_t i = 0; i < cells.size(); ++i) {
    // An equal key clears the flag too, so a repeated position always reaches the set check below.
    if (i > 0 && keyOf(cells[i]) <= keyOf(cells[i - 1])) ordered = false;
    maxRow = std::max(maxRow, cells[i].Row());
    maxColumn = std::max(maxColumn, cells[i].Column());
  }
  if (!ordered) {
    std::unordered_set<std::uint64_t> seen;
    seen.reserve(cells.size());
    for (const Cell& cell : cells) {
      if (!seen.insert(keyOf(cell)).second)
        throw ArgumentException("cells", "セル位置が重複しています: " + cell.Address());
    }
  }
  cells_ = std::move(cells);
  // Without cells both maxima are still -1, which makes the extent 0 by 0.
  rowCount_ = maxRow + 1;
  columnCount_ = maxColumn + 1;
}

// Leaves cells_ empty, which is why the extent has to be copied.
Sheet::Sheet(const Sheet& other, CopyWithoutCells)
    : std::enable_shared_from_this<Sheet>(),
      name_(other.name_),
      objects_(other.objects_),
      charts_(other.charts_),
      uncached_(other.uncached_),
      kind_(other.kind_),
      rowCount_(other.rowCount_),
      columnCount_(other.columnCount_),
      objectsUnreadable_(other.objectsUnreadable_),
      chartsUnreadable_(other.chartsUnreadable_) {}

void Sheet::SetUncachedFormulaCells(std::vector<CellPosition> positions) {
  // All positions are checked before the extent changes, so a throw leaves the sheet as it was.
  // INT_MAX is refused because adding 1 to it would overflow.
  for (const auto& [row, column] : positions) {
    if (row < 0 || row == INT_MAX)
      throw Common::ArgumentOutOfRangeException("positions", "A row index is out of range.");
    if (column < 0 || column == INT_MAX)
      throw Common::ArgumentOutOfRangeException("positions", "A column index is out of range.");
  }
  for (const auto& [row, column] : positions) {
    rowCount_ = std::max(rowCount_, row + 1);
    columnCount_ = std::max(columnCount_, column + 1);
  }
  uncached_ =
      positions.empty() ? NoPositions() : std::make_shared<const std::vector<CellPosition>>(std::move(positions));
}

std::shared_ptr<const Sheet> Sheet::WithoutCells() const {
  if (cells_.empty()) return shared_from_this();
  // make_shared cannot reach the private constructor, so a temporary is built here and moved into
  // the shared object.
  return std::make_shared<const Sheet>(Sheet(*this, CopyWithoutCells{}));
}

std::shared_ptr<const Sheet> Sheet::WithoutCellStrikes() const {
  const bool anyStrikes =
      std::any_of(cells_.begin(), cells_.end(), [](const Cell& c) { return c.Strikes().has_value(); });
  if (!anyStrikes) return shared_from_this();
  auto copy = std::make_shared<Sheet>(Sheet(*this, CopyWithoutCells{}));
  copy->cells_.reserve(cells_.size());
  for (const Cell& cell : cells_) copy->cells_.push_back(cell.Strikes() ? cell.WithoutStrikes() : cell);
  return copy;
}

}  // namespace Ruvex::Core::Model
