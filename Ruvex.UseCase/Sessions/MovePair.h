#pragma once
// One moved row or column of a sheet snapshot, by its labels ("5" -> "10", "E" -> "J").

#include <string>

namespace Ruvex::UseCase {

struct MovePair {
  std::string a;
  std::string b;

  friend bool operator==(const MovePair&, const MovePair&) = default;
};

}  // namespace Ruvex::UseCase
