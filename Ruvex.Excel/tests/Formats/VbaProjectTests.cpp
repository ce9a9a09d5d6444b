/*
 * Checks how a VBA project's dir stream is turned into module entries and how the module sources
 * are then taken from a compound file. The inputs are built in memory: BuildDir's bytes go
 * straight to VbaDirStream::Parse, while BuildProject and BuildCfb make whole files that pass
 * through CompoundFile::Read before VbaProject::ReadSources. Damaged or contradictory input has to
 * end in InvalidDataException, whereas a file with no VBA storage gives an empty list.
 */
#include "Ruvex.Excel/Formats/VbaProject.h"

#include <gtest/gtest.h>

#include "Ruvex.Excel/Formats/CompoundFile.h"
#include "Ruvex.Excel/Formats/FormatErrors.h"
#include "Ruvex.Excel/Formats/VbaCompression.h"
#include "Ruvex.Excel/Formats/VbaDirStream.h"
#include "Ruvex.Excel/tests/Formats/VbaTestBuilder.h"

namespace Ruvex::Excel::Formats {
namespace {

using namespace Testing;

TEST(VbaDirStreamTests, ReadsModulesWithTheirStreamsOffsetsAndTypes) {
  // The empty u"" makes BuildDir leave out the 0x0047 record, so Module1's name can come from the
  // code-page record alone, while ThisWorkbook carries both forms.
  const std::string dir = BuildDir(
      {{"Module1", u"", "Module1", 1234, true}, {"ThisWorkbook", u"ThisWorkbook", "ThisWorkbook", 0, false}}, 1252);
  const VbaDirInfo info = VbaDirStream::Parse(dir);
  EXPECT_EQ(info.CodePage, 1252);
  ASSERT_EQ(info.Modules.size(), 2u);
  EXPECT_EQ(info.Modules[0].Name, "Module1");
  EXPECT_EQ(info.Modules[0].StreamName, "Module1");
  EXPECT_EQ(info.Modules[0].TextOffset, 1234u);
  EXPECT_EQ(info.Modules[0].Type, VbaModuleType::Procedural);
  EXPECT_EQ(info.Modules[1].Name, "ThisWorkbook");
  EXPECT_EQ(info.Modules[1].Type, VbaModuleType::NonProcedural);
}

TEST(VbaDirStreamTests, DecodesNamesInTheProjectCodePageOrFromUnicode) {
  // 0x95 0x5C is one Shift_JIS character whose second byte is a backslash.
  const std::string sjis = "\x95\x5C";
  const VbaDirInfo mbcs = VbaDirStream::Parse(BuildDir({{sjis, u"", "M1", 0, true}}, 932));
  EXPECT_EQ(mbcs.Modules[0].Name, "表");
  // The code-page name is just "?", so the expected character can come from nowhere but the
  // Unicode record.
  const VbaDirInfo unicode = VbaDirStream::Parse(BuildDir({{"?", u"表", "M1", 0, true}}, 1252));
  EXPECT_EQ(unicode.Modules[0].Name, "表");
}

TEST(VbaDirStreamTests, RefusesDamagedStreams) {
  const std::string good = BuildDir({{"Module1", u"", "Module1", 0, true}});
  std::string longRecord = good;
  longRecord[2] = '\x7F';  // the first record's size now runs past the end
  // A hand-made stream that declares one module and closes it with 0x002B without a 0x0031 record,
  // the one in which BuildDir stores the offset.
  std::string noOffset;
  AppendRecord(noOffset, 0x0003, U16Bytes(1252));
  AppendRecord(noOffset, 0x000F, U16Bytes(1));
  AppendRecord(noOffset, 0x0019, "M");
  AppendRecord(noOffset, 0x001A, "M");
  AppendRecord(noOffset, 0x002B, "");
  // The first four records take 10 + 10 + 10 + 8 = 38 bytes, so a cut at 40 leaves the fifth
  // record's id without its size. Dropping the last 20 bytes removes three empty records of 6
  // bytes and the two data bytes of 0x002C.
  const struct {
    const char* what;
    std::string bytes;
  } cases[] = {
      {"truncated in a record header", good.substr(0, 40)},
      {"truncated inside a module", good.substr(0, good.size() - 20)},
      {"record longer than the stream", longRecord},
      {"module count disagreeing", BuildDir({{"Module1", u"", "Module1", 0, true}}, 1252, 2)},
      {"module without offset", noOffset},
      {"code page without a converter", BuildDir({{"M", u"", "M", 0, true}}, 1)},
  };
  for (const auto& c : cases) EXPECT_THROW(VbaDirStream::Parse(c.bytes), InvalidDataException) << c.what;
}

TEST(VbaProjectTests, ReadsEveryModuleFromItsOffset) {
  // BuildProject sets each offset from the cache length: Module1's compressed source starts at
  // byte 300, behind filler that must not be decompressed, and Sheet1's at byte 0.
  const std::string project = BuildProject({
      {{"Module1", u"", "Module1"},
       "Attribute VB_Name = \"Module1\"\r\nSub A()\r\nEnd Sub\r\n",
       std::string(300, '\x07')},
      {{"Sheet1", u"", "Sheet1", 0, false}, "Attribute VB_Name = \"Sheet1\"\r\n"},
  });
  const auto file = CompoundFile::Read(project);
  const auto modules = VbaProject::ReadSources(*file);
  ASSERT_EQ(modules.size(), 2u);
  EXPECT_EQ(modules[0].Name, "Module1");
  EXPECT_EQ(modules[0].Source, "Attribute VB_Name = \"Module1\"\r\nSub A()\r\nEnd Sub\r\n");
  EXPECT_EQ(modules[1].Type, VbaModuleType::NonProcedural);
}

TEST(VbaProjectTests, DecodesSourceInTheProjectCodePage) {
  const std::string project =
      BuildProject({{{"Module1", u"", "Module1"}, "' \x82\xB1\x82\xF1\x82\xC9\x82\xBF\x82\xCD\r\n"}}, 932);
  const auto modules = VbaProject::ReadSources(*CompoundFile::Read(project));
  ASSERT_EQ(modules.size(), 1u);
  EXPECT_EQ(modules[0].Source, "' こんにちは\r\n");
}

TEST(VbaProjectTests, FileWithoutVbaStorageHasNoModules) {
  EXPECT_TRUE(VbaProject::ReadSources(*CompoundFile::Read(BuildCfb({{"Workbook", "x"}}).Bytes)).empty());
}

TEST(VbaProjectTests, RefusesMissingOrShortModuleStreams) {
  // The dir stream names Module1, but the streams beside it are called otherwise.
  std::vector<CfbStreamInput> missing = {
      {"dir", CompressLiterals(BuildDir({{"Module1", u"", "Module1"}})), true},
      {"Other", CompressLiterals("x"), true},
  };
  EXPECT_THROW(VbaProject::ReadSources(*CompoundFile::Read(BuildCfb(missing, "VBA").Bytes)), InvalidDataException);
  // The offset 5000 lies far beyond the stream: "x" compresses to 5 bytes, namely the signature, a
  // two-byte chunk header, a flag byte and the literal.
  std::vector<CfbStreamInput> shortStream = {
      {"dir", CompressLiterals(BuildDir({{"Module1", u"", "Module1", 5000}})), true},
      {"Module1", CompressLiterals("x"), true},
  };
  EXPECT_THROW(VbaProject::ReadSources(*CompoundFile::Read(BuildCfb(shortStream, "VBA").Bytes)), InvalidDataException);
}

TEST(VbaProjectTests, AllSourcesTogetherStayWithinTheLimit) {
  const std::string project =
      BuildProject({{{"A", u"", "A"}, std::string(3000, 'a')}, {{"B", u"", "B"}, std::string(3000, 'b')}});
  const auto file = CompoundFile::Read(project);
  // The limit counts the sum of the sources, 3000 + 3000. At 5999 either module would still fit
  // alone, so the failure shows that the total is carried from one module to the next.
  EXPECT_EQ(VbaProject::ReadSources(*file, 6000).size(), 2u);
  EXPECT_THROW(VbaProject::ReadSources(*file, 5999), InvalidDataException);
}

}  // namespace
}  // namespace Ruvex::Excel::Formats
