// Protected workbooks made by real tools (see fixtures/make_protected_fixtures.py):
// each opens with its password to what the unprotected original holds, and a
// wrong or missing password is told apart.

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

#include "Ruvex.Core/Comparison/Books/BookComparator.h"
#include "Ruvex.Excel/Crypto/WorkbookCrypto.h"
#include "Ruvex.Excel/Errors/WorkbookFileException.h"
#include "Ruvex.Excel/ExcelReader.h"
#include "Ruvex.Excel/Formats/LittleEndian.h"
#include "Ruvex.Excel/Painting/ExcelPainter.h"
#include "Ruvex.Excel/Painting/Planning/BookPaintPlanBuilder.h"
#include "Ruvex.Excel/tests/Crypto/ProtectedFixtures.h"
#include "Ruvex.Excel/tests/ReaderTestSupport.h"
#include "Ruvex.Localization/Loc.h"

namespace Ruvex::Excel {
namespace {

using Testing::Fixture;
using Testing::kFixturePassword;
using Testing::kLegacyFixturePassword;

// Every cell of every sheet as "sheet!address=content[=formula]".
std::vector<std::string> CellsOf(const std::string& path, const std::optional<std::string>& password) {
  BookReadDiagnostics diagnostics = BookReadDiagnostics::Empty();
  bool uses1904 = false;
  std::vector<std::string> cells;
  for (const auto& sheet : ExcelReader::ReadSheets(path, true, password, diagnostics, uses1904)) {
    for (const auto& cell : sheet->Cells()) {
      // The second "=" is there even without a formula, so a cell A1 holding 5 on sheet S gives
      // "S!A1=5=". A formula lost in reading therefore shows up as a difference.
      cells.push_back(sheet->Name() + "!" + cell.Address() + "=" + std::string(cell.Content()) + "=" +
                      cell.Formula().value_or(""));
    }
  }
  return cells;
}

// Binary mode keeps the bytes as they are on disk. A file that cannot be opened gives an empty
// string, not a failure here.
std::string BytesOf(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream buffer;
  buffer << in.rdbuf();
  return buffer.str();
}

// The file must hold an entry named "Workbook" directly under the root, since the result of Find
// is dereferenced at once.
std::string WorkbookStreamOf(const std::string& bytes) {
  auto file = Formats::CompoundFile::Read(bytes);
  return file->ReadStream(*file->Find(file->Root(), "Workbook"));
}

// msoffcrypto-tool leaves a blank record where FILEPASS stood; without it the
// stream is what a reader that drops FILEPASS gives.
std::string WithoutBlankRecordAfterBof(const std::string& stream) {
  // A record is a 2-byte id, a 2-byte length and the data, so the second record starts at 4 plus
  // the length of the BOF: at byte 20 for a BOF with 16 bytes of data.
  const std::size_t at = 4 + Formats::LoadU16(stream, 2);
  EXPECT_EQ(Formats::LoadU16(stream, at), 0) << "blank record";
  // Cuts out the blank record's header and data; the bytes on either side are joined unchanged, so
  // positions stored in later records are not adjusted.
  return stream.substr(0, at) + stream.substr(at + 4 + Formats::LoadU16(stream, at + 2));
}

// True when reading the sheet names throws E or a type derived from it, with the path of the file
// in it. Another exception is reported here with its text; a reading that succeeds gives a plain
// false, which the caller's EXPECT_TRUE turns into the failure.
template <class E>
bool Raises(const std::string& path, const std::optional<std::string>& password) {
  try {
    ExcelReader::ReadSheetNames(path, password);
  } catch (const E& e) {
    EXPECT_EQ(e.Path(), path);
    return true;
  } catch (const std::exception& e) {
    ADD_FAILURE() << path << ": " << e.what();
  }
  return false;
}

TEST(DecryptionTests, EncryptedPackagesReadAsTheirOriginal) {
  struct Case {
    const char* name;
    const char* original;  // the same workbook saved unprotected by the same tool
  } cases[] = {
      {"protected_agile.xlsx", "protected_plain.xlsx"},        {"protected_agile_sha1.xlsx", "protected_plain.xlsx"},
      {"protected_agile_sha256.xlsx", "protected_plain.xlsx"}, {"protected_agile_sha384.xlsx", "protected_plain.xlsx"},
      {"protected_standard.xlsx", "protected_plain_lo.xlsx"},
  };
  for (const auto& c : cases) {
    const std::string path = Fixture(c.name);
    const auto original = CellsOf(Fixture(c.original), std::nullopt);
    // Two empty lists would compare equal, so the original must be shown to hold cells before the
    // comparison below means anything.
    ASSERT_GT(original.size(), 100u);
    EXPECT_FALSE(WorkbookCrypto::IsEncrypted(Fixture(c.original)));
    EXPECT_TRUE(WorkbookCrypto::IsEncrypted(path)) << c.name;
    // Null says that the file is not a protected legacy workbook; it says nothing about the
    // password, which is the right one here.
    EXPECT_EQ(WorkbookCrypto::TryOpenLegacyXls(path, kFixturePassword), nullptr) << c.name;
    EXPECT_EQ(CellsOf(path, kFixturePassword), original) << c.name;
    EXPECT_TRUE(Raises<WrongWorkbookPasswordException>(path, "wrong")) << c.name;
    // An empty string is a password that was given and is wrong, while nullopt in the next check
    // is no password at all. The two end in different exceptions.
    EXPECT_TRUE(Raises<WrongWorkbookPasswordException>(path, "")) << c.name;
    EXPECT_TRUE(Raises<EncryptedWorkbookException>(path, std::nullopt)) << c.name;
  }
}

TEST(DecryptionTests, LegacyWorkbookStreamsDecryptAsMsoffcryptoDoes) {
  for (const char* name : {"protected_rc4", "protected_cryptoapi"}) {
    const std::string path = Fixture(std::string(name) + ".xls");
    const std::string expected =
        WithoutBlankRecordAfterBof(WorkbookStreamOf(BytesOf(Fixture(std::string(name) + ".decrypted.xls"))));
    EXPECT_TRUE(WorkbookCrypto::IsEncrypted(path)) << name;
    // The probe answers Rc4 for both fixtures, so it does not tell the older RC4 scheme from the
    // CryptoAPI one.
    EXPECT_EQ(WorkbookCrypto::ProbeFilePass(*WorkbookCrypto::OpenCfbFile(path)), Formats::FilePassKind::Rc4);
    const std::string encrypted = WorkbookStreamOf(BytesOf(path));
    // Compared inside EXPECT_TRUE so that a mismatch prints the fixture's name and not two binary
    // streams.
    EXPECT_TRUE(WorkbookCrypto::DecryptWorkbookStream(encrypted, path, kLegacyFixturePassword) == expected) << name;

    // Through the opening path: the plain compound file holds that stream.
    auto legacy = WorkbookCrypto::TryOpenLegacyXls(path, kLegacyFixturePassword);
    ASSERT_NE(legacy, nullptr) << name;
    const auto& plain = legacy->Plain();
    EXPECT_TRUE(plain.ReadStream(*plain.Find(plain.Root(), "Workbook")) == expected) << name;
    // With FILEPASS gone from the plain file, a reader that probes it does not try to decrypt a
    // second time.
    EXPECT_EQ(WorkbookCrypto::ProbeFilePass(plain), Formats::FilePassKind::None);

    EXPECT_THROW(WorkbookCrypto::DecryptWorkbookStream(encrypted, path, "wrong"), WrongWorkbookPasswordException);
    EXPECT_THROW(WorkbookCrypto::TryOpenLegacyXls(path, std::nullopt)->Plain(), EncryptedWorkbookException);
    EXPECT_TRUE(Raises<WrongWorkbookPasswordException>(path, "wrong")) << name;
    EXPECT_TRUE(Raises<EncryptedWorkbookException>(path, std::nullopt)) << name;
  }
}

// The legacy reader reads a protected .xls, given its password, as the same
// workbook saved without protection; every entry takes the password.
TEST(DecryptionTests, ProtectedLegacyWorkbooksReadAsTheirOriginal) {
  const std::string original = Fixture("protected_plain.xls");
  const auto cells = CellsOf(original, std::nullopt);
  // Keeps the comparisons in the loop from passing on two empty lists.
  ASSERT_GT(cells.size(), 100u);
  std::vector<std::string> notes;
  // Read once from the unprotected file as the yardstick for all three fixtures, as are the cells
  // above.
  const auto names = ExcelReader::ReadDefinedNames(original, std::nullopt, notes);
  for (const char* name : {"protected_rc4.xls", "protected_cryptoapi.xls", "protected_cryptoapi_late.xls"}) {
    const std::string path = Fixture(name);
    EXPECT_EQ(CellsOf(path, kLegacyFixturePassword), cells) << name;
    EXPECT_EQ(ExcelReader::ReadSheetInfos(path, kLegacyFixturePassword), ExcelReader::ReadSheetInfos(original)) << name;
    EXPECT_EQ(ExcelReader::ReadDefinedNames(path, kLegacyFixturePassword, notes), names) << name;
    BookReadDiagnostics diagnostics = BookReadDiagnostics::Empty();
    const auto extras = ExcelReader::ReadExtras(path, kLegacyFixturePassword, diagnostics);
    // The extras are not compared with the original; it is enough that names, modules and queries
    // are each reported as readable under the password.
    EXPECT_FALSE(extras.NamesUnreadable || extras.ModulesUnreadable || extras.QueriesUnreadable) << name;
    EXPECT_TRUE(Raises<WrongWorkbookPasswordException>(path, "wrong")) << name;
    EXPECT_TRUE(Raises<EncryptedWorkbookException>(path, std::nullopt)) << name;
  }
}

TEST(DecryptionTests, AFailedPlainStartsAgainFromTheFileAndADisposedFileRefuses) {
  const std::string path = Fixture("protected_rc4.xls");
  auto legacy = WorkbookCrypto::TryOpenLegacyXls(path, "wrong");
  // Opening succeeds even with a wrong password, because the password is first tried by Plain().
  ASSERT_NE(legacy, nullptr);
  EXPECT_THROW(legacy->Plain(), WrongWorkbookPasswordException);
  // The second call must throw the same exception: a failed attempt may not leave behind a
  // half-made result that a later call would hand out.
  EXPECT_THROW(legacy->Plain(), WrongWorkbookPasswordException);
  auto right = WorkbookCrypto::TryOpenLegacyXls(path, kLegacyFixturePassword);
  const Formats::CompoundFile* first = &right->Plain();
  // The same address shows that the second call returned the file made by the first. The pointer
  // is not used once the file is disposed of.
  EXPECT_EQ(&right->Plain(), first) << "decrypted once";
  right->Dispose();
  // Use after Dispose is a mistake of the caller, hence a logic_error and not one of the workbook
  // exceptions. The second Dispose below must do nothing.
  EXPECT_THROW(right->Plain(), std::logic_error);
  right->Dispose();
}

TEST(DecryptionTests, XorObfuscationIsRefusedWithItsLabel) {
  // The reason checked below is localized text and the language is shared by the whole process, so
  // it is set to English for this test and put back at its end.
  const std::string language = Localization::Loc::Language();
  Localization::Loc::SetLanguage("en");
  const std::string path = Fixture("protected_xor.xls");
  // Not counted as encrypted, since no password would help; the loop shows the same refusal with
  // and without one.
  EXPECT_FALSE(WorkbookCrypto::IsEncrypted(path));
  for (const auto& password : {std::optional<std::string>(), std::optional<std::string>(kLegacyFixturePassword)}) {
    try {
      ExcelReader::ReadSheetNames(path, password);
      ADD_FAILURE() << "read";
    } catch (const UnsupportedWorkbookFormatException& e) {
      EXPECT_EQ(e.Reason(),
                "Unsupported workbook format (an .xls with an old encryption format). Re-save it as .xlsx in Excel");
    }
  }
  Localization::Loc::SetLanguage(language);
}

TEST(DecryptionTests, APaintedCopyOfAProtectedPackageIsWrittenWithoutProtection) {
  const std::string source = Fixture("protected_agile.xlsx");
  BookReadDiagnostics diagnostics = BookReadDiagnostics::Empty();
  bool uses1904 = false;
  const auto protectedSheets = ExcelReader::ReadSheets(source, false, kFixturePassword, diagnostics, uses1904);
  const auto plainSheets =
      ExcelReader::ReadSheets(Fixture("protected_plain.xlsx"), false, std::nullopt, diagnostics, uses1904);
  const Core::Comparison::ComparisonOptions options;
  // Both sides hold the same workbook, one read through its password, so the plans come from the
  // usual chain of pairing, comparing and building without depending on particular differences.
  const auto pairing = Core::Comparison::BookComparator::AutoPairSheets(protectedSheets, plainSheets, options);
  const auto comparison = Core::Comparison::BookComparator::Compare(
      {.A = protectedSheets, .B = plainSheets, .Pairing = pairing, .Options = options});
  const auto plans = BookPaintPlanBuilder::Build(comparison).first;

  Testing::TempFolder folder;
  const std::string copy = folder / "copy.xlsx";
  // The password is there to open the source. It does not carry over to the copy, which is read
  // without one below.
  ExcelPainter::Paint({.SrcPath = source,
                       .DstPath = copy,
                       .BySheet = plans,
                       .Colors = PaintColors::Default(),
                       .View = PaintViewSpec::Reset({}),
                       .Reveal = PaintRevealSpec::None(),
                       .Password = kFixturePassword,
                       .ShowLegend = true});
  // A plain package is a ZIP file and starts with "PK"; a protected one is wrapped in a compound
  // file, which starts with other bytes.
  EXPECT_EQ(BytesOf(copy).substr(0, 2), "PK");
  EXPECT_FALSE(WorkbookCrypto::IsEncrypted(copy));
  // Painting may change how cells look but not what they hold: contents and formulas must match
  // the source cell by cell.
  EXPECT_EQ(CellsOf(copy, std::nullopt), CellsOf(source, kFixturePassword));
}

}  // namespace
}  // namespace Ruvex::Excel
