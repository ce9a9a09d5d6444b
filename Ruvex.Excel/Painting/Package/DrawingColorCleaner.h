#pragma once
// Gives the shapes of a painted copy a neutral look before any mark is drawn,
// so that their own colours cannot be taken for marks: no theme style, no
// effects, no fill (picture fills stay), gray outlines (pictures without an
// outline keep having none), text in its default colour. Works on sheet
// drawings, the shapes drawn over charts and the parts of SmartArt graphics.
// Every operation changes the document in place and leaves a document
// without a root alone.

#include <memory>
#include <string_view>

#include "Ruvex.Excel/Formats/XmlElement.h"
#include "Ruvex.Excel/Painting/Package/XmlDom.h"

namespace Ruvex::Excel {

class DrawingColorCleaner {
 public:
  using XmlElement = Formats::XmlElement;

  // A sheet's drawing part.
  static void Clean(XmlDocument& doc);
  // The user-shapes part of a chart.
  static void CleanChartUserShapes(XmlDocument& doc);
  // The drawing part of a SmartArt graphic.
  static void CleanDiagramDrawing(XmlDocument& doc);
  // The colours part of a SmartArt graphic: gray lines, black text, every
  // other colour list transparent white.
  static void CleanDiagramColors(XmlDocument& doc);

  // The shape-level elements (spPr, grpSpPr, pic, style) are those of `ns`.
  static void CleanShapes(XmlElement& root, std::string_view ns);
  static std::unique_ptr<XmlElement> NeutralFill();
  static std::unique_ptr<XmlElement> GrayLineFill();
  static bool IsFill(const XmlElement& e) noexcept;
};

}  // namespace Ruvex::Excel
