/*
 * Words the error for an oversized table, whose sides are each one longer than the list they stand
 * for.
 */
#include "Ruvex.Core/Matching/TableCapacityExceededException.h"

#include <string>

namespace Ruvex::Core::Matching {

namespace {
std::string Grouped(long long value) {
  std::string digits = std::to_string(value < 0 ? -value : value);
  // Works leftwards from the last three digits: 1234567 gets a comma at 4 and then at 1, giving
  // 1,234,567.
  for (int at = static_cast<int>(digits.size()) - 3; at > 0; at -= 3) digits.insert(static_cast<std::size_t>(at), ",");
  return value < 0 ? "-" + digits : digits;
}
}  // namespace

TableCapacityExceededException::TableCapacityExceededException(long long n, long long m)
    : std::runtime_error("The DP table (" + Grouped(n + 1) + " x " + Grouped(m + 1) +
                         ") exceeds the array size limit."),
      n_(n),
      m_(m) {}

}  // namespace Ruvex::Core::Matching
