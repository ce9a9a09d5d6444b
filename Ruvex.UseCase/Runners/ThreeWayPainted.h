#pragma once
// Where a three-way run put the painted copies (or folders of copies) of its
// three sides; a side that was not painted is absent.

#include <optional>
#include <string>

namespace Ruvex::UseCase {

struct ThreeWayPainted {
  std::optional<std::string> O;
  std::optional<std::string> A;
  std::optional<std::string> B;

  friend bool operator==(const ThreeWayPainted&, const ThreeWayPainted&) = default;
};

}  // namespace Ruvex::UseCase
