/*
 * Checks the limits of ParseInt64: both ends of the range, an optional sign and surrounding white
 * space are accepted.
 */
#include "Ruvex.Core/Common/IntegerText.h"

#include <gtest/gtest.h>

namespace Ruvex::Core::Common {
namespace {

TEST(IntegerTextTests, Int64AcceptsItsWholeRangeAndNothingBeyond) {
  EXPECT_EQ(ParseInt64(" +9223372036854775807 "), INT64_MAX);
  EXPECT_EQ(ParseInt64("-9223372036854775808"), INT64_MIN);
  EXPECT_EQ(ParseInt64("\t-0\n"), 0);
  EXPECT_EQ(ParseInt64("1828800"), 1828800);
  // Rejected texts include one step past either end, inner spaces and a non-ASCII digit.
  for (const char* bad : {"", " ", "+", "9223372036854775808", "-9223372036854775809", "1 2", "1.0", "0x10", "١"})
    EXPECT_FALSE(ParseInt64(bad).has_value()) << bad;
}

}  // namespace
}  // namespace Ruvex::Core::Common
