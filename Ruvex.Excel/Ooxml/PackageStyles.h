#pragma once
// One strike flag per cell format of a package: whether the font the format
// applies is struck through. Read once per book.

#include <string>
#include <vector>

#include "Ruvex.Excel/Ooxml/OoxmlParts.h"

namespace Ruvex::Excel {

class PackageStyles {
 public:
  // Empty when there is no styles part; empty with `unreadable` set when it is
  // not well-formed XML. Damaged data, and an index that is not a number,
  // fail as a malformed styles part.
  static std::vector<bool> ReadCellXfStrikes(const ZipArchive& archive, const std::string& workbookPart,
                                             bool& unreadable);
};

}  // namespace Ruvex::Excel
