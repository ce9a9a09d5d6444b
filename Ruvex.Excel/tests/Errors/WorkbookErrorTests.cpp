#include <gtest/gtest.h>

#include "Ruvex.Excel/Errors/PackageException.h"
#include "Ruvex.Excel/Errors/SheetNotFoundException.h"
#include "Ruvex.Excel/Errors/WorkbookFileException.h"
#include "Ruvex.Excel/Errors/WorkbookNotPaintedException.h"
#include "Ruvex.Localization/Loc.h"

namespace Ruvex::Excel {
namespace {

using Localization::Loc;

class WorkbookErrorTests : public ::testing::Test {
 protected:
  void SetUp() override {
    saved_ = Loc::Language();
    Loc::SetLanguage("en");
  }
  void TearDown() override { Loc::SetLanguage(saved_); }
  // The English texts are checked once the text table carries them.
  static bool HaveTexts() { return Loc::Get("Excel.WithPath") != "Excel.WithPath"; }
  std::string saved_;
};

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
  EXPECT_EQ(unsupported.Reason(), Loc::Format("Excel.UnsupportedFormat", Loc::Get("Excel.FormatLabel.Default")));
  EXPECT_EQ(std::string(unsupported.what()), Loc::Format("Excel.WithPath", unsupported.Reason(), "/x/a.xls"));

  auto inner = std::make_exception_ptr(std::runtime_error("parse"));
  auto unreadable = CorruptWorkbookException::UnreadablePart("p", "xl/styles.xml", inner);
  auto malformed = CorruptWorkbookException::MalformedPart("p", "xl/styles.xml", inner);
  EXPECT_EQ(std::string(unreadable.what()), std::string(malformed.what()));
  EXPECT_FALSE(unreadable.Reportable());
  EXPECT_TRUE(malformed.Reportable());
  EXPECT_EQ(malformed.Inner(), inner);

  if (!HaveTexts()) GTEST_SKIP() << "text table not loaded yet";
  EXPECT_EQ(std::string(unsupported.what()),
            "Unsupported workbook format (an old .xls format). Re-save it as .xlsx in Excel: /x/a.xls");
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
  auto converted = Rethrown<CorruptWorkbookException>(missing.WithPath("/w/b.xlsx"));
  EXPECT_EQ(converted.Path(), "/w/b.xlsx");
  EXPECT_EQ(converted.Reason(), std::string(missing.what()));
  EXPECT_FALSE(converted.Reportable());
  EXPECT_THROW(std::rethrow_exception(converted.Inner()), CorruptPackageException);

  auto notWorkbook = Rethrown<UnsupportedWorkbookFormatException>(NotWorkbookPackageException().WithPath("d.docx"));
  EXPECT_EQ(notWorkbook.Reason(), Loc::Get("Excel.NotWorkbook"));
  EXPECT_THROW(std::rethrow_exception(notWorkbook.Inner()), NotWorkbookPackageException);
  if (HaveTexts()) {
    EXPECT_EQ(notWorkbook.Reason(), "Not an Excel workbook");
  }
}

TEST_F(WorkbookErrorTests, MessageKeepsTheLanguageItWasMadeIn) {
  EncryptedWorkbookException english("p");
  Loc::SetLanguage("ja");
  EncryptedWorkbookException japanese("p");
  Loc::SetLanguage("en");
  EXPECT_EQ(english.Reason(), Loc::Get("Excel.Encrypted"));
  if (HaveTexts()) {
    EXPECT_NE(english.Reason(), japanese.Reason());
  }
}

TEST_F(WorkbookErrorTests, NotPaintedMessageNamesTheReason) {
  EXPECT_STREQ(WorkbookNotPaintedException("p", NotPaintedReason::TooManyStyles).what(),
               "Workbook is not painted: TooManyStyles.");
}

}  // namespace
}  // namespace Ruvex::Excel
