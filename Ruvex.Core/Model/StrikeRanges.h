#pragma once
// The text form of struck-through character ranges: "0-3,5-9" marks the first
// three characters and the sixth to ninth. Indexes count UTF-16 code units,
// ends are exclusive.

#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace Ruvex::Core::Model {

class StrikeRanges {
 public:
  using Range = std::pair<int, int>;  // (start, end)

  // Clamped to [0, length), sorted, overlapping and touching ranges merged;
  // nullopt when nothing is left or length <= 0.
  static std::optional<std::string> Normalize(std::span<const Range> ranges, int length);
  // Every character struck; nullopt for length <= 0.
  static std::optional<std::string> Whole(int length);
  // The well-formed items in text order, unclamped; malformed items are skipped.
  static std::vector<Range> Parse(std::string_view text);
  // The text with struck ranges wrapped in "~~", for plain-text output.
  static std::string Decorate(std::string_view text, std::string_view strikes);
};

}  // namespace Ruvex::Core::Model
