#pragma once
// How alike two object texts are, from 0 to 1, by a bounded edit distance on
// UTF-16 code units: the common prefix and suffix are stripped, and the distance
// is computed on pieces of at most 200 and 100 units.

#include <cstddef>
#include <string_view>

namespace Ruvex::Core::Comparison {

class TextSimilarity {
 public:
  // The longest second text Levenshtein takes: its two rows are fixed buffers.
  static constexpr std::size_t MaxSecondLength = 201;

  static double Of(std::string_view x, std::string_view y);
  static double Of(std::u16string_view x, std::u16string_view y);

  // Unit-cost edit distance. Allocates nothing; a second text longer than
  // MaxSecondLength is a caller's fault and fails with std::logic_error.
  static int Levenshtein(std::u16string_view x, std::u16string_view y);
};

}  // namespace Ruvex::Core::Comparison
