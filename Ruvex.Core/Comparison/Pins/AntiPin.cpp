/*
 * Checks the sides of a forbidden alignment when it is built, and renders it as text.
 */
#include "Ruvex.Core/Comparison/Pins/AntiPin.h"

#include "Ruvex.Core/Common/ArgumentErrors.h"

namespace Ruvex::Core::Comparison {

AntiPin::AntiPin(std::optional<int> a, std::optional<int> b) : a_(a), b_(b) {
  if (a && *a < 0) throw Common::ArgumentOutOfRangeException("a");
  // Sits between the two range checks, so A = -1 without a B is reported as an out-of-range "a".
  if (!a && !b) throw Common::ArgumentException("a", "アンチピンには A 側・B 側の少なくとも一方を指定してください。");
  if (b && *b < 0) throw Common::ArgumentOutOfRangeException("b");
}

std::string AntiPin::ToString() const {
  return "AntiPin { A = " + (a_ ? std::to_string(*a_) : std::string()) +
         ", B = " + (b_ ? std::to_string(*b_) : std::string()) + " }";
}

}  // namespace Ruvex::Core::Comparison
