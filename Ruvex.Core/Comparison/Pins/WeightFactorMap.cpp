/*
 * Checks the weight factors of a sheet's lines before they are stored and shared.
 */
#include "Ruvex.Core/Comparison/Pins/WeightFactorMap.h"

#include <cmath>

#include "Ruvex.Core/Common/ArgumentErrors.h"

namespace Ruvex::Core::Comparison {

WeightFactorMap::WeightFactorMap(std::map<int, double> factors, std::string_view paramName) {
  for (const auto& [index, factor] : factors) {
    // The finiteness test is needed for NaN, which compares false with 0 and would pass the second
    // test. A factor of 0 is allowed.
    if (!std::isfinite(factor) || factor < 0)
      throw Common::ArgumentException(
          paramName, "A weight factor must be a finite number of at least 0 (index " + std::to_string(index) + ").");
  }
  factors_ = Common::SharedCollection<std::map<int, double>>(std::move(factors));
}

const WeightFactorMap& WeightFactorMap::Empty() {
  static const WeightFactorMap empty;
  return empty;
}

}  // namespace Ruvex::Core::Comparison
