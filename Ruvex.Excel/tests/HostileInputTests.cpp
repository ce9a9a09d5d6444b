// Hostile workbooks end in a workbook error naming the file and the part,
// with bounded work: zip bombs and crowded start tags.

#include <gtest/gtest.h>

#include "Ruvex.Excel/Errors/WorkbookFileException.h"
#include "Ruvex.Excel/ExcelReader.h"
#include "Ruvex.Excel/tests/HostileInputs.h"
#include "Ruvex.Localization/Loc.h"

namespace Ruvex::Excel {
namespace {

using Localization::Loc;
using Testing::TempFolder;

class HostileInputTests : public ::testing::Test {
 protected:
  void SetUp() override {
    saved_ = Loc::Language();
    Loc::SetLanguage("en");
  }
  void TearDown() override { Loc::SetLanguage(saved_); }

  // The reason of the workbook error that reading `bytes` as a file raises.
  std::string Refusal(const std::string& bytes) {
    const std::string path = dir_.File("book" + std::to_string(++n_) + ".xlsx", bytes);
    try {
      BookReadDiagnostics diagnostics = BookReadDiagnostics::Empty();
      bool uses1904 = false;
      ExcelReader::ReadSheets(path, true, std::nullopt, diagnostics, uses1904);
    } catch (const WorkbookFileException& e) {
      EXPECT_EQ(e.Path(), path);
      return e.Reason();
    }
    ADD_FAILURE() << "read without a failure";
    return {};
  }

  std::string saved_;
  TempFolder dir_;
  int n_ = 0;
};

const std::string kSheetPart = "xl/worksheets/sheet1.xml";

TEST_F(HostileInputTests, ZipBombsAreCorruptParts) {
  const std::string corrupt = Loc::Format("Excel.CorruptPartXml", kSheetPart);
  // Declaring its true size, over the limit; declaring 4096 bytes; declaring
  // its true size, far tighter packed than any real part.
  EXPECT_EQ(Refusal(Testing::PackageWithDeflatedSheet(Testing::BlankWorksheet(4 << 20), 5ull << 30)), corrupt);
  EXPECT_EQ(Refusal(Testing::PackageWithDeflatedSheet(Testing::BlankWorksheet(64 << 20), 4096)), corrupt);
  EXPECT_EQ(Refusal(Testing::PackageWithDeflatedSheet(Testing::BlankWorksheet(300 << 20))), corrupt);
}

TEST_F(HostileInputTests, CrowdedStartTagsAreCorruptParts) {
  const std::string corrupt = Loc::Format("Excel.CorruptPartXml", kSheetPart);
  for (const bool declarations : {true, false}) {
    const auto parts = Testing::MinimalPackage(
        {{"Sheet1", ""}}, {{kSheetPart, Testing::CrowdedTagWorksheet(100000, declarations)}});
    EXPECT_EQ(Refusal(Testing::ZipBytes(parts)), corrupt) << declarations;
  }
}

}  // namespace
}  // namespace Ruvex::Excel
