#pragma once
// How one axis (rows or columns) of a sheet pair was lined up: the line counts,
// how many lines stayed matched in place, the moved lines and the one-sided
// lines as range labels ("3-5", "8").

#include <string>
#include <vector>

#include "Ruvex.UseCase/Sessions/MovePair.h"

namespace Ruvex::UseCase {

struct AxisAlignment {
  int countA = 0;
  int countB = 0;
  int matched = 0;  // moved lines not counted
  std::vector<MovePair> movedAtoB;
  std::vector<std::string> surplusA;
  std::vector<std::string> surplusB;

  friend bool operator==(const AxisAlignment&, const AxisAlignment&) = default;
};

}  // namespace Ruvex::UseCase
