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
  try {
    ExcelReader::ReadSheetNames(path, password);
  } catch (const E& e) {
    EXPECT_EQ(e.Path(), path);
    return e.Reason();
  } catch (const std::exception& e) {
    ADD_FAILURE() << "unexpected failure: " << e.what();
  }
  return "(no failure)";
}

std::string Unsupported(const char* labelKey) { return Loc::Format("Excel.UnsupportedFormat", Loc::Get(labelKey)); }

std::string BiffStream(std::uint16_t version, int filePass) {
  std::string s = {'\x09', '\x08', '\x10', '\x00', static_cast<char>(version & 0xFF), static_cast<char>(version >> 8)};
  s.resize(4 + 16, '\0');
  if (filePass >= 0)
    s += std::string{'\x2F', '\x00', '\x06', '\x00', static_cast<char>(filePass), '\0', '\0', '\0', '\0', '\0'};
  s += std::string{'\x0A', '\x00', '\x00', '\x00'};  // EOF
  return s;
}

TEST_F(OpeningTests, FilesAreToldApartByContent) {
  struct Case {
    const char* name;
    std::string bytes;
    std::string reason;
  } cases[] = {
      {"empty.xlsx", "", Loc::Get("Excel.EmptyFile")},
      {"short.xlsx", std::string("PK\x03\x04x", 5), Loc::Get("Excel.NotWorkbook")},
      {"page.xlsx", "\xEF\xBB\xBF  \r\n\t<html><body/></html>", Unsupported("Excel.FormatLabel.XmlOrHtml")},
      {"utf16.xls", std::string("\xFF\xFE<\0?\0x\0m\0l\0", 12), Unsupported("Excel.FormatLabel.XmlOrHtml")},
      {"text.xlsx", "hello <b>", Loc::Get("Excel.NotWorkbook")},
      {"biff8.xls", std::string("\x09\x08\x10\x00\x00\x06", 6), Unsupported("Excel.FormatLabel.Default")},
      {"biff4.xls", std::string("\x09\x04\x06\x00\x00\x00", 6), Unsupported("Excel.FormatLabel.OldBiff")},
      {"notbiff.xls", std::string("\x09\x08\x18\x00\x00\x06", 6), Loc::Get("Excel.NotWorkbook")},
      {"binary.xlsx", Testing::ZipBytes({{"XL/Workbook.BIN", "x"}, {"_rels/.rels", "<r/>"}}),
       Unsupported("Excel.FormatLabel.Xlsb")},
  };
  for (const auto& c : cases) EXPECT_EQ(Refusal(dir_.File(c.name, c.bytes)), c.reason) << c.name;
  EXPECT_EQ(Refusal(Fixture("spreadsheet2003.xml")), Unsupported("Excel.FormatLabel.XmlOrHtml"));
  EXPECT_EQ(Refusal(Fixture("page.html")), Unsupported("Excel.FormatLabel.XmlOrHtml"));
  EXPECT_THROW(ExcelReader::ReadSheetNames(dir_.File("e.xlsx", "")), EmptyWorkbookFileException);
  EXPECT_EQ(WorkbookCrypto::TryOpenLegacyXls(dir_.Path("e.xlsx"), std::nullopt), nullptr);
  EXPECT_FALSE(WorkbookCrypto::IsEncrypted(dir_.Path("e.xlsx")));
}

