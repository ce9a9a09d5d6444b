// Zip bombs are refused by their declared sizes before anything is inflated,
// or as soon as the data passes what the entry declared: the work done never
// grows with what the bomb would inflate to.

#include <gtest/gtest.h>

#include "Ruvex.Excel/Formats/FormatErrors.h"
#include "Ruvex.Excel/Formats/ZipArchive.h"
#include "Ruvex.Excel/tests/HostileInputs.h"

namespace Ruvex::Excel::Formats {
namespace {

using Excel::Testing::BlankWorksheet;
using Excel::Testing::PackageWithDeflatedSheet;
using Excel::Testing::RepeatedDeflate;

constexpr const char* kSheet = "xl/worksheets/sheet1.xml";

std::unique_ptr<ZipArchive> Open(const RepeatedDeflate& sheet, std::optional<std::uint64_t> declared) {
  return ZipArchive::FromBytes(std::make_shared<std::string>(PackageWithDeflatedSheet(sheet, declared)));
}

// What a source gives, read in small pieces, until it ends or fails.
struct Drained {
  std::uint64_t Bytes = 0;
  bool Failed = false;
};

Drained Drain(ByteSource& source) {
  char buffer[1000];
  Drained drained;
  try {
    for (std::size_t n; (n = source.Read(buffer, sizeof buffer)) > 0;) drained.Bytes += n;
  } catch (const InvalidDataException&) {
    drained.Failed = true;
  }
  return drained;
}

TEST(ZipBombTests, EntryDeclaringMoreThanTheLimitIsRefusedUnread) {
  const auto zip = Open(BlankWorksheet(2 << 20), 5ull << 30);
  const ZipEntryInfo& entry = *zip->FindExact(kSheet);
  EXPECT_THROW(zip->Open(entry), InvalidDataException);
  EXPECT_THROW(zip->OpenCompressed(entry), InvalidDataException);
  EXPECT_THROW(zip->ReadAll(entry, ZipArchive::DefaultEntryLimit), InvalidDataException);
  // A lower limit of the caller's counts the same way.
  const auto small = Open(BlankWorksheet(2 << 20), std::nullopt);
  EXPECT_THROW(small->Open(*small->FindExact(kSheet), 1 << 20), InvalidDataException);
}

TEST(ZipBombTests, InflatingPastTheDeclaredSizeStopsThere) {
  // 256 MiB of blanks declared as 4096 bytes.
  const auto zip = Open(BlankWorksheet(256ull << 20), 4096);
  const ZipEntryInfo& entry = *zip->FindExact(kSheet);
  const Drained inflated = Drain(*zip->Open(entry));
  EXPECT_TRUE(inflated.Failed);
  EXPECT_LE(inflated.Bytes, 4096u);
  // Copying the stored bytes checks them on the side and stops as early.
  const Drained stored = Drain(*zip->OpenCompressed(entry));
  EXPECT_TRUE(stored.Failed);
  EXPECT_LE(stored.Bytes, 16u << 10);
  EXPECT_THROW(zip->ReadAll(entry, 1 << 20), InvalidDataException);
}

TEST(ZipBombTests, LargeEntryPackedTighterThanAnyPartIsRefusedUnread) {
  const RepeatedDeflate bomb = BlankWorksheet(300ull << 20);
  ASSERT_GT(bomb.Size, ZipArchive::LargeEntryBytes);
  ASSERT_GT(bomb.Size / bomb.CompressedSize(), ZipArchive::MaxLargeEntryRatio);
  const auto zip = Open(bomb, std::nullopt);
  const ZipEntryInfo& entry = *zip->FindExact(kSheet);
  EXPECT_THROW(zip->Open(entry), InvalidDataException);
  EXPECT_THROW(zip->OpenCompressed(entry), InvalidDataException);
  // Small entries may be packed as tightly as they like.
  const RepeatedDeflate tight = BlankWorksheet(8 << 20);
  const auto small = Open(tight, std::nullopt);
  const Drained read = Drain(*small->Open(*small->FindExact(kSheet)));
  EXPECT_FALSE(read.Failed);
  EXPECT_EQ(read.Bytes, tight.Size);
}

}  // namespace
}  // namespace Ruvex::Excel::Formats
