/*
 * Pins the results of the hash folding helpers to fixed numbers and checks how lists and optional
 * values are fed into them.
 */
#include "Ruvex.Core/Common/HashMix.h"

#include <optional>
#include <string>

#include <gtest/gtest.h>

namespace Ruvex::Core::Common {
namespace {

// The folds are part of how hash tables of records lay out: these values must not move.
TEST(HashMixTests, FoldsKeepTheirValues) {
  // Zero input tells the two folds apart: MixHash leaves 0 and CombineHash does not. The all-ones
  // seed covers arithmetic at the top of the 64-bit range.
  const struct {
    std::uint64_t seed, next, mixed, combined;
  } cases[] = {
      {0, 0, 0, 0x9e3779b97f4a7c15ull},
      {1, 2, 0xf4241, 0x9e3779b97f4a7c56ull},
      {0xffffffffffffffffull, 1, 0xfffffffffff0bdbcull, 0x21c8864680b5842aull},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(MixHash(c.seed, c.next), c.mixed) << c.seed << ", " << c.next;
    EXPECT_EQ(CombineHash(c.seed, c.next), c.combined) << c.seed << ", " << c.next;
  }
}

TEST(HashMixTests, MixHashesFoldsInOrderFromTheFirst) {
  EXPECT_EQ(MixHashes({}), 0u);
  // A single value comes back unchanged, so the first one serves as the seed and is not itself
  // folded.
  EXPECT_EQ(MixHashes({5}), 5u);
  EXPECT_EQ(MixHashes({1, 2}), MixHash(1, 2));
  EXPECT_EQ(MixHashes({1, 2, 3}), 0xe8d4e21900ull);
  EXPECT_NE(MixHashes({1, 2, 3}), MixHashes({1, 3, 2}));
}

TEST(HashMixTests, AnAbsentValueHashesAsTheMarker) {
  EXPECT_EQ(OptionalHash(std::optional<std::string>()), kAbsentHash);
  // A present value hashes exactly like the bare value, with nothing added for the optional.
  EXPECT_EQ(OptionalHash(std::optional<std::string>("x")), std::hash<std::string>{}("x"));
  EXPECT_EQ(OptionalHash(std::optional<int>(7)), std::hash<int>{}(7));
}

}  // namespace
}  // namespace Ruvex::Core::Common
