#pragma once
// 0-based row and column indexes to and from A1 text (C2 is row 1, column 2).

#include <string>
#include <string_view>
#include <utility>

namespace Ruvex::Core::Model {

class A1 {
 public:
  // (row, column), both 0-based.
  using Position = std::pair<int, int>;

  static std::string ToAddress(int row, int column);
  // Throws ArgumentException for an empty text and FormatException for a malformed one.
  static Position Parse(std::string_view address);
  // Parse without failing: false and (0, 0) for what Parse refuses.
  static bool TryParse(std::string_view address, Position& position) noexcept;
  static std::string RowToLabel(int row);
  // Bijective base 26: 0 -> A, 25 -> Z, 26 -> AA, 16383 -> XFD.
  static std::string ColumnToLetters(int column);
  // Inverse of ColumnToLetters, ignoring case.
  static int ColumnFromLetters(std::string_view letters);
};

}  // namespace Ruvex::Core::Model
