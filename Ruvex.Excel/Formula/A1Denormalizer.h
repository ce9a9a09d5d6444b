#pragma once
// Stored R1C1 formula text back to the A1 text a user sees in a given cell.

#include <string>
#include <string_view>

namespace Ruvex::Excel {

class A1Denormalizer {
 public:
  // row and column are the formula cell's 0-based indexes.
  static std::string ToA1(std::string_view r1c1, int row, int column);
};

}  // namespace Ruvex::Excel
