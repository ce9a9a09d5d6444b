#pragma once
// The tables of every worksheet of a package (name and range), so that
// structured references can be shown as they read inside or outside a table.
// A table part that cannot be read is left out.

#include <optional>
#include <string>
#include <vector>

#include "Ruvex.Excel/Formula/TableRange.h"
#include "Ruvex.Excel/Ooxml/OoxmlParts.h"

namespace Ruvex::Excel {

struct CellRange {
  int FirstRow = 0, LastRow = 0, FirstColumn = 0, LastColumn = 0;
  bool Contains(int row, int column) const noexcept {
    return FirstRow <= row && row <= LastRow && FirstColumn <= column && column <= LastColumn;
  }
  bool IsSingleCell() const noexcept { return FirstRow == LastRow && FirstColumn == LastColumn; }
  friend bool operator==(const CellRange&, const CellRange&) = default;
};

class PackageTables {
 public:
  // "A1" or "A1:C3" within the sheet, corners in either order.
  static std::optional<CellRange> ParseRange(const std::string* text);
  static std::vector<TableRange> ReadTables(const ZipArchive& archive);
  static void ReadSheetTables(const ZipArchive& archive, const std::string& sheetPart, std::vector<TableRange>& out);
};

}  // namespace Ruvex::Excel
