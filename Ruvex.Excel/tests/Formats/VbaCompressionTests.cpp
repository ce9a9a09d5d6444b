#include "Ruvex.Excel/Formats/VbaCompression.h"

#include <gtest/gtest.h>

#include <random>
#include <sstream>

#include "Ruvex.Excel/Formats/FormatErrors.h"
#include "Ruvex.Excel/tests/Formats/VbaTestBuilder.h"

namespace Ruvex::Excel::Formats {
namespace {

std::string Hex(const std::string& text) {
  std::istringstream in(text);
  std::string out;
  unsigned v;
  while (in >> std::hex >> v) out.push_back(static_cast<char>(v));
  return out;
}

// The worked examples of the published format.
TEST(VbaCompressionTests, DecompressesThePublishedExamples) {
  struct Case {
    const char* compressed;
    std::string expected;
  };
  const Case cases[] = {
      // No compression possible: literals only.
      {"01 19 B0 00 61 62 63 64 65 66 67 68 00 69 6A 6B 6C 6D 6E 6F 70 00 71 72 73 74 75 76 2E",
       "abcdefghijklmnopqrstuv."},
      // Normal compression: copy tokens of several offset widths, as listed
      // with the example, and the same text encoded with other copy tokens.
      {"01 2F B0 00 23 61 61 61 62 63 64 65 82 66 00 70 61 67 68 69 6A 01 38 08 61 6B 6C 00 20 6D 6E 6F 70 06 "
       "71 02 70 04 00 72 73 74 75 76 10 77 78 79 7A 00 2C",
       "#aaabcdefaaaaghijaaaaaklaaamnopqaaaaaaaaaaaarstuvwxyzaaa"},
      {"01 2F B0 00 23 61 61 61 62 63 64 65 82 66 00 70 61 67 68 69 6A 01 38 08 61 6B 6C 00 30 6D 6E 6F 70 06 "
       "71 02 70 04 10 72 73 74 75 76 10 77 78 79 7A 00 3C",
       "#aaabcdefaaaaghijaaaaaklaaamnopqaaaaaaaaaaaarstuvwxyzaaa"},
      // Maximum compression: one literal, then one token copying it 72 times.
      {"01 03 B0 02 61 45 00", std::string(73, 'a')},
  };
  for (const Case& c : cases) EXPECT_EQ(VbaCompression::Decompress(Hex(c.compressed)), c.expected) << c.compressed;
}

TEST(VbaCompressionTests, ReadsRawChunksAndSeveralChunks) {
  std::string text;
  for (int i = 0; i < 1500; ++i) text += "Line " + std::to_string(i) + "\r\n";
  ASSERT_GT(text.size(), 3 * 4096u);
  EXPECT_EQ(VbaCompression::Decompress(Testing::CompressLiterals(text)), text);
  EXPECT_EQ(VbaCompression::Decompress("\x01"), "");
}

TEST(VbaCompressionTests, RefusesDamagedContainers) {
  struct Case {
    const char* what;
    std::string bytes;
  };
  const Case cases[] = {
      {"empty", ""},
      {"wrong signature", Hex("02 19 B0 00 61")},
      {"half a chunk header", Hex("01 19")},
      {"chunk signature not 3", Hex("01 19 A0 00 61 62")},
      {"copy token cut off", Hex("01 03 B0 02 61 45")},
      {"copy before anything was produced", Hex("01 02 B0 01 00 00")},
      {"copy reaching before the chunk", Hex("01 03 B0 02 61 00 10")},
      {"raw chunk not declaring 4096 bytes", Hex("01 10 30 61 62")},
      // A second chunk may not copy from the first.
      {"copy across chunks", Hex("01 00 B0 00 61 01 B0 01 00 00")},
  };
  for (const Case& c : cases) EXPECT_THROW(VbaCompression::Decompress(c.bytes), InvalidDataException) << c.what;
}

TEST(VbaCompressionTests, RefusesChunksAndOutputBeyondTheirLimits) {
  // Literal 'a', then copy tokens of the longest length at offset 1: the second
  // token passes 4096 bytes in the chunk.
  EXPECT_THROW(VbaCompression::Decompress(Hex("01 05 B0 06 61 FF 0F FF 0F")), InvalidDataException);
  const std::string big = Testing::CompressLiterals(std::string(10000, 'x'));
  EXPECT_THROW(VbaCompression::Decompress(big, 9999), InvalidDataException);
  EXPECT_EQ(VbaCompression::Decompress(big, 10000).size(), 10000u);
}

// Random damage to valid containers either decompresses within the limits or
// fails cleanly; the sanitizers catch any read outside the input.
TEST(VbaCompressionTests, SurvivesRandomDamage) {
  std::mt19937 rng(7);
  const std::string base = Testing::CompressLiterals(std::string(5000, 'q')) +
                           Hex("2F B0 00 23 61 61 61 62 63 64 65 82 66 00 70 61 67 68 69 6A 01 38 08 61 6B 6C 00 30");
  for (int round = 0; round < 3000; ++round) {
    std::string bytes = base.substr(0, rng() % (base.size() + 1));
    const int flips = 1 + static_cast<int>(rng() % 6);
    for (int k = 0; k < flips && bytes.size() > 1; ++k)
      bytes[1 + rng() % (bytes.size() - 1)] = static_cast<char>(rng());
    try {
      EXPECT_LE(VbaCompression::Decompress(bytes, 1 << 16).size(), 1u << 16);
    } catch (const InvalidDataException&) {
    }
  }
}

}  // namespace
}  // namespace Ruvex::Excel::Formats
