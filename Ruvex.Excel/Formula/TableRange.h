#pragma once
// One table of a worksheet part: its name and range (0-based, inclusive,
// header and totals rows included). Used to show structured references the
// way they read inside and outside the table.

#include <ostream>
#include <string>
#include <string_view>

namespace Ruvex::Excel {

struct TableRange {
  std::string Name;
  std::string SheetPart;
  int FirstRow = 0;
  int LastRow = 0;
  int FirstColumn = 0;
  int LastColumn = 0;

  bool Contains(std::string_view sheetPart, int row, int column) const noexcept {
    return SheetPart == sheetPart && FirstRow <= row && row <= LastRow && FirstColumn <= column && column <= LastColumn;
  }
  std::string ToString() const;
  friend bool operator==(const TableRange&, const TableRange&) = default;
  friend std::ostream& operator<<(std::ostream& os, const TableRange& t) { return os << t.ToString(); }
};

}  // namespace Ruvex::Excel
