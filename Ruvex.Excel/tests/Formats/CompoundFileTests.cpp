/*
 * Reads files made by BuildCfb through CompoundFile: first intact, with the streams compared to
 * their inputs, then with the header, single links or random bits damaged. The damage tests start
 * from a good image and overwrite it at offsets computed from the builder's layout. They accept
 * CompoundFileException as the only failure, and a stream must be read, not just listed, for its
 * chain to be checked.
 */
#include "Ruvex.Excel/Formats/CompoundFile.h"

#include <gtest/gtest.h>

#include <functional>
#include <random>

#include "Ruvex.Excel/tests/Formats/CfbTestBuilder.h"

namespace Ruvex::Excel::Formats {
namespace {

using Testing::BuildCfb;
using Testing::PutU32;

// A different seed for each stream makes a mix-up between streams show in the comparison.
std::string Pattern(std::size_t n, int seed) {
  std::string s(n, '\0');
  for (std::size_t i = 0; i < n; ++i) s[i] = static_cast<char>((i * 31 + seed) & 0xFF);
  return s;
}

TEST(CompoundFileTests, ReadsStreamsFromRegularAndMiniSectorsAndSubStorages) {
  // The sizes choose the path: 10000 and 5000 bytes use regular sectors, 100 bytes two mini
  // sectors, and the empty stream none.
  const std::vector<Testing::CfbStreamInput> inputs = {
      {"Workbook", Pattern(10000, 1)}, {"Small", Pattern(100, 2)}, {"Empty", ""}, {"Inner", Pattern(5000, 3), true}};
  auto file = CompoundFile::Read(BuildCfb(inputs).Bytes);
  std::vector<std::string> names;
  for (const CfbEntry* e : file->Children(file->Root())) names.push_back(e->Name);
  // Input order, as the builder links siblings that way, with the storage appended last.
  EXPECT_EQ(names, (std::vector<std::string>{"Workbook", "Small", "Empty", "Sub"}));
  EXPECT_EQ(file->ReadStream(*file->Find(file->Root(), "Workbook")), inputs[0].Data);
  EXPECT_EQ(file->ReadStream(*file->Find(file->Root(), "Small")), inputs[1].Data);
  EXPECT_EQ(file->ReadStream(*file->Find(file->Root(), "Empty")), "");
  EXPECT_EQ(file->Find(file->Root(), "workbook"), nullptr);
  const CfbEntry* sub = file->Find(file->Root(), "Sub");
  ASSERT_NE(sub, nullptr);
  EXPECT_EQ(sub->Kind, CfbEntryKind::Storage);
  EXPECT_EQ(file->ReadStream(*file->Find(*sub, "Inner")), inputs[3].Data);
}

TEST(CompoundFileTests, HeaderCheckNeedsVersionMatchingSectorSize) {
  std::string bytes = BuildCfb({{"A", "x"}}).Bytes;
  EXPECT_TRUE(CompoundFile::HasValidHeader(bytes));
  std::string v3With4k = bytes;
  // A shift of 12 means 4096-byte sectors, which belong to version 4, while the header still says
  // 3.
  Testing::PutU16(v3With4k, 30, 12);
  EXPECT_FALSE(CompoundFile::HasValidHeader(v3With4k));
  EXPECT_THROW(CompoundFile::Read(v3With4k), CompoundFileException);
  // One byte short of a whole header.
  EXPECT_FALSE(CompoundFile::HasValidHeader(bytes.substr(0, 511)));
}

// Each case damages one link; reading the whole file must fail cleanly.
TEST(CompoundFileTests, BrokenLinksAreCorruptNotHangsOrOverreads) {
  // Gives 16 sectors: directory 0, mini FAT 1, mini stream 2, Workbook 3 to 14, FAT 15. Small
  // takes mini sectors 0 to 4.
  const std::vector<Testing::CfbStreamInput> inputs = {{"Workbook", Pattern(6000, 1)}, {"Small", Pattern(300, 2)}};
  const Testing::CfbLayout base = BuildCfb(inputs);
  // Reaches only the first FAT sector, which is enough for sector numbers below 128.
  auto fatEntry = [&](std::string& b, std::uint32_t sector, std::uint32_t value) {
    PutU32(b, 512 + base.FatSectors[0] * 512 + sector * 4, value);
  };
  auto readAll = [](const std::string& bytes) {
    auto file = CompoundFile::Read(bytes);
    for (const CfbEntry* e : file->Children(file->Root())) {
      if (e->Kind == CfbEntryKind::Stream) file->ReadStream(*e);
    }
  };
  // Without this, a builder mistake could make the damaged cases below pass for the wrong reason.
  ASSERT_NO_THROW(readAll(base.Bytes));
  // In the cases below, ws + 3 is the stream's fourth sector. Within the directory, 76 is the
  // root's child link, and 128 + 72 and 128 + 120 are the right link and the size of entry 1,
  // Workbook. Setting mini FAT entry 2 to 0 turns Small's chain into 0, 1, 2, 0. Cutting 3000 of
  // the 8704 bytes takes the FAT away, as it is the last sector.
  const std::uint32_t ws = base.StreamStart[0];
  struct Case {
    const char* what;
    std::function<void(std::string&)> damage;
  } cases[] = {
      {"stream chain loops back", [&](std::string& b) { fatEntry(b, ws + 3, ws); }},
      {"stream chain ends early", [&](std::string& b) { fatEntry(b, ws + 3, 0xFFFFFFFE); }},
      {"stream chain leaves the file", [&](std::string& b) { fatEntry(b, ws + 3, 100000); }},
      {"directory chain loops", [&](std::string& b) { fatEntry(b, base.FirstDirSector, base.FirstDirSector); }},
      {"root child out of range", [&](std::string& b) { PutU32(b, 512 + base.FirstDirSector * 512 + 76, 999); }},
      {"sibling points back to itself",
       [&](std::string& b) { PutU32(b, 512 + base.FirstDirSector * 512 + 128 + 72, 1); }},
      {"stream larger than the file",
       [&](std::string& b) { PutU32(b, 512 + base.FirstDirSector * 512 + 128 + 120, 0x7FFFFFFF); }},
      {"FAT sector count beyond the file", [&](std::string& b) { PutU32(b, 44, 5000); }},
      {"truncated file", [&](std::string& b) { b.resize(b.size() - 3000); }},
      {"mini chain loops",
       [&](std::string& b) {
         // The mini FAT sector follows the directory.
         PutU32(b, 512 + (base.FirstDirSector + 1) * 512 + 4 * 2, 0);
       }},
  };
  for (const auto& c : cases) {
    std::string bytes = base.Bytes;
    c.damage(bytes);
    EXPECT_THROW(readAll(bytes), CompoundFileException) << c.what;
  }
}

TEST(CompoundFileTests, RandomDamageNeverCrashes) {
  const std::string base =
      BuildCfb({{"Workbook", Pattern(6000, 1)}, {"Small", Pattern(300, 2)}, {"In", "abc", true}}).Bytes;
  // The fixed seed makes a failing round repeatable.
  std::mt19937 rng(7);
  for (int round = 0; round < 2000; ++round) {
    std::string bytes = base;
    int flips = 1 + static_cast<int>(rng() % 4);
    for (int k = 0; k < flips; ++k) bytes[rng() % bytes.size()] ^= static_cast<char>(1 << (rng() % 8));
    // Every fifth round also cuts the file at a random length, possibly to nothing.
    if (round % 5 == 0) bytes.resize(rng() % bytes.size());
    // Reading may succeed or throw CompoundFileException; an exception of another type escapes and
    // fails the test.
    try {
      auto file = CompoundFile::Read(bytes);
      // The walk keeps no record of visited storages, so it ends only if the reader never hands
      // out a storage that contains itself.
      std::vector<const CfbEntry*> todo{&file->Root()};
      while (!todo.empty()) {
        const CfbEntry* e = todo.back();
        todo.pop_back();
        for (const CfbEntry* c : file->Children(*e)) {
          if (c->Kind == CfbEntryKind::Stream) {
            file->ReadStream(*c);
          } else {
            todo.push_back(c);
          }
        }
      }
    } catch (const CompoundFileException&) {
    }
  }
}

}  // namespace
}  // namespace Ruvex::Excel::Formats
