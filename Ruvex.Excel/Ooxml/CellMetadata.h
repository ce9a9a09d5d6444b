#pragma once
// What the cell metadata parts say about cells: which value-metadata indexes
// are rich error values ("#SPILL!" and the like) and which cell-metadata
// indexes mark dynamic-array formulas. Unreadable metadata reads as empty.

#include <string>
#include <unordered_map>
#include <unordered_set>

#include "Ruvex.Excel/Ooxml/OoxmlParts.h"

namespace Ruvex::Excel {

struct CellMetadata {
  std::unordered_map<int, std::string> RichErrors;  // by `vm` (1-based)
  std::unordered_set<int> DynamicArrays;            // `cm` values (1-based)

  static const CellMetadata& Empty();
  static CellMetadata Read(const ZipArchive& archive, const std::string& workbookPart);
  // The text of a rich error's errorType, or null.
  static const char* ErrorText(int errorType) noexcept;
};

}  // namespace Ruvex::Excel
