#include "Ruvex.Excel/Painting/Legacy/XlsSheetFills.h"

#include "Ruvex.Core/Model/A1.h"
#include "Ruvex.Excel/Xls/Writing/XlsColumns.h"

namespace Ruvex::Excel {

namespace {

constexpr std::uint16_t kNewCellXf = 15;  // the default cell style, which a new blank cell takes

bool Has(const IndexSet& set, int value) { return set->count(value) != 0; }

}  // namespace

std::uint16_t XlsSheetFills::StyleOrCreate(int row, int column) {
  auto& cells = book_.Cells(sheet_);
  const auto r = static_cast<std::uint16_t>(row), c = static_cast<std::uint16_t>(column);
  if (auto xf = cells.CellXf(r, c)) return *xf;
  if (!cells.HasRow(r)) cells.RowBody(r);
  cells.AddBlank(r, c, kNewCellXf);
  return kNewCellXf;
}

void XlsSheetFills::FillCell(int row, int column, std::uint16_t colour, bool redFont) {
  if (!InSheet(row, column)) return;
  const std::uint16_t style = StyleOrCreate(row, column);
  book_.Cells(sheet_).SetCellXf(static_cast<std::uint16_t>(row), static_cast<std::uint16_t>(column),
                                styles_.Filled(style, colour, redFont));
}

void XlsSheetFills::DotCell(int row, int column, std::uint16_t colour) {
  if (!InSheet(row, column)) return;
  const std::uint16_t style = StyleOrCreate(row, column);
  book_.Cells(sheet_).SetCellXf(static_cast<std::uint16_t>(row), static_cast<std::uint16_t>(column),
                                styles_.Dotted(style, colour));
}

void XlsSheetFills::FillRow(int row, std::uint16_t colour, bool redFont) {
  if (!InSheet(row, 0)) return;
  auto& cells = book_.Cells(sheet_);
  const auto r = static_cast<std::uint16_t>(row);
  cells.RowBody(r);
  for (std::uint16_t c : cells.ColumnsOf(r)) cells.SetCellXf(r, c, styles_.Filled(cells.CellXf(r, c), colour, redFont));
  cells.SetRowXf(r, styles_.Filled(cells.RowXf(r), colour, redFont));
}

void XlsSheetFills::FillColumn(int column, std::uint16_t colour, bool redFont) {
  if (!InSheet(0, column)) return;
  auto& cells = book_.Cells(sheet_);
  const auto c = static_cast<std::uint16_t>(column);
  if (auto first = cells.FirstRow(), last = cells.LastRow(); first && last)
    for (std::uint32_t r = *first; r <= *last; ++r)
      if (auto xf = cells.CellXf(static_cast<std::uint16_t>(r), c))
        cells.SetCellXf(static_cast<std::uint16_t>(r), c, styles_.Filled(*xf, colour, redFont));
  Xls::XlsColumns columns(book_, sheet_);
  columns.SetXf(c, styles_.Filled(columns.Xf(c), colour, redFont));
}

void XlsSheetFills::PaintTwoWay(const SheetPaintPlan& plan, std::uint16_t diff, std::uint16_t redundant,
                                std::uint16_t moved) {
  for (int row : plan.MovedRows) FillRow(row, moved, false);
  for (int column : plan.MovedColumns) FillColumn(column, moved, false);
  for (int row : plan.RedundantRows) FillRow(row, redundant, false);
  for (int column : plan.RedundantColumns) FillColumn(column, redundant, false);
  // A moved row crossing a redundant column shows the redundant colour there.
  for (int row : plan.MovedRows) {
    if (Has(plan.RedundantRows, row)) continue;
    for (int column : plan.RedundantColumns) FillCell(row, column, redundant, false);
  }
  for (const std::string& address : plan.DiffCellAddresses) {
    const auto [row, column] = Core::Model::A1::Parse(address);
    FillCell(row, column, diff, false);
  }
  for (const std::string& address : plan.UnknownCellAddresses) {
    const auto [row, column] = Core::Model::A1::Parse(address);
    std::uint16_t colour = NoBandDotBackground;
    if (plan.DiffCellAddresses->count(address))
      colour = diff;
    else if (Has(plan.RedundantRows, row) || Has(plan.RedundantColumns, column))
      colour = redundant;
    else if (Has(plan.MovedRows, row) || Has(plan.MovedColumns, column))
      colour = moved;
    DotCell(row, column, colour);
  }
}

void XlsSheetFills::PaintThreeWay(const SheetPaintPlan& plan, const IndexOf& index) {
  for (const auto& [column, paint] : plan.ColumnPaints) FillColumn(column, index(paint.Fill), paint.RedFont);
  for (const auto& [row, paint] : plan.RowPaints) FillRow(row, index(paint.Fill), paint.RedFont);
  for (const auto& [address, paint] : plan.CellPaints) {
    const auto [row, column] = Core::Model::A1::Parse(address);
    FillCell(row, column, index(paint.Fill), paint.RedFont);
  }
  for (const std::string& address : plan.UnknownCellAddresses) {
    const auto [row, column] = Core::Model::A1::Parse(address);
    std::uint16_t colour = NoBandDotBackground;
    if (auto it = plan.CellPaints->find(address); it != plan.CellPaints->end())
      colour = index(it->second.Fill);
    else if (auto r = plan.RowPaints->find(row); r != plan.RowPaints->end())
      colour = index(r->second.Fill);
    else if (auto c = plan.ColumnPaints->find(column); c != plan.ColumnPaints->end())
      colour = index(c->second.Fill);
    DotCell(row, column, colour);
  }
}

}  // namespace Ruvex::Excel
