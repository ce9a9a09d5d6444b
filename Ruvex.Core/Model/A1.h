#pragma once
// 0-based row and column indexes to and from A1 text (C2 is row 1, column 2).

#include <cstddef>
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
  // Parse without failing: false and (0, 0) for what Parse refuses. The form
  // workbooks write almost always (1-3 capitals and a row number of at most 9
  // digits) is read inline, as the readers and painters do for every cell.
  static bool TryParse(std::string_view address, Position& position) noexcept {
    std::size_t i = 0;
    int column = 0;
    while (i < address.size() && i < 3 && address[i] >= 'A' && address[i] <= 'Z')
      column = column * 26 + (address[i++] - 'A' + 1);
    const std::size_t letters = i;
    int row = 0;
    while (i < address.size() && i - letters < 9 && address[i] >= '0' && address[i] <= '9')
      row = row * 10 + (address[i++] - '0');
    if (letters > 0 && i > letters && i == address.size() && row > 0) {
      position = {row - 1, column - 1};
      return true;
    }
    return TryParseAny(address, position);
  }
  static std::string RowToLabel(int row);
  // Bijective base 26: 0 -> A, 25 -> Z, 26 -> AA, 16383 -> XFD.
  static std::string ColumnToLetters(int column);
  // The same letters at the end of `out`, for writers that build a part's
  // text cell by cell.
  static void AppendColumnLetters(std::string& out, int column);
  // Inverse of ColumnToLetters, ignoring case.
  static int ColumnFromLetters(std::string_view letters);

 private:
  static bool TryParseAny(std::string_view address, Position& position) noexcept;
};

}  // namespace Ruvex::Core::Model
