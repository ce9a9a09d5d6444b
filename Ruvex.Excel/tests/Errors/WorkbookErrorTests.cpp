/*
 * Pins down the texts and properties of the workbook exceptions and the step that turns package
 * errors, which know no file path, into workbook errors that do. The expected texts are English,
 * so the fixture switches the shared Loc language before each test and puts it back afterwards.
 */
#include <gtest/gtest.h>

#include "Ruvex.Excel/Errors/PackageException.h"
#include "Ruvex.Excel/Errors/SheetNotFoundException.h"
#include "Ruvex.Excel/Errors/WorkbookFileException.h"
#include "Ruvex.Excel/Errors/WorkbookNotPaintedException.h"
#include "Ruvex.Localization/Loc.h"

namespace Ruvex::Excel {
namespace {

using Localization::Loc;

// The language is shared by all tests in the process. TearDown also runs after a failed assertion,
// so a test that switches language cannot affect the next one.
class WorkbookErrorTests : public ::testing::Test {
 protected:
  void SetUp() override {
    saved_ = Loc::Language();
    Loc::SetLanguage("en");
  }
  void TearDown() override { Loc::SetLanguage(saved_); }
  std::string saved_;
};

// Turns an exception_ptr into a value that can be inspected. E is returned by copy, so it must be
// copyable; an exception of another type passes through the handler and fails the calling test.
template <class E>
E Rethrown(std::exception_ptr p) {
  try {
    std::rethrow_exception(p);
  } catch (const E& e) {
    return e;
  }
  throw std::logic_error("unexpected exception type");
}

TEST_F(WorkbookErrorTests, ReasonsAndMessages) {
  UnsupportedWorkbookFormatException unsupported("/x/a.xls", std::nullopt);
  EXPECT_EQ(unsupported.Path(), "/x/a.xls");
  EXPECT_EQ(unsupported.Reason(), "Unsupported workbook format (an old .xls format). Re-save it as .xlsx in Excel");

  auto inner = std::make_exception_ptr(std::runtime_error("parse"));
  auto unreadable = CorruptWorkbookException::UnreadablePart("p", "xl/styles.xml", inner);
  auto malformed = CorruptWorkbookException::MalformedPart("p", "xl/styles.xml", inner);
  // Both factories give the same text to the user; they differ only in whether the error is
  // reportable.
  EXPECT_EQ(std::string(unreadable.what()), std::string(malformed.what()));
  EXPECT_FALSE(unreadable.Reportable());
  EXPECT_TRUE(malformed.Reportable());
  EXPECT_EQ(malformed.Inner(), inner);

  // The full message is the reason, a colon and the path, while Reason() leaves the path out.
  EXPECT_EQ(std::string(unsupported.what()),
            "Unsupported workbook format (an old .xls format). Re-save it as .xlsx in Excel: /x/a.xls");
  // Without a part name the reason uses a general wording instead of empty quotes.
  EXPECT_EQ(CorruptWorkbookException::UnreadablePart("p", std::nullopt, nullptr).Reason(),
            "The workbook is corrupt (a part of the workbook cannot be read)");
  EXPECT_EQ(unreadable.Reason(), "The workbook is corrupt (the part \"xl/styles.xml\" cannot be read)");
  EXPECT_EQ(CorruptWorkbookException("p", "Data").Reason(),
            "The workbook is corrupt (the contents of sheet \"Data\" are missing; the file may be partially written "
            "or damaged)");
  EXPECT_EQ(EmptyWorkbookFileException("p").Reason(), "The workbook file is empty (0 bytes)");
  EXPECT_EQ(std::string(SheetNotFoundException("b.xlsx", "Data").what()), "Worksheet \"Data\" was not found (b.xlsx).");
}

TEST_F(WorkbookErrorTests, PackageFailuresGainThePath) {
  auto missing = CorruptPackageException::SheetReferenceMissing("Data");
  // WithPath returns the converted exception as a pointer instead of throwing it, hence the
  // helper.
  auto converted = Rethrown<CorruptWorkbookException>(missing.WithPath("/w/b.xlsx"));
  EXPECT_EQ(converted.Path(), "/w/b.xlsx");
  // The package error's text is taken over as the reason, and the original stays reachable through
  // Inner().
  EXPECT_EQ(converted.Reason(), std::string(missing.what()));
  EXPECT_FALSE(converted.Reportable());
  EXPECT_THROW(std::rethrow_exception(converted.Inner()), CorruptPackageException);

  auto notWorkbook = Rethrown<UnsupportedWorkbookFormatException>(NotWorkbookPackageException().WithPath("d.docx"));
  EXPECT_EQ(notWorkbook.Reason(), "Not an Excel workbook");
  EXPECT_THROW(std::rethrow_exception(notWorkbook.Inner()), NotWorkbookPackageException);
}

// The text is fixed when the exception is constructed. Both reasons are read after the language is
// back to English, so a lookup at read time would give the Japanese one in English.
TEST_F(WorkbookErrorTests, MessageKeepsTheLanguageItWasMadeIn) {
  EncryptedWorkbookException english("p");
  Loc::SetLanguage("ja");
  EncryptedWorkbookException japanese("p");
  Loc::SetLanguage("en");
  EXPECT_EQ(english.Reason(), "The workbook is password-protected");
  EXPECT_EQ(japanese.Reason(), "ブックはパスワードで保護されています");
}

TEST_F(WorkbookErrorTests, NotPaintedMessageNamesTheReason) {
  EXPECT_STREQ(WorkbookNotPaintedException("p", NotPaintedReason::TooManyStyles).what(),
               "Workbook is not painted: TooManyStyles.");
}

}  // namespace
}  // namespace Ruvex::Excel
