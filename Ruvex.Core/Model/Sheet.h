#pragma once
// One worksheet as the comparison engine sees it: name, cells, drawing
// objects, charts, extent, and flags for what could not be read.
//
// Sheets have reference identity and are shared as shared_ptr<const Sheet>.
// A reader builds one with make_shared, completes the set-once members, and
// never changes it afterwards.

#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "Ruvex.Core/Model/Cell.h"
#include "Ruvex.Core/Model/SheetChart.h"
#include "Ruvex.Core/Model/SheetKind.h"
#include "Ruvex.Core/Model/SheetObject.h"

namespace Ruvex::Core::Model {

class Sheet final : public std::enable_shared_from_this<Sheet> {
 public:
  using CellPosition = std::pair<int, int>;  // (row, column)
  // Null lists mean "could not be read" (objects) or "not supplied" (charts).
  using ObjectList = std::shared_ptr<const std::vector<SheetObject>>;
  using ChartList = std::shared_ptr<const std::vector<SheetChart>>;

  // Throws ArgumentException for an empty name or two cells at one position
  // (the message names the cell).
  Sheet(std::string name, std::vector<Cell> cells, ObjectList objects);

  const std::string& Name() const noexcept { return name_; }
  // In the order given; no two share a position.
  const std::vector<Cell>& Cells() const noexcept { return cells_; }
  const ObjectList& Objects() const noexcept { return objects_; }
  const ChartList& Charts() const noexcept { return charts_; }
  // Formula cells whose file holds no cached value.
  const std::vector<CellPosition>& UncachedFormulaCells() const noexcept { return *uncached_; }
  SheetKind Kind() const noexcept { return kind_; }
  // 1 + the greatest row index of the cells and uncached formula cells; 0 when none.
  int RowCount() const noexcept { return rowCount_; }
  int ColumnCount() const noexcept { return columnCount_; }
  bool ObjectsUnreadable() const noexcept { return objectsUnreadable_; }
  bool ChartsUnreadable() const noexcept { return chartsUnreadable_; }

  // Set once while the sheet is being built.
  void SetCharts(ChartList charts) { charts_ = std::move(charts); }
  void SetKind(SheetKind kind) noexcept { kind_ = kind; }
  void SetObjectsUnreadable(bool value) noexcept { objectsUnreadable_ = value; }
  void SetChartsUnreadable(bool value) noexcept { chartsUnreadable_ = value; }
  // Widens the extent to cover every position (never narrows).
  void SetUncachedFormulaCells(std::vector<CellPosition> positions);

  // Both require the sheet to be held by a shared_ptr. They return this very
  // sheet when there is nothing to drop.
  // A copy without cells that keeps the extent, objects and charts.
  std::shared_ptr<const Sheet> WithoutCells() const;
  // A copy whose cells carry no struck ranges.
  std::shared_ptr<const Sheet> WithoutCellStrikes() const;

 private:
  struct CopyWithoutCells {};
  Sheet(const Sheet& other, CopyWithoutCells);

  std::string name_;
  std::vector<Cell> cells_;
  ObjectList objects_;
  ChartList charts_;
  std::shared_ptr<const std::vector<CellPosition>> uncached_;
  SheetKind kind_ = SheetKind::Worksheet;
  int rowCount_ = 0;
  int columnCount_ = 0;
  bool objectsUnreadable_ = false;
  bool chartsUnreadable_ = false;
};

}  // namespace Ruvex::Core::Model
