#pragma once
// The comparison IDs of the two two-way sub-sessions of a three-way workbook
// or sheet comparison: origin against A ("...-oa") and against B ("...-ob").

#include <optional>
#include <string>

namespace Ruvex::UseCase {

struct TwoWayIds {
  std::optional<std::string> oa;
  std::optional<std::string> ob;

  friend bool operator==(const TwoWayIds&, const TwoWayIds&) = default;
};

}  // namespace Ruvex::UseCase
