/*
 * Answers colour lookups from the plan's maps, keyed by A1 text or 0-based index. A missing key
 * yields the caller's own colour, so a plan without three-way paints leaves the caller's choice
 * standing.
 */
#include "Ruvex.Excel/Painting/Planning/SheetPaintPlan.h"

namespace Ruvex::Excel {

PaintColors SheetPaintPlan::ObjectColors(int objectIndex, const PaintColors& colors) const {
  auto it = ObjectPaints->find(objectIndex);
  if (it == ObjectPaints->end()) return colors;
  // Changes a copy, so the caller's palette stays intact for the next object.
  PaintColors own = colors;
  own.DiffCell = it->second.Fill;
  own.Redundant = it->second.Fill;
  return own;
}

std::string SheetPaintPlan::CellFill(std::string_view address, std::string_view fallback) const {
  auto it = CellPaints->find(address);
  return it == CellPaints->end() ? std::string(fallback) : it->second.ToFillText();
}

std::string SheetPaintPlan::RowFill(int row, std::string_view fallback) const {
  auto it = RowPaints->find(row);
  return it == RowPaints->end() ? std::string(fallback) : it->second.ToFillText();
}

std::string SheetPaintPlan::ColumnFill(int column, std::string_view fallback) const {
  auto it = ColumnPaints->find(column);
  return it == ColumnPaints->end() ? std::string(fallback) : it->second.ToFillText();
}

}  // namespace Ruvex::Excel
