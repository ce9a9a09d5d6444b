#pragma once
// A cell pair of which at least one side's value is unknown (a formula without
// a stored result). The unknown side holds a placeholder with content "" that
// keeps the comment of the cell there.

#include <string>

#include "Ruvex.Core/Model/Cell.h"

namespace Ruvex::Core::Comparison {

struct UnknownCellPair {
  Model::Cell A;
  Model::Cell B;
  bool UnknownA = false;
  bool UnknownB = false;

  friend bool operator==(const UnknownCellPair&, const UnknownCellPair&) = default;
};

}  // namespace Ruvex::Core::Comparison
