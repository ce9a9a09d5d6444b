#pragma once
// Formulas are stored as R1C1 text relative to their own cell, so that a
// formula filled down or across reads the same in every cell. This turns A1
// formula text into that form: cell references, whole columns and whole rows
// are rewritten; everything else (names, strings, quoted sheet names, book
// indexes, structured references) is kept as it is.

#include <string>
#include <string_view>

namespace Ruvex::Excel {

class R1C1Normalizer {
 public:
  // row and column are the formula cell's 0-based indexes.
  static std::string Normalize(std::string_view formula, int row, int column);
};

}  // namespace Ruvex::Excel
