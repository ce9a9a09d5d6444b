/*
 * Feeds small fixture and hand-built files to the workbook reader and checks how each one is
 * refused. Expected texts are English, so the fixture pins the language before each test and puts
 * it back afterwards. Most checks go through Refusal, which turns the raised error into its reason
 * text, while others compare the exception type or ask WorkbookCrypto directly. Sample files are
 * written into a temporary folder that the fixture owns, and compound files come from BuildCfb,
 * with BiffStream supplying the start of a workbook stream.
 */
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include "Ruvex.Excel/Crypto/WorkbookCrypto.h"
#include "Ruvex.Excel/Errors/WorkbookFileException.h"
#include "Ruvex.Excel/ExcelReader.h"
#include "Ruvex.Excel/tests/Formats/CfbTestBuilder.h"
#include "Ruvex.Excel/tests/ReaderTestSupport.h"
#include "Ruvex.Localization/Loc.h"

namespace Ruvex::Excel {
namespace {

using Localization::Loc;
using Testing::Fixture;
using Testing::TempFolder;

class OpeningTests : public ::testing::Test {
 protected:
  void SetUp() override {
    // The language is set through static calls and outlives a test, so the previous value is kept
    // for TearDown.
    saved_ = Loc::Language();
    Loc::SetLanguage("en");
  }
  void TearDown() override { Loc::SetLanguage(saved_); }
  std::string saved_;
  TempFolder dir_;
};

// The reason of the workbook error that reading `path` raises, and its kind.
template <class E = WorkbookFileException>
std::string Refusal(const std::string& path, const std::optional<std::string>& password = std::nullopt) {
  // E is caught before std::exception, since the general handler would otherwise take the workbook
  // errors first and their reason would be lost.
  try {
    ExcelReader::ReadSheetNames(path, password);
  } catch (const E& e) {
    // The error must name the same path the caller passed in.
    EXPECT_EQ(e.Path(), path);
    return e.Reason();
  } catch (const std::exception& e) {
    ADD_FAILURE() << "unexpected failure: " << e.what();
  }
  // Reached when nothing was thrown and also after an unexpected exception. The text equals no
  // expected reason, so the caller's comparison fails too.
  return "(no failure)";
}

// The reasons in English, word for word.
std::string Unsupported(const std::string& label) {
  return "Unsupported workbook format (" + label + "). Re-save it as .xlsx in Excel";
}
const std::string kOldXls = "an old .xls format";
const std::string kXmlOrHtml = "XML Spreadsheet 2003 or HTML";
const std::string kNotWorkbook = "Not an Excel workbook";
const std::string kEncrypted = "The workbook is password-protected";
const std::string kCorrupt = "The workbook is corrupt (a part of the workbook cannot be read)";

// Builds a minimal BIFF stream: a BOF record, an optional FILEPASS record and EOF. A negative
// filePass leaves the middle record out; otherwise its value becomes the first body byte, the
// encryption type. Version 0x0600 is stored low byte first as 00 06. With FILEPASS the stream is
// 20 + 10 + 4 = 34 bytes long, without it 24.
std::string BiffStream(std::uint16_t version, int filePass) {
  std::string s = {'\x09', '\x08', '\x10', '\x00', static_cast<char>(version & 0xFF), static_cast<char>(version >> 8)};
  // Pads the BOF body with zeros to the 16 bytes its header declares; a shorter body would shift
  // the records after it.
  s.resize(4 + 16, '\0');
  if (filePass >= 0)
    s += std::string{'\x2F', '\x00', '\x06', '\x00', static_cast<char>(filePass), '\0', '\0', '\0', '\0', '\0'};
  s += std::string{'\x0A', '\x00', '\x00', '\x00'};  // EOF
  return s;
}

TEST_F(OpeningTests, FilesAreToldApartByContent) {
  // Byte strings holding NULs are given an explicit length, because construction from a plain
  // literal would stop at the first NUL. Several names contradict their bytes on purpose:
  // page.xlsx holds HTML and is reported as such.
  struct Case {
    const char* name;
    std::string bytes;
    std::string reason;
  } cases[] = {
      {"empty.xlsx", "", "The workbook file is empty (0 bytes)"},
      {"short.xlsx", std::string("PK\x03\x04x", 5), kNotWorkbook},
      {"page.xlsx", "\xEF\xBB\xBF  \r\n\t<html><body/></html>", Unsupported(kXmlOrHtml)},
      {"utf16.xls", std::string("\xFF\xFE<\0?\0x\0m\0l\0", 12), Unsupported(kXmlOrHtml)},
      {"text.xlsx", "hello <b>", kNotWorkbook},
      {"biff8.xls", std::string("\x09\x08\x10\x00\x00\x06", 6), Unsupported(kOldXls)},
      {"biff4.xls", std::string("\x09\x04\x06\x00\x00\x00", 6), Unsupported("Excel 2.x-4.x format")},
      {"notbiff.xls", std::string("\x09\x08\x18\x00\x00\x06", 6), kNotWorkbook},
      {"binary.xlsx", Testing::ZipBytes({{"XL/Workbook.BIN", "x"}, {"_rels/.rels", "<r/>"}}),
       Unsupported(".xlsb binary workbook")},
  };
  for (const auto& c : cases) EXPECT_EQ(Refusal(dir_.File(c.name, c.bytes)), c.reason) << c.name;
  EXPECT_EQ(Refusal(Fixture("spreadsheet2003.xml")), Unsupported(kXmlOrHtml));
  EXPECT_EQ(Refusal(Fixture("page.html")), Unsupported(kXmlOrHtml));
  // This call also creates e.xlsx, which the next two checks reopen through Path, so it has to
  // come first.
  EXPECT_THROW(ExcelReader::ReadSheetNames(dir_.File("e.xlsx", "")), EmptyWorkbookFileException);
  EXPECT_EQ(WorkbookCrypto::TryOpenLegacyXls(dir_.Path("e.xlsx"), std::nullopt), nullptr);
  EXPECT_FALSE(WorkbookCrypto::IsEncrypted(dir_.Path("e.xlsx")));
}

TEST_F(OpeningTests, LegacyAndProtectedWorkbooksByWhatTheyHold) {
  EXPECT_EQ(Refusal(Fixture("legacy.xls")), Unsupported(kOldXls));
  EXPECT_NE(WorkbookCrypto::TryOpenLegacyXls(Fixture("legacy.xls"), std::nullopt), nullptr);
  EXPECT_FALSE(WorkbookCrypto::IsEncrypted(Fixture("legacy.xls")));
  EXPECT_THROW(WorkbookCrypto::OpenPackage(Fixture("legacy.xls"), std::nullopt), UnsupportedWorkbookFormatException);

  using Formats::Testing::BuildCfb;
  // Both streams hold only filler, so being recognised as encrypted cannot depend on valid
  // encryption data inside them.
  const std::string encrypted = dir_.File(
      "enc.xlsx",
      BuildCfb({{"EncryptionInfo", std::string(200, 'i')}, {"EncryptedPackage", std::string(5000, 'e')}}).Bytes);
  EXPECT_TRUE(WorkbookCrypto::IsEncrypted(encrypted));
  EXPECT_EQ(WorkbookCrypto::TryOpenLegacyXls(encrypted, std::nullopt), nullptr);
  EXPECT_EQ(Refusal(encrypted), kEncrypted);
  // With a password the encryption data are read, and these are no such data.
  EXPECT_EQ(Refusal(encrypted, "secret"), kCorrupt);

  const std::string xor_ = dir_.File("xor.xls", BuildCfb({{"Workbook", BiffStream(0x0600, 0)}}).Bytes);
  EXPECT_FALSE(WorkbookCrypto::IsEncrypted(xor_));
  EXPECT_NE(WorkbookCrypto::TryOpenLegacyXls(xor_, std::nullopt), nullptr);
  EXPECT_EQ(Refusal(xor_), Unsupported("an .xls with an old encryption format"));

  // Only the type byte differs from the file above: 1 instead of 0 makes it count as encrypted.
  const std::string rc4 = dir_.File("rc4.xls", BuildCfb({{"Workbook", BiffStream(0x0600, 1)}}).Bytes);
  EXPECT_TRUE(WorkbookCrypto::IsEncrypted(rc4));
  EXPECT_EQ(Refusal(rc4), kEncrypted);

  // Excel 5.0/95 files name their stream Book rather than Workbook.
  const std::string biff5 = dir_.File("biff5.xls", BuildCfb({{"Book", BiffStream(0x0500, -1)}}).Bytes);
  EXPECT_EQ(Refusal(biff5), Unsupported("Excel 5.0/95 format"));

  const std::string other = dir_.File("other.cfb", BuildCfb({{"Contents", "x"}}).Bytes);
  EXPECT_EQ(Refusal(other), kNotWorkbook);
}

TEST_F(OpeningTests, BrokenCompoundFilesByTheirHeader) {
  using Formats::Testing::BuildCfb;
  auto layout = BuildCfb({{"Workbook", std::string(6000, 'w')}});
  std::string badHeader = layout.Bytes;
  Formats::Testing::PutU16(badHeader, 30, 12);  // version 3 with 4096-byte sectors
  EXPECT_EQ(Refusal(dir_.File("badheader.xls", badHeader)), kNotWorkbook);
  std::string loop = layout.Bytes;
  // Makes the directory's first sector its own successor, so following the chain would never end.
  // The position is the 512-byte header, plus the FAT sector, plus four bytes per entry: with the
  // FAT in sector 0 and the directory in sector 1 it would be 512 + 0 + 4 = 516. The header is
  // still valid, hence corrupt rather than not a workbook.
  Formats::Testing::PutU32(loop, 512 + layout.FatSectors[0] * 512 + layout.FirstDirSector * 4, layout.FirstDirSector);
  EXPECT_EQ(Refusal(dir_.File("loop.xls", loop)), "The workbook is corrupt (a part of the workbook cannot be read)");
}

TEST_F(OpeningTests, FileSystemFailures) {
  EXPECT_THROW(ExcelReader::ReadSheetNames(dir_.Path("missing.xlsx")), WorkbookFileNotFoundException);
  EXPECT_THROW(ExcelReader::ReadSheetNames(dir_.Path("no/such/folder/a.xlsx")), WorkbookFileNotFoundException);
  EXPECT_THROW(ExcelReader::ReadSheetNames(dir_.Path("")), WorkbookAccessDeniedException);  // a folder
  // Nothing ever writes to this pipe, so an ordinary blocking open for reading would hang the test
  // instead of failing.
  const std::string fifo = dir_.Path("pipe.xlsx");
  ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
  EXPECT_THROW(ExcelReader::ReadSheetNames(fifo), UnsupportedWorkbookFormatException);
  // Root can read a file whatever its mode bits say, so the check means something only for other
  // users.
  if (::geteuid() != 0) {
    const std::string locked = dir_.File("locked.xlsx", "PK");
    ::chmod(locked.c_str(), 0);
    EXPECT_THROW(ExcelReader::ReadSheetNames(locked), WorkbookAccessDeniedException);
  }
}

}  // namespace
}  // namespace Ruvex::Excel
