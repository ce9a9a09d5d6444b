#pragma once
// What a session record's comparison compared. The values are stored and read
// as numbers too: the three-way workbook kind is 4 and the three-way sheet
// kind 5, the reverse of the two-way order.

#include <optional>
#include <string_view>

namespace Ruvex::UseCase {

enum class ComparisonKind {
  Sheet = 0,
  Workbook = 1,
  Folder = 2,
  Tree = 3,
  Workbook3 = 4,
  Sheet3 = 5,
  Folder3 = 6,
  Tree3 = 7,
};

// The member name: "Workbook3".
std::string_view ToString(ComparisonKind kind) noexcept;
// The member whose name equals `name` ignoring letter case.
std::optional<ComparisonKind> ComparisonKindNamed(std::string_view name);
std::optional<ComparisonKind> ComparisonKindOf(long long value) noexcept;

}  // namespace Ruvex::UseCase
