#include "Ruvex.UseCase/Sessions/ComparisonKind.h"

#include <array>

#include "Ruvex.Core/Text/CaseFolding.h"

namespace Ruvex::UseCase {

namespace {

constexpr std::array<std::string_view, 8> kKindNames = {"Sheet",     "Workbook", "Folder",  "Tree",
                                                        "Workbook3", "Sheet3",   "Folder3", "Tree3"};

}  // namespace

std::string_view ToString(ComparisonKind kind) noexcept { return kKindNames[static_cast<std::size_t>(kind)]; }

std::optional<ComparisonKind> ComparisonKindNamed(std::string_view name) {
  for (std::size_t i = 0; i < kKindNames.size(); ++i)
    if (Core::Text::EqualsOrdinalIgnoreCase(name, kKindNames[i])) return static_cast<ComparisonKind>(i);
  return std::nullopt;
}

std::optional<ComparisonKind> ComparisonKindOf(long long value) noexcept {
  if (value < 0 || value >= static_cast<long long>(kKindNames.size())) return std::nullopt;
  return static_cast<ComparisonKind>(value);
}

}  // namespace Ruvex::UseCase
