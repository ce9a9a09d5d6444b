#pragma once
// The text of a SmartArt graphic, taken from its data part: the non-empty
// paragraphs of all its points, one per line, in the order of the part.

#include "Ruvex.Excel/Formats/XmlElement.h"
#include "Ruvex.Excel/Ooxml/StruckText.h"

namespace Ruvex::Excel {

class DiagramDataText {
 public:
  // A null root gives empty text.
  static StruckText Extract(const Formats::XmlElement* root);
};

}  // namespace Ruvex::Excel