TEST_F(OpeningTests, LegacyWorkbooksReadAndProtectedOnesAreRefused) {
  EXPECT_FALSE(ExcelReader::ReadSheetNames(Fixture("legacy.xls")).empty());
  EXPECT_NE(WorkbookCrypto::TryOpenLegacyXls(Fixture("legacy.xls"), std::nullopt), nullptr);
  EXPECT_FALSE(WorkbookCrypto::IsEncrypted(Fixture("legacy.xls")));
  EXPECT_THROW(WorkbookCrypto::OpenPackage(Fixture("legacy.xls"), std::nullopt), UnsupportedWorkbookFormatException);

  using Formats::Testing::BuildCfb;
  const std::string encrypted = dir_.File(
      "enc.xlsx",
      BuildCfb({{"EncryptionInfo", std::string(200, 'i')}, {"EncryptedPackage", std::string(5000, 'e')}}).Bytes);
  EXPECT_TRUE(WorkbookCrypto::IsEncrypted(encrypted));
  EXPECT_EQ(WorkbookCrypto::TryOpenLegacyXls(encrypted, std::nullopt), nullptr);
  EXPECT_EQ(Refusal(encrypted), Loc::Get("Excel.Encrypted"));
  EXPECT_EQ(Refusal(encrypted, "secret"), Loc::Get("Excel.Encrypted"));

  const std::string xor_ = dir_.File("xor.xls", BuildCfb({{"Workbook", BiffStream(0x0600, 0)}}).Bytes);
  EXPECT_FALSE(WorkbookCrypto::IsEncrypted(xor_));
  EXPECT_NE(WorkbookCrypto::TryOpenLegacyXls(xor_, std::nullopt), nullptr);
  EXPECT_EQ(Refusal(xor_), Unsupported("Excel.FormatLabel.OldEncryption"));

  const std::string rc4 = dir_.File("rc4.xls", BuildCfb({{"Workbook", BiffStream(0x0600, 1)}}).Bytes);
  EXPECT_TRUE(WorkbookCrypto::IsEncrypted(rc4));
  EXPECT_EQ(Refusal(rc4), Loc::Get("Excel.Encrypted"));

  const std::string biff5 = dir_.File("biff5.xls", BuildCfb({{"Book", BiffStream(0x0500, -1)}}).Bytes);
  EXPECT_EQ(Refusal(biff5), Unsupported("Excel.FormatLabel.Biff5"));

  const std::string other = dir_.File("other.cfb", BuildCfb({{"Contents", "x"}}).Bytes);
  EXPECT_EQ(Refusal(other), Loc::Get("Excel.NotWorkbook"));
}

TEST_F(OpeningTests, BrokenCompoundFilesByTheirHeader) {
  using Formats::Testing::BuildCfb;
  auto layout = BuildCfb({{"Workbook", std::string(6000, 'w')}});
  std::string badHeader = layout.Bytes;
  Formats::Testing::PutU16(badHeader, 30, 12);  // version 3 with 4096-byte sectors
  EXPECT_EQ(Refusal(dir_.File("badheader.xls", badHeader)), Loc::Get("Excel.NotWorkbook"));
  std::string loop = layout.Bytes;
  Formats::Testing::PutU32(loop, 512 + layout.FatSectors[0] * 512 + layout.FirstDirSector * 4, layout.FirstDirSector);
  EXPECT_EQ(Refusal(dir_.File("loop.xls", loop)), Loc::Get("Excel.CorruptXml"));
}

TEST_F(OpeningTests, FileSystemFailures) {
  EXPECT_THROW(ExcelReader::ReadSheetNames(dir_.Path("missing.xlsx")), WorkbookFileNotFoundException);
  EXPECT_THROW(ExcelReader::ReadSheetNames(dir_.Path("no/such/folder/a.xlsx")), WorkbookFileNotFoundException);
  EXPECT_THROW(ExcelReader::ReadSheetNames(dir_.Path("")), WorkbookAccessDeniedException);  // a folder
  const std::string fifo = dir_.Path("pipe.xlsx");
  ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
  EXPECT_THROW(ExcelReader::ReadSheetNames(fifo), UnsupportedWorkbookFormatException);
  if (::geteuid() != 0) {
    const std::string locked = dir_.File("locked.xlsx", "PK");
    ::chmod(locked.c_str(), 0);
    EXPECT_THROW(ExcelReader::ReadSheetNames(locked), WorkbookAccessDeniedException);
  }
}

}  // namespace
}  // namespace Ruvex::Excel
