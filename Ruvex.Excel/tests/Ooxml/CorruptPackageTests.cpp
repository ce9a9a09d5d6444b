#include <gtest/gtest.h>

#include "Ruvex.Excel/Errors/SheetNotFoundException.h"
#include "Ruvex.Excel/Errors/WorkbookFileException.h"
#include "Ruvex.Excel/ExcelReader.h"
#include "Ruvex.Excel/Ooxml/WorkbookPart.h"
#include "Ruvex.Excel/tests/ReaderTestSupport.h"
#include "Ruvex.Localization/Loc.h"

namespace Ruvex::Excel {
namespace {

using Localization::Loc;
using Testing::At;
using Testing::MinimalPackage;
using Testing::TempFolder;
using Testing::ZipBytes;

class CorruptPackageTests : public ::testing::Test {
 protected:
  void SetUp() override {
    saved_ = Loc::Language();
    Loc::SetLanguage("en");
  }
  void TearDown() override { Loc::SetLanguage(saved_); }

  std::string Write(const std::map<std::string, std::string>& parts) {
    return dir_.File("book" + std::to_string(++n_) + ".xlsx", ZipBytes(parts));
  }
  std::vector<ExcelReader::SheetPtr> Read(const std::string& path, BookReadDiagnostics* diag = nullptr,
                                          ExcelReader::SheetFilter filter = {}) {
    BookReadDiagnostics d = BookReadDiagnostics::Empty();
    bool uses1904 = false;
    auto sheets = ExcelReader::ReadSheets(path, true, std::nullopt, d, uses1904, filter);
    if (diag) *diag = d;
    return sheets;
  }
  // The workbook error reading `parts` raises.
  template <class E = CorruptWorkbookException>
  std::optional<E> Failure(const std::map<std::string, std::string>& parts) {
    try {
      Read(Write(parts));
    } catch (const E& e) {
      return e;
    } catch (const std::exception& e) {
      ADD_FAILURE() << "unexpected failure: " << e.what();
      return std::nullopt;
    }
    ADD_FAILURE() << "no failure";
    return std::nullopt;
  }

