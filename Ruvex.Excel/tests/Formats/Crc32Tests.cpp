#include <gtest/gtest.h>
#include <zlib.h>

#include <algorithm>
#include <cstdint>
#include <vector>

#include "Ruvex.Excel/Formats/Crc32.h"

using Ruvex::Excel::Formats::Crc32;

// zlib's crc32 is the oracle, whole and extended piece by piece, across the
// lengths where vector routines change strategy.
TEST(Crc32, MatchesZlibWholeAndInPieces) {
  std::vector<unsigned char> data(70'000);
  for (std::size_t i = 0; i < data.size(); ++i) data[i] = static_cast<unsigned char>((i * 2654435761u) >> 11);
  for (const std::size_t n : {0, 1, 15, 16, 17, 63, 64, 65, 255, 256, 4095, 4096, 65'543, 70'000}) {
    const auto expected = static_cast<std::uint32_t>(crc32_z(0, data.data(), n));
    EXPECT_EQ(Crc32(0, data.data(), n), expected) << n;
    std::uint32_t pieces = 0;
    for (std::size_t at = 0; at < n; at += 7'001)
      pieces = Crc32(pieces, data.data() + at, std::min<std::size_t>(7'001, n - at));
    EXPECT_EQ(pieces, expected) << n;
  }
}
