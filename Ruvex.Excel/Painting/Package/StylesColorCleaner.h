#pragma once
// Takes the workbook's own colours out of a styles part before marks are
// added: font, fill and border colours, solid and gradient fills, colour codes
// of custom number formats, and the built-in formats that show negatives in
// red (mapped to their plain twins). Line styles, patterns, differential
// formats, cell styles, table styles and the palette stay.

#include "Ruvex.Excel/Painting/Package/XmlDom.h"

namespace Ruvex::Excel {

class StylesColorCleaner {
 public:
  static void Clean(XmlDocument& stylesDoc);
};

}  // namespace Ruvex::Excel
