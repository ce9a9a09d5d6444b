#include <gtest/gtest.h>

#include "Ruvex.Core/Common/Assert.h"

namespace {

int CheckedIndex(int index, int size) {
  RUVEX_ASSERT(index >= 0 && index < size);
  return index;
}

}  // namespace

// The test build checks invariants: a broken one stops the process and names the condition.
TEST(Assert, ABrokenInvariantStopsTheProcessWhereChecksAreOn) {
#if defined(RUVEX_ASSERTIONS)
  EXPECT_EQ(CheckedIndex(2, 3), 2);
  EXPECT_DEATH(CheckedIndex(3, 3), "invariant failed: index >= 0 && index < size");
#else
  EXPECT_EQ(CheckedIndex(3, 3), 3);  // compiled out: nothing is evaluated
#endif
}
