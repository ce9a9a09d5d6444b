#pragma once
// Revealing what a workbook hides, in a painted copy: hidden and very hidden
// sheets and workbook windows, number formats that hide values, hidden
// drawing objects, hidden or collapsed rows and columns; rows and columns
// lower or narrower than the reveal minimums are widened to them.

#include <optional>
#include <string>

#include "Ruvex.Excel/Painting/Package/XmlAttr.h"
#include "Ruvex.Excel/Painting/Package/XmlDom.h"
#include "Ruvex.Excel/Painting/Planning/PaintRevealSpec.h"

namespace Ruvex::Excel {

class HiddenContent {
 public:
  static void RevealWorkbook(XmlDocument& workbook);
  static void RevealNumberFormats(XmlDocument& styles);
  // True when an object was unhidden.
  static bool RevealDrawing(XmlDocument& drawing);
  static void RevealRow(XmlAttrList& rowAttributes, const PaintRevealSpec& spec);
  // Changes the `col` children of `cols` in place.
  static XmlElement& RevealCols(XmlElement& cols, const PaintRevealSpec& spec,
                                const std::optional<std::string>& defaultColumnWidth);
};

}  // namespace Ruvex::Excel