  std::string saved_;
  TempFolder dir_;
  int n_ = 0;
};

// The reason of a part that cannot be read, in English word for word.
std::string PartUnreadable(const std::string& part) {
  return "The workbook is corrupt (the part \"" + part + "\" cannot be read)";
}

const std::string kSst = std::string("<sst xmlns=\"") + Testing::kMain + "\"><si><t>only</t></si></sst>";

TEST_F(CorruptPackageTests, MissingAndMalformedPartsNameThePart) {
  const std::string sheet1 = "xl/worksheets/sheet1.xml";
  struct Case {
    const char* what;
    std::map<std::string, std::string> parts;
    std::string reason;
    bool reportable;
  } cases[] = {
      {"no workbook part", MinimalPackage({{"S", ""}}, {{"xl/workbook.xml", ""}, {"_rels/.rels", ""}}),
       "The workbook is corrupt (the workbook part \"xl/workbook.xml\" is missing; the file may be partially written "
       "or "
       "damaged)",
       false},
      {"sheet part missing", MinimalPackage({{"Data", ""}}, {{sheet1, ""}}),
       "The workbook is corrupt (the contents of sheet \"Data\" are missing; the file may be partially written or "
       "damaged)",
       false},
      {"sheet without a reference",
       MinimalPackage({{"S", ""}}, {{"xl/workbook.xml", std::string("<workbook xmlns=\"") + Testing::kMain +
                                                            "\"><sheets><sheet name=\"Lost\"/></sheets></workbook>"}}),
       "The workbook is corrupt (the reference to the contents of sheet \"Lost\" is missing; the file may be "
       "partially written or damaged)",
       false},
      {"sheet without a name",
       MinimalPackage({{"S", ""}}, {{"xl/workbook.xml", std::string("<workbook xmlns=\"") + Testing::kMain +
                                                            "\"><sheets><sheet/></sheets></workbook>"}}),
       PartUnreadable("xl/workbook.xml"), false},
      {"text cell past the strings",
       MinimalPackage({{"Txt", "<sheetData><row r=\"1\"><c r=\"A1\" t=\"s\"><v>1</v></c></row></sheetData>"}},
                      {{"xl/sharedStrings.xml", kSst}}),
       "The workbook is corrupt (strings referenced by text cells in sheet \"Txt\" are missing; the file may be "
       "partially written or damaged)",
       false},
      {"worksheet not well-formed", MinimalPackage({{"S", "<sheetData><row></sheetData>"}}), PartUnreadable(sheet1),
       true},
      {"worksheet with a DTD",
       MinimalPackage({{"S", ""}},
                      {{sheet1,
                        "<!DOCTYPE w [<!ENTITY e "
                        "\"1\">]><worksheet><sheetData><row><c><v>&e;</v></c></row></sheetData></worksheet>"}}),
       PartUnreadable(sheet1), true},
      {"style index not a number",
       MinimalPackage({{"S", "<sheetData><row r=\"1\"><c r=\"A1\" s=\"x\"><v>1</v></c></row></sheetData>"}}),
       PartUnreadable(sheet1), true},
      {"font index not a number",
       MinimalPackage(
           {{"S", ""}},
           {{"xl/styles.xml", std::string("<styleSheet xmlns=\"") + Testing::kMain +
                                  "\"><fonts><font/></fonts><cellXfs><xf fontId=\"one\"/></cellXfs></styleSheet>"}}),
       PartUnreadable("xl/styles.xml"), true},
      {"shared strings not well-formed", MinimalPackage({{"S", ""}}, {{"xl/sharedStrings.xml", "<sst><si>"}}),
       PartUnreadable("xl/sharedStrings.xml"), true},
      {"cell beyond the last row",
       MinimalPackage({{"S", "<sheetData><row><c r=\"A1048577\"><v>1</v></c></row></sheetData>"}}),
       PartUnreadable(sheet1), false},
      {"cells counting past the last column",
       MinimalPackage({{"S", "<sheetData><row r=\"1\"><c r=\"XFD1\"><v>1</v></c><c><v>2</v></c></row></sheetData>"}}),
       PartUnreadable(sheet1), false},
      {"comment beyond the last column",
       MinimalPackage(
           {{"S", ""}},
           {{"xl/worksheets/_rels/sheet1.xml.rels",
             "<Relationships xmlns=\"http://schemas.openxmlformats.org/package/2006/relationships\"><Relationship "
             "Id=\"c\" Type=\"" +
                 std::string(Testing::kRel) + "/comments\" Target=\"../comments1.xml\"/></Relationships>"},
            {"xl/comments1.xml",
             "<comments><commentList><comment ref=\"XFE1\"><text><t>x</t></text></comment></commentList></comments>"}}),
       PartUnreadable("xl/comments1.xml"), false},
      {"array formula over the whole sheet",
       MinimalPackage({{"S",
                        "<sheetData><row r=\"1\"><c r=\"A1\"><f t=\"array\" "
                        "ref=\"A1:XFD1048576\">1</f><v>1</v></c></row></sheetData>"}}),
       PartUnreadable(sheet1), true},
  };
  for (const auto& c : cases) {
    auto failure = Failure(c.parts);
    if (!failure) {
      ADD_FAILURE() << c.what;
      continue;
    }
    EXPECT_EQ(failure->Reason(), c.reason) << c.what;
    EXPECT_EQ(failure->Reportable(), c.reportable) << c.what;
  }
  auto notWorkbook = Failure<UnsupportedWorkbookFormatException>(
      MinimalPackage({{"S", ""}}, {{"xl/workbook.xml", "<document xmlns=\"urn:w\"/>"}}));
  ASSERT_TRUE(notWorkbook);
  EXPECT_EQ(notWorkbook->Reason(), "Not an Excel workbook");
}

TEST_F(CorruptPackageTests, SoftFailuresAndToleratedShapes) {
  // Styles that are not well-formed: read on, noticed in ReadSheets only.
  const std::string path =
      Write(MinimalPackage({{"S", "<sheetData><row r=\"1\"><c r=\"A1\" s=\"0\"><v>1</v></c></row></sheetData>"}},
                           {{"xl/styles.xml", "<styleSheet>"}}));
  BookReadDiagnostics diag = BookReadDiagnostics::Empty();
  auto sheets = Read(path, &diag);
  EXPECT_EQ(At(*sheets[0], "A1")->Content(), "1");
  EXPECT_TRUE(diag.HasUnreadableStyles());
  EXPECT_NO_THROW(ExcelReader::ReadSheet(path, "S", false));

  // A sheet whose part is missing is skipped when it is not asked for.
  const std::string partial =
      Write(MinimalPackage({{"Data", ""}, {"Keep", "<sheetData/>"}}, {{"xl/worksheets/sheet1.xml", ""}}));
  EXPECT_EQ(Read(partial, nullptr, [](const std::string& n) { return n == "Keep"; }).size(), 1u);

  // No package relationships: the workbook part is found by its usual name.
  auto noRels =
      Read(Write(MinimalPackage({{"S", "<sheetData><row><c><v>7</v></c></row></sheetData>"}}, {{"_rels/.rels", ""}})));
  EXPECT_EQ(At(*noRels[0], "A1")->Content(), "7");
}

TEST_F(CorruptPackageTests, RowsAndCellsWithoutReferences) {
  auto sheets = Read(Write(
      MinimalPackage({{"S",
                       "<sheetData><c><v>0</v></c><row r=\"5\"><c><v>1</v></c><c><v>2</v></c></row><row><c><v>3</v></c>"
                       "<c r=\"D6\"><v>4</v></c><c><v>5</v></c></row></sheetData>"}})));
  std::vector<std::string> seen;
  for (const auto& cell : sheets[0]->Cells()) seen.push_back(cell.Address() + "=" + std::string(cell.Content()));
  EXPECT_EQ(seen, (std::vector<std::string>{"A5=1", "B5=2", "A6=3", "D6=4", "E6=5"}));
}

TEST_F(CorruptPackageTests, CellReferencesInLooserForms) {
  // Lower case, leading zeros, blanks and a sign read as the A1 reader reads them.
  auto sheets = Read(Write(MinimalPackage(
      {{"S",
        "<sheetData><row r=\"1\"><c r=\"b2\"><v>1</v></c><c r=\"C03\"><v>2</v></c><c r=\"d 4\"><v>3</v></c>"
        "<c r=\"E+5\"><v>4</v></c><c r=\"AA0\"><v>5</v></c><c r=\"XFD1048576\"><v>6</v></c></row></sheetData>"}})));
  std::vector<std::string> seen;
  for (const auto& cell : sheets[0]->Cells()) seen.push_back(cell.Address() + "=" + std::string(cell.Content()));
  EXPECT_EQ(seen, (std::vector<std::string>{"B2=1", "C3=2", "D4=3", "E5=4", "F5=5", "XFD1048576=6"}));
}

TEST_F(CorruptPackageTests, HyperlinkRangesAndComments) {
  const std::string sheet =
      "<sheetData><row r=\"5\"><c r=\"A5\"><v>1</v></c></row><row r=\"7\"><c r=\"A7\"><v>2</v></c></row></sheetData>"
      "<hyperlinks><hyperlink ref=\"A1:A20000\" location=\"Far!A1\"/><hyperlink ref=\"C1 E3\" r:id=\"nope\" "
      "location=\"L\" tooltip=\"\"/><hyperlink ref=\"B1:C2\" r:id=\"web\" location=\"top\"/><hyperlink "
      "ref=\"F1\"/></hyperlinks>";
  const std::string r = std::string(Testing::kRel) + "/";
  auto sheets = Read(Write(MinimalPackage(
      {{"S", sheet}},
      {{"xl/worksheets/_rels/sheet1.xml.rels",
        "<Relationships xmlns=\"http://schemas.openxmlformats.org/package/2006/relationships\">"
        "<Relationship Id=\"web\" Type=\"" +
            r +
            "hyperlink\" Target=\"https://example.com/\" TargetMode=\"External\"/>"
            "<Relationship Id=\"n\" Type=\"" +
            r + "vmlDrawing\" Target=\"../Comments1.XML\"/></Relationships>"},
       {"xl/Comments1.XML",
        "<comments><commentList><comment ref=\"A9\"><text><r><t>hi</t></r><t> there</t></text></comment>"
        "<comment ref=\"A7\"/><comment ref=\"bad\"><text><t>skip</t></text></comment></commentList></comments>"}})));
  std::vector<std::string> seen;
  for (const auto& cell : sheets[0]->Cells()) {
    seen.push_back(cell.Address() + "|" + std::string(cell.Content()) + "|" + cell.Comment().value_or("-") + "|" +
                   cell.Link().value_or("-") + "|" + cell.LinkTooltip().value_or("-"));
  }
  EXPECT_EQ(seen, (std::vector<std::string>{
                      "A5|1|-|Far!A1|-",
                      "A7|2||Far!A1|-",
                      "A9||hithere|Far!A1|-",  // " there" is trimmed: no xml:space
                      "A1||-|Far!A1|-",
                      "C1||-|https://example.com/#top|-",  // the later link replaces, in place
                      "E3||-|L|-",
                      "B1||-|https://example.com/#top|-",
                      "B2||-|https://example.com/#top|-",
                      "C2||-|https://example.com/#top|-",
                  }));
}

TEST_F(CorruptPackageTests, SheetNotFoundListsTheSheets) {
  const std::string path = Testing::Fixture("values.xlsx");
  try {
    ExcelReader::ReadSheet(path, "values", false);
    ADD_FAILURE() << "no failure";
  } catch (const SheetNotFoundException& e) {
    EXPECT_EQ(e.Path(), path);
    EXPECT_EQ(e.SheetName(), "values");
    ASSERT_TRUE(e.Candidates());
    EXPECT_EQ(*e.Candidates(), (std::vector<std::string>{"Values", "Second", "Chart", "Third"}));
  }
}

TEST_F(CorruptPackageTests, DefinedNamesOfTheWorkbookPart) {
  const std::string path = Testing::Fixture("formulas.xlsx");
  std::ifstream in(path, std::ios::binary);
  auto bytes = std::make_shared<std::string>(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  auto archive = Formats::ZipArchive::FromBytes(bytes);
  std::vector<std::string> notes;
  auto names = WorkbookPart::ReadDefinedNames(*archive, notes);
  ASSERT_EQ(names.size(), 3u);
  EXPECT_EQ(names[0].Name, "Rate");
  EXPECT_EQ(names[0].RefersTo, "'C:\\Data\\Book2.xlsx'!Rate");
  EXPECT_EQ(names[1].Scope, "Formulas");
  EXPECT_EQ(names[1].RefersTo, "Formulas!$A$1");
  EXPECT_TRUE(names[2].ScopeUnreadable);
  EXPECT_EQ(notes, (std::vector<std::string>{"Gone"}));
  EXPECT_EQ(WorkbookPart::ReadExternalBookPaths(*archive),
            (ExternalBookRefExpander::BookPaths{"C:\\Data\\Book2.xlsx"}));
}

}  // namespace
}  // namespace Ruvex::Excel
