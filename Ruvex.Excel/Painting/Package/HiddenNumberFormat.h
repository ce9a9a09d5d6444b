#pragma once
// Number formats can hide values with an empty section (";;;" hides all).
// Reveal gives such a code back with every empty section of the first four
// made to show its values again.

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace Ruvex::Excel {

class HiddenNumberFormat {
 public:
  // The revealed code, or none when no section hid anything.
  static std::optional<std::string> Reveal(std::string_view formatCode);

  static std::vector<std::string> Split(std::string_view formatCode);
  // A section that shows nothing: no literal, nothing outside bracket groups
  // but white space.
  static bool IsEmpty(std::string_view section);
  // The texts inside the section's closed bracket groups, in order.
  static std::vector<std::string> Brackets(std::string_view section);
  static bool IsCondition(std::string_view bracketText);
};

}  // namespace Ruvex::Excel
