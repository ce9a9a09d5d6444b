#pragma once
// The row and column weight factors of one sheet pair.

#include <string>

#include "Ruvex.Core/Comparison/Pins/WeightFactorMap.h"

namespace Ruvex::Core::Comparison {

struct SheetWeightFactors {
  WeightFactorMap ColumnFactorsA;
  WeightFactorMap ColumnFactorsB;
  WeightFactorMap RowFactorsA;
  WeightFactorMap RowFactorsB;

  static const SheetWeightFactors& Empty();

  std::string ToString() const;
  friend bool operator==(const SheetWeightFactors&, const SheetWeightFactors&) = default;
};

}  // namespace Ruvex::Core::Comparison
