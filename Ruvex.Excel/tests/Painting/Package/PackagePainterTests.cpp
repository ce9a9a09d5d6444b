// Painted copies of real workbooks (made by openpyxl, see
// tests/fixtures/make_paint_fixtures.py): what the copy keeps, what it
// changes, how whole-copy failures leave the destination folder, and whether
// other software reads the copy (LibreOffice converts it, openpyxl sees the
// fills at the planned cells).

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <algorithm>
#include <fstream>
#include <set>
#include <sstream>
#include <system_error>

#include "Ruvex.Core/Common/ArgumentErrors.h"
#include "Ruvex.Core/Common/CaughtFailures.h"
#include "Ruvex.Excel/Crypto/WorkbookCrypto.h"
#include "Ruvex.Excel/Errors/WorkbookFileException.h"
#include "Ruvex.Excel/Errors/WorkbookNotPaintedException.h"
#include "Ruvex.Excel/ExcelReader.h"
#include "Ruvex.Excel/Formats/ZipSink.h"
#include "Ruvex.Excel/Formats/ZipWriter.h"
#include "Ruvex.Excel/Ooxml/WorkbookPart.h"
#include "Ruvex.Excel/Painting/ExcelPainter.h"
#include "Ruvex.Excel/tests/Painting/PaintTestSupport.h"

