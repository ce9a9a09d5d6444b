#pragma once
// Marks the drawing objects that a comparison found changed or present on
// one side only, after DrawingColorCleaner has neutralised them: a fill in
// the mark colour at 30 % opacity, an outline in the mark colour, and red text
// where a three-way plan asks for it. Sheet drawings and chart user shapes
// are marked object by object (the object index counts what the drawing walk
// yields), the shapes of an Office 2007 shape blob and SmartArt graphics as a
// whole.

#include <string_view>

#include "Ruvex.Core/Comparison/Objects/ObjectDiff.h"
#include "Ruvex.Excel/Formats/XmlElement.h"
#include "Ruvex.Excel/Painting/Package/XmlDom.h"
#include "Ruvex.Excel/Painting/Planning/PaintCollections.h"
#include "Ruvex.Excel/Painting/Planning/PaintColors.h"
#include "Ruvex.Excel/Painting/Planning/SheetPaintPlan.h"

namespace Ruvex::Excel {

class DrawingDiffPainter {
 public:
  using XmlElement = Formats::XmlElement;
  using ObjectDiffKind = Core::Comparison::ObjectDiffKind;

  // The objects of `diffIndexes` (SmartArt frames excepted: their own parts
  // carry the mark), in the colours the plan gives each object when a plan
  // is given. Object elements are those of `ns`.
  static void PaintShapes(XmlDocument& drawingDoc, const ReadOnlyMap<int, ObjectDiffKind>& diffIndexes,
                          const PaintColors& colors, std::string_view ns, const SheetPaintPlan* plan);
  // Every shape of a shape blob, pictures and SmartArt excepted.
  static void PaintMetroShape(XmlDocument& doc, ObjectDiffKind kind, const PaintColors& colors, bool redText);
  // Every shape of a SmartArt drawing part.
  static void PaintDiagramDrawing(XmlDocument& doc, ObjectDiffKind kind, const PaintColors& colors);
  // The fill and line colour lists of a SmartArt colours part.
  static void PaintDiagramColors(XmlDocument& doc, ObjectDiffKind kind, const PaintColors& colors);

  static void SetFill(XmlElement& shapeProperties, std::string_view rgb, bool withAlpha);
  static void SetLine(XmlElement& shapeProperties, std::string_view rgb);
  static void SetTextRed(XmlElement& shape);
};

}  // namespace Ruvex::Excel
