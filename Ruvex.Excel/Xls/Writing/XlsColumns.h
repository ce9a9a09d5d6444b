#pragma once
// The column information (COLINFO records) of one worksheet of an editable
// legacy workbook: a column's default style, set for one column by
// splitting the record that covers it or by adding one, and the sheet's
// default column width.

#include <cstdint>
#include <optional>

#include "Ruvex.Excel/Xls/Writing/XlsBook.h"

namespace Ruvex::Excel::Xls {

class XlsColumns {
 public:
  static constexpr std::uint16_t DefaultCellXf = 15;

  XlsColumns(XlsBook& book, std::size_t sheet) : book_(book), sheet_(sheet) {}

  // The style of the COLINFO record covering the column; none when no record
  // covers it or it uses the default cell style.
  std::optional<std::uint16_t> Xf(std::uint16_t col) const;
  void SetXf(std::uint16_t col, std::uint16_t xf);
  // DEFCOLWIDTH in characters (8 when the sheet has none).
  std::uint16_t DefaultWidthChars() const;

 private:
  // Record index of the own COLINFO covering the column.
  std::optional<std::size_t> Covering(std::uint16_t col) const;
  XlsBook& book_;
  std::size_t sheet_;
};

}  // namespace Ruvex::Excel::Xls
