#pragma once
// Paints the comment boxes (notes) of a sheet in a painted copy. They are
// the shapes of the sheet's legacy VML drawing, each naming its cell: the
// comments the plan marks are shown permanently and filled with their mark
// colour, every other comment is hidden until hovered, also when the source
// showed it. VML written by some tools is not well-formed (unclosed `br`
// tags); such a part is repaired and painted, and one that still cannot be
// painted is copied unchanged.

#include <string>
#include <string_view>

#include "Ruvex.Excel/Formats/XmlElement.h"
#include "Ruvex.Excel/Formats/XmlStreamWriter.h"
#include "Ruvex.Excel/Painting/Planning/PaintColors.h"
#include "Ruvex.Excel/Painting/Planning/SheetPaintPlan.h"

namespace Ruvex::Excel {

class CommentPainter {
 public:
  // 0 when painted; 1 when painting failed (reported with "Excel.PaintVml")
  // and the part was written as it was. Running out of memory passes on.
  static int PaintVmlOrCopy(std::string_view part, Formats::XmlOutput& output, const SheetPaintPlan& plan,
                            const PaintColors& colors);
  static std::string PaintVmlBytes(std::string_view part, const SheetPaintPlan& plan, const PaintColors& colors);
  // Streams the part, painting each VML shape; malformed XML passes on.
  static void PaintVml(std::string_view part, Formats::XmlOutput& output, const SheetPaintPlan& plan,
                       const PaintColors& colors);
  // A shape without ClientData, Row or Column (form controls, header and
  // footer pictures) stays as it is.
  static void PaintShapeIfMatch(Formats::XmlElement& shape, const SheetPaintPlan& plan, const PaintColors& colors);
  // Every "visibility: <word>" declaration of a VML style says visible or
  // hidden; a style without one is returned unchanged.
  static std::string SetVisibility(std::string_view style, bool visible);
  // Unclosed `br` tags in the self-closing form, their attributes dropped.
  static std::string RepairBreaks(std::string_view part);
};

}  // namespace Ruvex::Excel
