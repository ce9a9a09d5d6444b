/*
 * Builds a table from a count and a function of the id, then compares its size, its number of
 * distinct values and each entry with what the function gives.
 */
#include "Ruvex.Core/Comparison/Alignment/RarityTable.h"

#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstdint>
#include <functional>
#include <limits>

using Ruvex::Core::Comparison::RarityTable;

// Every value comes back bit for bit, whether the values' indexes fit in two
// bytes or need four.
TEST(RarityTable, GivesBackEveryValueBitForBit) {
  struct Case {
    const char* what;
    std::size_t count;
    std::function<double(std::size_t)> value;
    // Values are told apart by their bits: 0.0, -0.0, NaN and 2.5 make 4, though six ids share
    // them.
    std::size_t distinct;
  };
  const Case cases[] = {
      {"none", 0, [](std::size_t) { return 1.0; }, 0},
      {"texts seen once or absent", 5000, [](std::size_t id) { return id % 7 == 0 ? 0.0 : 1.0 + std::log(5000.0); }, 2},
      {"rarities of counts", 20000, [](std::size_t id) { return 1.0 + std::log(20000.0 / double(1 + id % 300)); }, 300},
      {"signed zeros and a NaN", 6,
       [](std::size_t id) {
         const double values[] = {0.0, -0.0, std::numeric_limits<double>::quiet_NaN(), 0.0, -0.0, 2.5};
         return values[id];
       },
       4},
      {"more values than two bytes tell", 70000, [](std::size_t id) { return 1.0 + double(id) / 1024.0; }, 70000},
  };
  for (const Case& c : cases) {
    const RarityTable table = RarityTable::Of(c.count, c.value);
    EXPECT_EQ(table.size(), c.count) << c.what;
    EXPECT_EQ(table.empty(), c.count == 0) << c.what;
    EXPECT_EQ(table.DistinctValues(), c.distinct) << c.what;
    // Comparing bits is needed because == would fail for NaN and would let 0.0 pass for -0.0.
    for (std::size_t id = 0; id < c.count; ++id)
      ASSERT_EQ(std::bit_cast<std::uint64_t>(table[id]), std::bit_cast<std::uint64_t>(c.value(id)))
          << c.what << " at " << id;
  }
}
