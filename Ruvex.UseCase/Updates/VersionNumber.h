#pragma once
// A version of up to four numeric parts, missing parts being 0, compared part by part.

#include <array>
#include <compare>
#include <cstdint>
#include <optional>
#include <string_view>

namespace Ruvex::UseCase::Updates {

struct VersionNumber {
  std::array<std::int32_t, 4> Parts{};

  // " v2.1.0-beta+abc " reads as 2.1.0.0; nullopt for anything else than 1 to 4
  // dot-separated runs of digits that each fit in 32 bits.
  static std::optional<VersionNumber> Parse(std::string_view text);

  auto operator<=>(const VersionNumber&) const = default;
};

}  // namespace Ruvex::UseCase::Updates
