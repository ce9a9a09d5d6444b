#pragma once
// Shows and fills the cell comments of a legacy sheet as its plan says: a
// comment with a fill colour is shown on that colour, every other comment
// is hidden. The comment's NOTE record and its drawing shape are changed in
// place; a sheet without a drawing is left alone.

#include <cstddef>

#include "Ruvex.Excel/Painting/Planning/PaintColors.h"
#include "Ruvex.Excel/Painting/Planning/SheetPaintPlan.h"
#include "Ruvex.Excel/Xls/Writing/XlsBook.h"

namespace Ruvex::Excel {

class XlsCommentPainter {
 public:
  static void PaintComments(Xls::XlsBook& book, std::size_t sheet, const SheetPaintPlan& plan,
                            const PaintColors& colors);
};

}  // namespace Ruvex::Excel
