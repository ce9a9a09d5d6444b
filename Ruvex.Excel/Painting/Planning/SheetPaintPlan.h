#pragma once
// Everything the painters need to mark one sheet of one copy: the cells, rows
// and columns to fill, cells of unknown value, comments, drawing objects and
// charts to mark, the three-way colours, the tab colour and the legend. Built
// by the planners and then only read. Rows and columns are the sheet's own
// 0-based indexes; addresses are A1 texts. Collections compare by identity.

#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "Ruvex.Core/Comparison/Objects/ObjectDiff.h"
#include "Ruvex.Excel/Painting/Planning/ChartPaint.h"
#include "Ruvex.Excel/Painting/Planning/ClassPaint.h"
#include "Ruvex.Excel/Painting/Planning/PaintCollections.h"
#include "Ruvex.Excel/Painting/Planning/PaintColors.h"
#include "Ruvex.Excel/Painting/Planning/PaintLegend.h"

namespace Ruvex::Excel {

struct SheetPaintPlan {
  using ObjectDiffKind = Core::Comparison::ObjectDiffKind;

  TextSet DiffCellAddresses;
  IndexSet RedundantRows;
  IndexSet RedundantColumns;
  IndexSet MovedRows;
  IndexSet MovedColumns;
  TextSet UnknownCellAddresses;
  TextSet DiffCommentAddresses;
  TextSet RedundantCommentAddresses;
  ReadOnlyMap<int, ObjectDiffKind> ObjectDiffIndexes;
  ReadOnlyMap<int, ChartPaint> ChartPaints;
  ReadOnlyMap<std::string, ClassPaint> CellPaints;
  ReadOnlyMap<int, ClassPaint> RowPaints;
  ReadOnlyMap<int, ClassPaint> ColumnPaints;
  std::optional<std::string> TabColor;
  bool IsThreeWay = false;
  ReadOnlyMap<std::string, std::string> CommentFills;
  ReadOnlyMap<int, ClassPaint> ObjectPaints;
  std::optional<PaintLegend> Legend;
  bool HasDiff = false;
  bool IsRedundantSheet = false;

  // The colours with DiffCell and Redundant replaced by the object's own fill
  // when ObjectPaints has one; otherwise `colors` unchanged.
  PaintColors ObjectColors(int objectIndex, const PaintColors& colors) const;
  // The three-way fill text of a cell, row or column ("|R" appended for a red
  // font), or `fallback` when the plan has none.
  std::string CellFill(std::string_view address, std::string_view fallback) const;
  std::string RowFill(int row, std::string_view fallback) const;
  std::string ColumnFill(int column, std::string_view fallback) const;

  friend bool operator==(const SheetPaintPlan&, const SheetPaintPlan&) = default;
};

using SheetPlanPtr = std::shared_ptr<const SheetPaintPlan>;
// Plans of one book by sheet name (ordinal).
using SheetPlans = std::shared_ptr<const std::map<std::string, SheetPlanPtr>>;

}  // namespace Ruvex::Excel
