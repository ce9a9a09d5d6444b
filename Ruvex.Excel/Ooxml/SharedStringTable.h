#pragma once
// The shared strings of a package, read once per book, indexed by position.

#include <cstdint>
#include <vector>

#include "Ruvex.Excel/Ooxml/OoxmlParts.h"
#include "Ruvex.Excel/Ooxml/RichText.h"

namespace Ruvex::Excel {

class SharedStringTable {
 public:
  // The part named by the workbook part's "sharedStrings" relationship, else
  // xl/sharedStrings.xml; empty when the package has neither.
  static std::vector<RichText> Read(const ZipArchive& archive, const std::string& workbookPart);
  // The strings of one part's bytes (streamed, one `si` at a time).
  // `partSize`, the part's inflated size when known, bounds the room reserved
  // up front for the count of strings the part announces.
  static std::vector<RichText> Parse(Formats::ByteSource& source, std::uint64_t partSize = 0);
};

}  // namespace Ruvex::Excel