namespace Ruvex::Excel {
namespace {

using namespace PaintTesting;

SheetPlans BookPlans() {
  auto data = std::make_shared<SheetPaintPlan>();
  data->HasDiff = true;
  data->DiffCellAddresses = Texts({"B3", "G12"});
  data->RedundantRows = Indexes({5});
  data->RedundantColumns = Indexes({5});
  data->MovedRows = Indexes({7});
  data->UnknownCellAddresses = Texts({"E2"});
  auto extra = std::make_shared<SheetPaintPlan>();
  return PlansOf({{"Data", data}, {"Extra", extra}});
}

PaintOutcome PaintBook(const std::string& source, const std::string& target,
                       const PaintViewSpec& view = PaintViewSpec::Reset({"Hidden", "Data"}),
                       const PaintRevealSpec& reveal = PaintRevealSpec::Tidy()) {
  return ExcelPainter::Paint({.SrcPath = source,
                              .DstPath = target,
                              .BySheet = BookPlans(),
                              .Colors = PaintColors::Default(),
                              .View = view,
                              .Reveal = reveal,
                              .Password = std::nullopt,
                              .ShowLegend = true});
}

std::vector<ExcelReader::SheetPtr> ReadAll(const std::string& path) {
  BookReadDiagnostics diagnostics = BookReadDiagnostics::Empty();
  bool date1904 = false;
  return ExcelReader::ReadSheets(path, true, std::nullopt, diagnostics, date1904);
}

TEST(PackagePainterTests, NothingOfTheSourceIsLost) {
  TempFolder folder;
  const std::string source = Fixture("book.xlsm");
  const std::string copy = folder / "【3kq9】【A】book.xlsm";
  const PaintOutcome outcome = PaintBook(source, copy);
  EXPECT_TRUE(outcome.Unpainted->empty());
  EXPECT_EQ(outcome.ActiveSheet, "Hidden");
  EXPECT_FALSE(outcome.StylesReduced);
  EXPECT_EQ(folder.Names(), std::vector<std::string>{"【3kq9】【A】book.xlsm"});  // no temporary file left
  struct stat st;
  ASSERT_EQ(::stat(copy.c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0600u);

  // Part by part: the same entries in the same order, the styles part last;
  // every part the painter does not rewrite is byte for byte the source's.
  const PackageParts before = ReadPackage(source);
  const PackageParts after = ReadPackage(copy);
  std::vector<std::string> expectedOrder = before.Order;
  std::erase(expectedOrder, "xl/styles.xml");
  expectedOrder.push_back("xl/styles.xml");
  EXPECT_EQ(after.Order, expectedOrder);
  const std::set<std::string> rewritten{"xl/worksheets/sheet1.xml", "xl/worksheets/sheet2.xml",
                                        "xl/worksheets/sheet3.xml", "xl/styles.xml",
                                        "xl/workbook.xml",          "xl/comments/comment1.xml",
                                        "xl/tables/table1.xml",     "xl/drawings/drawing1.xml",
                                        "xl/charts/chart1.xml",     "xl/drawings/commentsDrawing1.vml"};
  for (const auto& [name, bytes] : before.Parts) {
    if (!rewritten.contains(name)) {
      EXPECT_EQ(after.Parts.at(name), bytes) << name;
    }
    if (name != "xl/styles.xml") {
      EXPECT_EQ(after.Attributes.at(name), before.Attributes.at(name)) << name;
    }
  }
  EXPECT_TRUE(after.Parts.at("xl/styles.xml").starts_with("\xEF\xBB\xBF<?xml"));

  // Cell by cell through the reader: values, formulas, comments and links.
  const auto sheetsBefore = ReadAll(source);
  const auto sheetsAfter = ReadAll(copy);
  ASSERT_EQ(sheetsAfter.size(), sheetsBefore.size());
  for (std::size_t i = 0; i < sheetsBefore.size(); ++i) {
    EXPECT_EQ(sheetsAfter[i]->Name(), sheetsBefore[i]->Name());
    EXPECT_EQ(sheetsAfter[i]->Cells(), sheetsBefore[i]->Cells()) << sheetsBefore[i]->Name();
    EXPECT_EQ(sheetsAfter[i]->UncachedFormulaCells(), sheetsBefore[i]->UncachedFormulaCells());
  }
  auto names = [](const std::string& path) {
    return WorkbookPart::ReadRawDefinedNames(*WorkbookCrypto::OpenPackage(path, std::nullopt));
  };
  EXPECT_EQ(names(copy), names(source));
  EXPECT_FALSE(names(copy).empty());
}

TEST(PackagePainterTests, ChangedPartsLoseOnlyWhatTheyShould) {
  TempFolder folder;
  const std::string copy = folder / "copy.xlsm";
  PaintBook(Fixture("book.xlsm"), copy);
  const PackageParts after = ReadPackage(copy);
  const std::string& data = after.Parts.at("xl/worksheets/sheet1.xml");
  EXPECT_EQ(data.find("conditionalFormatting"), std::string::npos);
  EXPECT_NE(data.find("<tabColor rgb=\"FFFFFF00\"/>"), std::string::npos);
  EXPECT_EQ(after.Parts.at("xl/worksheets/sheet2.xml").find("tabColor"), std::string::npos);
  EXPECT_EQ(after.Parts.at("xl/tables/table1.xml").find("TableStyleMedium9"), std::string::npos);
  EXPECT_EQ(after.Parts.at("xl/workbook.xml").find("hidden"), std::string::npos);
  EXPECT_NE(after.Parts.at("xl/workbook.xml").find("activeTab=\"1\""), std::string::npos);
  const std::string& styles = after.Parts.at("xl/styles.xml");
  EXPECT_EQ(styles.find("FF00FF00"), std::string::npos);  // the workbook's own fill
  EXPECT_EQ(styles.find("[Red]"), std::string::npos);
  EXPECT_NE(styles.find("FFFF8080"), std::string::npos);

  // Without view reset or reveal the workbook part is copied as it is.
  const std::string plain = folder / "plain.xlsm";
  PaintBook(Fixture("book.xlsm"), plain, PaintViewSpec::Default(), PaintRevealSpec::None());
  EXPECT_EQ(ReadPackage(plain).Parts.at("xl/workbook.xml"),
            ReadPackage(Fixture("book.xlsm")).Parts.at("xl/workbook.xml"));
}

TEST(PackagePainterTests, WholeCopyFailuresLeaveTheFolderAsItWas) {
  TempFolder folder;
  try {
    PaintBook(Fixture("strict.xlsx"), folder / "strict.xlsx");
    FAIL();
  } catch (const WorkbookNotPaintedException& e) {
    EXPECT_EQ(e.Reason(), NotPaintedReason::StrictOoxml);
    EXPECT_EQ(e.Path(), Fixture("strict.xlsx"));
  }
  EXPECT_TRUE(folder.Names().empty());

  const std::string existing = folder / "existing.xlsm";
  { std::ofstream(existing) << "keep me"; }
  EXPECT_THROW(PaintBook(Fixture("book.xlsm"), existing), std::system_error);
  EXPECT_EQ(ReadText(existing), "keep me");
  EXPECT_EQ(folder.Names(), std::vector<std::string>{"existing.xlsm"});

  EXPECT_THROW(PaintBook(Fixture("missing.xlsx"), folder / "x.xlsx"), WorkbookFileNotFoundException);
  EXPECT_THROW(PaintBook(Fixture("book.xlsm"), (folder.path / "no" / "folder.xlsm").string()), std::system_error);
  try {
    PaintBook(Fixture("book.xlsm"), std::string(RUVEX_FIXTURES_DIR) + "/../fixtures/paint_book.xlsm");
    FAIL();
  } catch (const Core::Common::ArgumentException& e) {
    EXPECT_EQ(e.ParamName(), "dstPath");
    EXPECT_EQ(e.Message(), "コピー元とコピー先は異なるパスである必要があります。");
  }
  EXPECT_EQ(folder.Names(), std::vector<std::string>{"existing.xlsm"});
}

TEST(PackagePainterTests, ADamagedPartIsCopiedUnchangedAndListedAsUnpainted) {
  TempFolder folder;
  std::vector<std::string> tags;
  Core::Common::CaughtFailures::SetHandler([&](std::exception_ptr, std::string_view tag) { tags.emplace_back(tag); });
  const PaintOutcome outcome = PaintBook(Fixture("damaged.xlsx"), folder / "damaged.xlsx");
  Core::Common::CaughtFailures::SetHandler({});
  EXPECT_EQ(*outcome.Unpainted, (std::vector<UnpaintedElement>{UnpaintedElement{}}));
  EXPECT_EQ(tags, std::vector<std::string>{"Excel.PaintPart"});
  EXPECT_EQ(ReadPackage(folder / "damaged.xlsx").Parts.at("xl/tables/table1.xml"),
            ReadPackage(Fixture("damaged.xlsx")).Parts.at("xl/tables/table1.xml"));
}

TEST(PackagePainterTests, AMissingStylesPartIsCreatedAndRelated) {
  TempFolder folder;
  auto plan = std::make_shared<SheetPaintPlan>();
  plan->DiffCellAddresses = Texts({"B1"});
  ExcelPainter::Paint({.SrcPath = Fixture("nostyles.xlsx"),
                       .DstPath = folder / "out.xlsx",
                       .BySheet = PlansOf({{"Only", plan}}),
                       .Colors = PaintColors::Default(),
                       .View = PaintViewSpec::Default(),
                       .Reveal = PaintRevealSpec::None(),
                       .Password = std::nullopt,
                       .ShowLegend = false});
  const PackageParts after = ReadPackage(folder / "out.xlsx");
  EXPECT_EQ(after.Order.back(), "xl/styles.xml");
  EXPECT_NE(after.Parts.at("[Content_Types].xml")
                .find("<Override PartName=\"/xl/styles.xml\" ContentType=\"application/"
                      "vnd.openxmlformats-officedocument.spreadsheetml.styles+xml\"/></Types>"),
            std::string::npos);
  EXPECT_NE(
      after.Parts.at("xl/_rels/workbook.xml.rels")
          .find("<Relationship Id=\"rIdRuvexStyles\" Type=\"http://schemas.openxmlformats.org/officeDocument/2006/"
                "relationships/styles\" Target=\"styles.xml\"/>"),
      std::string::npos);
  EXPECT_NE(after.Parts.at("xl/worksheets/sheet1.xml").find("<c r=\"B1\" t=\"n\" s=\"1\">"), std::string::npos);
  EXPECT_NE(after.Parts.at("xl/styles.xml")
                .find("<xf numFmtId=\"0\" fontId=\"0\" fillId=\"2\" borderId=\"0\" applyFill=\"1\"/>"),
            std::string::npos);
  EXPECT_EQ(ReadAll(folder / "out.xlsx")[0]->Cells(), ReadAll(Fixture("nostyles.xlsx"))[0]->Cells());
}

// The fixture's parts with some replaced or added, written as a package.
std::string WritePackage(const std::string& path, const PackageParts& base,
                         const std::map<std::string, std::string>& changed) {
  Formats::StringSink sink;
  {
    Formats::ZipWriter zip(sink);
    for (const std::string& name : base.Order)
      zip.AddEntry(name, changed.contains(name) ? changed.at(name) : base.Parts.at(name));
    for (const auto& [name, bytes] : changed)
      if (!base.Parts.contains(name)) zip.AddEntry(name, bytes);
    zip.Finish();
  }
  std::ofstream(path, std::ios::binary) << sink.Bytes();
  return path;
}

std::size_t Count(const std::string& text, const std::string& part) {
  std::size_t n = 0;
  for (auto at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) ++n;
  return n;
}

TEST(PackagePainterTests, ASheetWhoseDrawingPartIsMissingGetsANewOneForItsLegend) {
  // Some writers leave a relationship to a drawing part they did not write:
  // Data also names it in a drawing element, Hidden only in its relationships.
  TempFolder folder;
  const PackageParts base = ReadPackage(Fixture("pair_a.xlsx"));
  const std::string rels = "http://schemas.openxmlformats.org/officeDocument/2006/relationships";
  const auto danglingRels = [&](const std::string& target) {
    return "<Relationships xmlns=\"http://schemas.openxmlformats.org/package/2006/relationships\">"
           "<Relationship Id=\"rId1\" Type=\"" +
           rels + "/drawing\" Target=\"" + target + "\"/></Relationships>";
  };
  std::string data = base.Parts.at("xl/worksheets/sheet1.xml");
  data.insert(data.find("</worksheet>"), "<drawing xmlns:r=\"" + rels + "\" r:id=\"rId1\"/>");
  const std::string source =
      WritePackage(folder / "dangling.xlsx", base,
                   {{"xl/worksheets/sheet1.xml", data},
                    {"xl/worksheets/_rels/sheet1.xml.rels", danglingRels("../drawings/drawing1.xml")},
                    {"xl/worksheets/_rels/sheet2.xml.rels", danglingRels("/xl/drawings/drawing3.xml")}});
  SheetPaintPlan plan;
  plan.Legend = PaintLegend::TwoWay(Core::Common::Side::A, false);
  const auto legendPlan = std::make_shared<SheetPaintPlan>(plan);
  const PaintOutcome outcome = ExcelPainter::Paint({.SrcPath = source,
                                                    .DstPath = folder / "copy.xlsx",
                                                    .BySheet = PlansOf({{"Data", legendPlan}, {"Hidden", legendPlan}}),
                                                    .Colors = PaintColors::Default(),
                                                    .View = PaintViewSpec::Default(),
                                                    .Reveal = PaintRevealSpec::None(),
                                                    .Password = std::nullopt,
                                                    .ShowLegend = true});
  EXPECT_TRUE(outcome.Unpainted->empty());
  const PackageParts after = ReadPackage(folder / "copy.xlsx");

  // New parts under names that no relationship uses yet.
  ASSERT_TRUE(after.Parts.contains("xl/drawings/drawing2.xml"));
  ASSERT_TRUE(after.Parts.contains("xl/drawings/drawing4.xml"));
  EXPECT_FALSE(after.Parts.contains("xl/drawings/drawing1.xml"));
  EXPECT_FALSE(after.Parts.contains("xl/drawings/drawing3.xml"));
  for (const char* drawing : {"xl/drawings/drawing2.xml", "xl/drawings/drawing4.xml"}) {
    EXPECT_EQ(Count(after.Parts.at(drawing), "<xdr:grpSp>"), 1u) << drawing;
    EXPECT_NE(after.Parts.at("[Content_Types].xml").find(std::string("PartName=\"/") + drawing + "\""),
              std::string::npos);
  }
  // One drawing element per sheet, naming the legend; the dangling
  // relationship stays as it was, beside the legend's.
  const std::string& paintedData = after.Parts.at("xl/worksheets/sheet1.xml");
  EXPECT_EQ(Count(paintedData, "<drawing "), 1u) << paintedData;
  EXPECT_NE(paintedData.find(" r:id=\"rIdRuvexLegend\"/></worksheet>"), std::string::npos) << paintedData;
  const std::string& paintedHidden = after.Parts.at("xl/worksheets/sheet2.xml");
  EXPECT_EQ(Count(paintedHidden, "<drawing "), 1u) << paintedHidden;
  for (const auto& [relsPart, target] :
       {std::pair<std::string, std::string>{"xl/worksheets/_rels/sheet1.xml.rels", "../drawings/drawing2.xml"},
        {"xl/worksheets/_rels/sheet2.xml.rels", "../drawings/drawing4.xml"}}) {
    const std::string& painted = after.Parts.at(relsPart);
    EXPECT_NE(painted.find("Id=\"rId1\""), std::string::npos) << painted;
    EXPECT_NE(painted.find("Id=\"rIdRuvexLegend\" Type=\"" + rels + "/drawing\" Target=\"" + target + "\""),
              std::string::npos)
        << painted;
  }
  // The copy reads back with the same cells.
  const auto sheetsBefore = ReadAll(source);
  const auto sheetsAfter = ReadAll(folder / "copy.xlsx");
  ASSERT_EQ(sheetsAfter.size(), sheetsBefore.size());
  for (std::size_t i = 0; i < sheetsBefore.size(); ++i)
    EXPECT_EQ(sheetsAfter[i]->Cells(), sheetsBefore[i]->Cells()) << sheetsBefore[i]->Name();
}

std::string Sorted(const std::string& lines) {
  std::vector<std::string> all;
  std::istringstream in(lines);
  for (std::string line; std::getline(in, line);) all.push_back(line);
  std::sort(all.begin(), all.end());
  std::string out;
  for (const auto& line : all) out += line + "\n";
  return out;
}

TEST(PackagePainterTests, OtherSoftwareReadsTheCopyWithTheFillsAtThePlannedCells) {
  // scripts/setup installs both; a machine without them fails here.
  ASSERT_TRUE(HasLibreOffice()) << "LibreOffice is not installed: run scripts/setup";
  ASSERT_TRUE(HasOpenpyxl()) << "python3-openpyxl is not installed: run scripts/setup";
  TempFolder folder;
  const std::string copy = folder / "copy.xlsm";
  PaintBook(Fixture("book.xlsm"), copy);

  {
    auto read = RunProgram(
        {"/usr/bin/python3", std::string(RUVEX_SOURCE_DIR) + "/Ruvex.Excel/tests/Painting/read_painted.py", copy},
        folder.path / "openpyxl.log");
    ASSERT_TRUE(read);
    ASSERT_EQ(read->ExitCode, 0) << read->Output;
    EXPECT_EQ(Sorted(read->Output), Sorted("active\tHidden\n"
                                           "sheet\tData\tvisible\tFFFFFF00\n"
                                           "view\tData\tB2\t0\tB2\n"
                                           "cell\tData\tE2\tgray125:FF000000\t0\n"
                                           "cell\tData\tB3\tsolid:FFFFFF00\t0\n"
                                           "cell\tData\tA6\tsolid:FFFF8080\t0\n"
                                           "cell\tData\tB6\tsolid:FFFF8080\t0\n"
                                           "cell\tData\tC6\tsolid:FFFF8080\t0\n"
                                           "cell\tData\tD6\tsolid:FFFF8080\t0\n"
                                           "cell\tData\tE6\tsolid:FFFF8080\t0\n"
                                           "cell\tData\tA8\tsolid:FF99CCFF\t0\n"
                                           "cell\tData\tB8\tsolid:FF99CCFF\t0\n"
                                           "cell\tData\tC8\tsolid:FF99CCFF\t0\n"
                                           "cell\tData\tD8\tsolid:FF99CCFF\t0\n"
                                           "cell\tData\tE8\tsolid:FF99CCFF\t0\n"
                                           "cell\tData\tF8\tsolid:FFFF8080\t0\n"
                                           "cell\tData\tG12\tsolid:FFFFFF00\t0\n"
                                           "row\tData\t6\tsolid:FFFF8080\t0\t9.0\n"
                                           "row\tData\t8\tsolid:FF99CCFF\t0\t15.0\n"
                                           "col\tData\t1\t1\tNone\t0\t14.0\n"
                                           "col\tData\t4\t4\tNone\t0\t13.0\n"
                                           "col\tData\t6\t6\tsolid:FFFF8080\t0\t9.1\n"
                                           "sheet\tHidden\tvisible\tNone\n"
                                           "view\tHidden\tNone\t1\tA1\n"
                                           "sheet\tExtra\tvisible\tFF00FFFF\n"
                                           "view\tExtra\tNone\t0\tA1\n"));
  }
  {
    const std::string profile = "file://" + (folder.path / "profile").string();
    auto converted = RunProgram({"/usr/bin/soffice", "-env:UserInstallation=" + profile, "--headless", "--convert-to",
                                 "pdf", "--outdir", folder.path.string(), copy},
                                folder.path / "soffice.log");
    ASSERT_TRUE(converted);
    EXPECT_EQ(converted->ExitCode, 0) << converted->Output;
    EXPECT_EQ(converted->Output.find("Error"), std::string::npos) << converted->Output;
    EXPECT_TRUE(std::filesystem::exists(folder.path / "copy.pdf")) << converted->Output;
    EXPECT_GT(std::filesystem::file_size(folder.path / "copy.pdf"), 1000u);
  }
}

}  // namespace
}  // namespace Ruvex::Excel
