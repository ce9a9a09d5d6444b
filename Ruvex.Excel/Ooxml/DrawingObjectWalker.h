#pragma once
// The one walk over DrawingML drawings that the readers and the painters
// share, so that both count and order objects and chart frames alike:
// shapes, connectors, pictures and SmartArt frames in document order (groups
// walked into, each member under the group's top-level anchor), and chart
// frames (also inside groups and the first choice of alternate content).
// Works on read-only and on editable trees.

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "Ruvex.Core/Model/SheetObject.h"
#include "Ruvex.Excel/Formats/XmlElement.h"

namespace Ruvex::Excel {

template <class Element>
struct WalkedObject {
  Element* Anchor;
  Element* Object;
  Core::Model::SheetObjectKind Kind;
};

template <class Element>
struct WalkedChartFrame {
  Element* Anchor;
  Element* Frame;  // the graphic frame
};

class DrawingObjectWalker {
 public:
  using XmlElement = Formats::XmlElement;

  // The objects of a drawing whose object elements are in `objectNamespace`
  // (the spreadsheet-drawing namespace, or the chart-drawing one for shapes on
  // a chart). A null root is an argument error naming "root".
  static std::vector<WalkedObject<const XmlElement>> Enumerate(const XmlElement* root,
                                                               std::string_view objectNamespace);
  static std::vector<WalkedObject<XmlElement>> Enumerate(XmlElement* root, std::string_view objectNamespace);

  // The objects of an Office 2007 shape blob: an "object" root is itself the
  // anchor of its children; any other root is a drawing.
  static std::vector<WalkedObject<const XmlElement>> EnumerateMetro(const XmlElement* root);
  static std::vector<WalkedObject<XmlElement>> EnumerateMetro(XmlElement* root);

  // Every chart and chartex frame. A null root is an argument error naming "wsDrRoot".
  static std::vector<WalkedChartFrame<const XmlElement>> EnumerateCharts(const XmlElement* root);
  static std::vector<WalkedChartFrame<XmlElement>> EnumerateCharts(XmlElement* root);

  static std::optional<std::string> ChartRelIdOf(const XmlElement& frame);
  static bool IsChartEx(const XmlElement& frame);
  // Whether the run (or field) holding `text` inside `paragraph` is struck through.
  static bool RunHasStrike(const XmlElement& text, const XmlElement& paragraph);
};

}  // namespace Ruvex::Excel
