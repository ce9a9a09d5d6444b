/*
 * Checks report workbooks from the outside: the tests fill sheets through rows and cells, save
 * them into a temporary folder, then read the package back or look at the folder itself. One group
 * covers what is written: sheet names, part order, escaping, styles and the theme. The other
 * covers how saving behaves: an existing file is refused and kept, and a save that fails leaves no
 * file. Expected values are exact strings and counts, so a change in the writer's output usually
 * has to be matched here.
 */
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <fstream>
#include <sstream>
#include <system_error>

#include "Ruvex.Core/Text/Utf8.h"
#include "Ruvex.Excel/Report/ReportWorkbook.h"
#include "Ruvex.Excel/tests/Report/ReportTestSupport.h"

namespace Ruvex::Excel::Report {
namespace {

using Testing::ReadPackage;
using Testing::TempFolder;
using Testing::WellFormedness;

const std::string kDeclaration = R"(<?xml version="1.0" encoding="UTF-8" standalone="yes"?>)";

// Binary mode keeps the bytes as they are on disk, so two results can be compared to prove that a
// file did not change.
std::string FileBytes(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream s;
  s << in.rdbuf();
  return s.str();
}

// Counts direct children only: the distance from the first entry to the default-made iterator,
// which is the end of a folder walk. Contents of subfolders are not counted.
std::size_t FolderEntries(const std::filesystem::path& folder) {
  return static_cast<std::size_t>(std::distance(std::filesystem::directory_iterator(folder), {}));
}

TEST(ReportWorkbookTest, SanitizeSheetName) {
  struct Case {
    std::string in;
    std::string out;
  };
  // Forbidden characters are dropped, not replaced, and a name with nothing left becomes "result".
  // The limit is 31 UTF-16 code units, not bytes or letters: 29 letters and an emoji make 29 + 2 =
  // 31 and stay whole.
  const Case cases[] = {
      {"a/b*c:d?e[f\\]", "abcdef"},
      {"/*:?[\\]", "result"},
      {"", "result"},
      {std::string(40, 'n'), std::string(31, 'n')},
      {std::string(31, 'k'), std::string(31, 'k')},
      {"it's", "it's"},
      // 30 letters and an emoji make 32 code units: the pair is left out whole.
      {std::string(30, 'e') + "\xF0\x9F\x98\x80", std::string(30, 'e')},
      {std::string(29, 'e') + "\xF0\x9F\x98\x80", std::string(29, 'e') + "\xF0\x9F\x98\x80"},
  };
  for (const auto& c : cases) EXPECT_EQ(ReportWorkbook::SanitizeSheetName(c.in), c.out) << c.in;
  // The name is cleaned before it is quoted: "it's [1]" loses its brackets, then the apostrophe is
  // doubled inside the quotes.
  EXPECT_EQ(ReportWorkbook::SheetLocation("it's [1]", "A12"), "'it''s 1'!A12");
}

TEST(ReportWorkbookTest, PackagePartsInOrderWellFormedWithDeclarations) {
  ReportWorkbook wb;
  wb.Sheets()[0].Name = "it's";
  // U+0001 may not stand in XML 1.0 even when escaped, so the writer has to drop it; the check for
  // ">xy<" below relies on this cell.
  wb.Sheets()[0].AddRow().Text(1, "x\x01y", CellFormat::Parse("bold"));
  ReportSheet& second = wb.AddSheet("two");
  // Three links on one row give the relationship ids rId1 to rId3. The last target is a plain file
  // path, and its number format contains escaped spaces.
  second.AddRow()
      .Link(0, "a", "https://example.com/a", {})
      .Link(1, "b", "https://example.com/b?x=1&y=2", {})
      .Link(2, "c", "/tmp/c.xlsx", CellFormat::Parse("numFmt=yyyy/m/d\\ \\ h:mm"));
  TempFolder folder;
  const std::string path = folder / "report.xlsx";
  wb.Save(path);

  const auto pkg = ReadPackage(path);
  // The first sheet has no links, so a relationship part is expected for sheet2 alone.
  EXPECT_EQ(pkg.order, (std::vector<std::string>{"[Content_Types].xml", "_rels/.rels", "xl/workbook.xml",
                                                 "xl/_rels/workbook.xml.rels", "xl/theme/theme1.xml",
                                                 "xl/worksheets/sheet1.xml", "xl/worksheets/sheet2.xml",
                                                 "xl/worksheets/_rels/sheet2.xml.rels", "xl/styles.xml"}));
  for (const auto& [name, bytes] : pkg.parts) {
    EXPECT_TRUE(bytes.starts_with(kDeclaration)) << name;
    EXPECT_EQ(WellFormedness(bytes), "") << name;
    EXPECT_TRUE(Core::Text::IsValidUtf8(bytes)) << name;
  }
  EXPECT_EQ(pkg.parts.at("xl/theme/theme1.xml"), ReportWorkbook::ThemeXml());

  const std::string& workbook = pkg.parts.at("xl/workbook.xml");
  // The name is stored unquoted here, with its apostrophe as an XML entity; doubling belongs to
  // locations, not to the sheet list.
  EXPECT_NE(
      workbook.find(R"(<sheet name="it&apos;s" sheetId="1" r:id="rId1"/><sheet name="two" sheetId="2" r:id="rId2"/>)"),
      std::string::npos);
  const std::string& rels = pkg.parts.at("xl/_rels/workbook.xml.rels");
  // The sheets take the first ids, so with two of them the styles come at rId3 and the theme at
  // rId4.
  EXPECT_NE(rels.find(R"(Id="rId3" Type="http://schemas.openxmlformats.org/officeDocument/2006/relationships/styles")"),
            std::string::npos);
  EXPECT_NE(rels.find(R"(Id="rId4" Type="http://schemas.openxmlformats.org/officeDocument/2006/relationships/theme")"),
            std::string::npos);
  const std::string& sheetRels = pkg.parts.at("xl/worksheets/_rels/sheet2.xml.rels");
  EXPECT_NE(
      sheetRels.find(
          R"(<Relationship Id="rId3" Type="http://schemas.openxmlformats.org/officeDocument/2006/relationships/hyperlink" Target="/tmp/c.xlsx" TargetMode="External"/>)"),
      std::string::npos);
  EXPECT_NE(sheetRels.find("Target=\"https://example.com/b?x=1&amp;y=2\""), std::string::npos);
  EXPECT_NE(pkg.parts.at("xl/worksheets/sheet1.xml").find(R"(<sheetView tabSelected="1")"), std::string::npos);
  EXPECT_EQ(pkg.parts.at("xl/worksheets/sheet2.xml").find("tabSelected"), std::string::npos);
  EXPECT_NE(pkg.parts.at("xl/worksheets/sheet1.xml").find(">xy<"), std::string::npos);

  const std::string& styles = pkg.parts.at("xl/styles.xml");
  EXPECT_NE(styles.find(R"(<numFmts count="1"><numFmt numFmtId="176" formatCode="yyyy/m/d\ \ h:mm"/></numFmts>)"),
            std::string::npos);
  // These totals follow from the formats of the cells added above; another format in this test can
  // change them.
  EXPECT_NE(styles.find(R"(<fonts count="3">)"), std::string::npos);
  EXPECT_NE(styles.find(R"(<cellXfs count="4">)"), std::string::npos);
  EXPECT_NE(styles.find(R"(<cellStyle name="標準" xfId="0" builtinId="0"/>)"), std::string::npos);
  EXPECT_TRUE(styles.ends_with("</dxfs></styleSheet>"));
}

TEST(ReportWorkbookTest, ThemeCarriesTheColourAndFontSchemes) {
  const std::string theme = ReportWorkbook::ThemeXml();
  EXPECT_TRUE(theme.starts_with(kDeclaration + "\n<a:theme "));
  // The search starts behind the line break after the declaration, so the rest of the theme has to
  // be one single line.
  EXPECT_EQ(theme.find('\n', kDeclaration.size() + 1), std::string::npos);
  EXPECT_EQ(WellFormedness(theme), "");
  for (const char* fragment :
       {R"(<a:dk1><a:sysClr val="windowText" lastClr="000000"/></a:dk1>)",
        R"(<a:lt1><a:sysClr val="window" lastClr="FFFFFF"/></a:lt1>)",
        R"(<a:accent6><a:srgbClr val="70AD47"/></a:accent6>)", R"(<a:hlink><a:srgbClr val="0563C1"/></a:hlink>)",
        R"(<a:folHlink><a:srgbClr val="954F72"/></a:folHlink>)", R"(<a:latin typeface="Calibri Light")",
        R"(<a:font script="Jpan" typeface="Yu Gothic"/>)", R"(<a:ln w="19050")", R"(name="Office Theme")"}) {
    EXPECT_NE(theme.find(fragment), std::string::npos) << fragment;
  }
}

TEST(ReportWorkbookTest, SavingOverAnExistingFileFailsAndLeavesItUnchanged) {
  TempFolder folder;
  const std::string path = folder / "report.xlsx";
  ReportWorkbook first;
  first.Sheets()[0].AddRow().Text(0, "first", {});
  first.Save(path);
  const std::string before = FileBytes(path);

  ReportWorkbook second;
  second.Sheets()[0].AddRow().Text(0, "second", {});
  // A plain try block is used because the error code is checked too, not just the exception's
  // type.
  try {
    second.Save(path);
    FAIL() << "saved over an existing file";
  } catch (const std::system_error& e) {
    EXPECT_EQ(e.code(), std::errc::file_exists);
  }
  EXPECT_EQ(FileBytes(path), before);
  // One entry means that the refused save left no temporary file beside the report.
  EXPECT_EQ(FolderEntries(folder.path), 1u);

  // The report is readable by its owner only.
  struct stat st;
  // The assertion stops the test if the call fails, as st would then hold no values. The mask
  // below strips the file type bits from the mode.
  ASSERT_EQ(::stat(path.c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0600u);
}

TEST(ReportWorkbookTest, AFailedSaveLeavesNothingBehind) {
  TempFolder folder;
  ReportWorkbook wb;
  wb.Sheets()[0].AddRow().Text(0, "fine", {});
  // The negative column is accepted here and is refused only while saving, after a good first
  // sheet, so the failure comes from within the write.
  wb.AddSheet("broken").AddRow().Text(-1, "negative column", {});
  EXPECT_THROW(wb.Save(folder / "report.xlsx"), std::out_of_range);
  EXPECT_EQ(FolderEntries(folder.path), 0u);
  // The workbook still has its bad cell, yet a system error is expected: the unreachable folder is
  // noticed before the cell is.
  EXPECT_THROW(wb.Save(folder / "missing-folder/report.xlsx"), std::system_error);
}

}  // namespace
}  // namespace Ruvex::Excel::Report
