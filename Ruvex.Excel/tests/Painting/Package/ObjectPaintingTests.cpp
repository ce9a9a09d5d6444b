// Painted copies of real workbooks with drawings, charts and comments (made
// by LibreOffice and openpyxl, see tests/fixtures/make_extras_fixtures.py and
// tests/fixtures/make_paint_fixtures.py): shapes and charts neutralised
// and marked, comment boxes shown, the legend drawn into an existing drawing
// or a new one, parts that cannot be painted copied unchanged and listed,
// and the legend as LibreOffice renders it (through poppler's pdftoppm).

#include <gtest/gtest.h>

#include <fstream>
#include <set>

#include "Ruvex.Core/Common/CaughtFailures.h"
#include "Ruvex.Excel/ExcelReader.h"
#include "Ruvex.Excel/Formats/ZipSink.h"
#include "Ruvex.Excel/Formats/ZipWriter.h"
#include "Ruvex.Excel/Ooxml/DrawingNamespaces.h"
#include "Ruvex.Excel/Ooxml/DrawingObjectWalker.h"
#include "Ruvex.Excel/Painting/ExcelPainter.h"
#include "Ruvex.Excel/Painting/Package/XmlDom.h"
#include "Ruvex.Excel/tests/Painting/Package/DrawingMlTestSupport.h"
#include "Ruvex.Excel/tests/Painting/PaintTestSupport.h"
#include "Ruvex.Localization/Loc.h"

namespace Ruvex::Excel {
namespace {

using namespace PaintTesting;
using namespace DrawingMlTesting;
using Core::Comparison::ChartDiffKind;
using Core::Comparison::ChartItemKind;
using Core::Comparison::ObjectDiffKind;
namespace Ns = DrawingNamespaces;

std::string Drawings() { return std::string(RUVEX_FIXTURES_DIR) + "/drawing_libreoffice.xlsx"; }

// The map keys are positions in the order in which DrawingObjectWalker lists the objects: 0 is
// changed, 1 exists on side A only. Objects without an entry are neutralised but not marked. The
// first chart is changed as a whole, in its title and in its first series, so each of the three
// marks can be told apart.
SheetPlanPtr ShapesPlan() {
  auto plan = std::make_shared<SheetPaintPlan>();
  plan->HasDiff = true;
  plan->ObjectDiffIndexes =
      ReadOnlyMap<int, ObjectDiffKind>({{0, ObjectDiffKind::Changed}, {1, ObjectDiffKind::OnlyA}});
  ChartPaint chart;
  chart.Kind = ChartDiffKind::Changed;
  chart.TitleChanged = true;
  chart.Series = ReadOnlyMap<int, ChartItemKind>({{0, ChartItemKind::SeriesChanged}});
  plan->ChartPaints = ReadOnlyMap<int, ChartPaint>({{0, chart}});
  plan->Legend = PaintLegend::TwoWay(Core::Common::Side::A, false);
  return plan;
}

// Fixes every option but the files and the plans. ShowLegend is on for all tests, so whether a
// sheet gets a legend depends on its plan's Legend.
PaintOutcome PaintWith(const std::string& source, const std::string& target, const SheetPlans& plans) {
  return ExcelPainter::Paint({.SrcPath = source,
                              .DstPath = target,
                              .BySheet = plans,
                              .Colors = PaintColors::Default(),
                              .View = PaintViewSpec::Default(),
                              .Reveal = PaintRevealSpec::None(),
                              .Password = std::nullopt,
                              .ShowLegend = true});
}

// A package with one part replaced.
std::string WithPart(const std::string& source, const std::string& part, const std::string& bytes,
                     const TempFolder& folder) {
  // Copies the entries in their original order and swaps the bytes of one. The name has to match
  // an entry exactly; otherwise the result is a plain copy with nothing replaced.
  const PackageParts parts = ReadPackage(source);
  Formats::StringSink sink;
  {
    Formats::ZipWriter zip(sink);
    for (const std::string& name : parts.Order) zip.AddEntry(name, name == part ? bytes : parts.Parts.at(name));
    zip.Finish();
  }
  // The file name comes from the part's name, so different damaged parts can share a folder, while
  // damaging the same part twice there overwrites the first file.
  const std::string path = folder / ("damaged-" + std::to_string(std::hash<std::string>{}(part)) + ".xlsx");
  // The temporary stream is destroyed at the end of this statement, which flushes and closes the
  // file before its path is handed to the painter.
  std::ofstream(path, std::ios::binary) << sink.Bytes();
  return path;
}

// Sets English for the names the tests look for, and undoes both pieces of process-wide state
// afterwards. The failure handler must be cleared because a test installs one that refers to its
// own local vector, which is gone once the test returns.
class ObjectPaintingTests : public ::testing::Test {
 protected:
  void SetUp() override {
    saved_ = Localization::Loc::Language();
    Localization::Loc::SetLanguage("en");
  }
  void TearDown() override {
    Localization::Loc::SetLanguage(saved_);
    Core::Common::CaughtFailures::SetHandler({});
  }

 private:
  std::string saved_;
};

// Checks the painted copy twice: first the raw drawing and chart parts for the marks, then through
// the ordinary reader to show that the content is still the source's.
TEST_F(ObjectPaintingTests, ShapesAndChartsAreNeutralisedAndMarkedUnderTheLegend) {
  TempFolder folder;
  const std::string copy = folder / "copy.xlsx";
  EXPECT_TRUE(PaintWith(Drawings(), copy, PlansOf({{"Shapes", ShapesPlan()}})).Unpainted->empty());
  const PackageParts parts = ReadPackage(copy);

  XmlDocument drawing = XmlDom::Load(parts.Parts.at("xl/drawings/drawing1.xml"));
  std::vector<std::string> fills;
  // Walks the painted drawing in the same order that the plan's keys use, so position i in fills
  // belongs to object i of the plan. Members of a group count one by one.
  for (const auto& object : DrawingObjectWalker::Enumerate(drawing.Root.get(), Ns::Xdr))
    fills.push_back(FillOf(object.Object->FirstChild("spPr")));
  // Box changed, Round on side A only, then the connector, the grouped pair
  // and the picture; after them the legend's shapes.
  ASSERT_GT(fills.size(), 6u);
  // The part after the slash is the alpha in thousandths of a percent: 30000 leaves a mark 30 %
  // opaque, so what lies under the shape still shows through.
  EXPECT_EQ(std::vector<std::string>(fills.begin(), fills.begin() + 6),
            (std::vector<std::string>{"FFFF00/30000", "FF8080/30000", "none", "none", "none", ""}));
  // Six objects from the source and nine from the legend. The same nine appear again below as the
  // difference between the two object lists.
  EXPECT_EQ(fills.size(), 6u + 9u);
  // A style element points to the theme's fills, lines and effects, which would still apply
  // wherever a shape does not state its own.
  EXPECT_TRUE(drawing.Root->Descendants("style").empty());
  const XmlElement& legend = *drawing.Root->ChildElements().back();
  EXPECT_EQ(legend.LocalName, "oneCellAnchor");
  const XmlElement& group = *legend.FirstChild("grpSp");
  EXPECT_EQ(*group.FirstChild("nvGrpSpPr")->FirstChild("cNvPr")->Attr("id"), "10");  // above the largest id, 9

  XmlDocument chart = XmlDom::Load(parts.Parts.at("xl/charts/chart1.xml"));
  // The chart area gets the translucent mark; the title and the series inside it get opaque
  // colours, with the series in a colour of its own.
  EXPECT_EQ(FillOf(chart.Root->FirstChild("spPr")), "FFFF00/30000");
  EXPECT_EQ(FillOf(chart.Root->FirstDescendant("title")->FirstChild("spPr")), "FFFF00");
  EXPECT_EQ(FillOf(chart.Root->FirstDescendant("ser")->FirstChild("spPr")), "FF9900");
  // A data label's separator of one space stays one space.
  EXPECT_EQ(chart.Root->FirstDescendant("separator")->Text(), " ");

  // Nothing of the source is lost: the reader sees the same cells, objects
  // (the legend's shapes follow them) and charts.
  BookReadDiagnostics diagnostics = BookReadDiagnostics::Empty();
  bool date1904 = false;
  // The same reader and options serve the source and the copy, so any difference found below comes
  // from painting.
  const auto before = ExcelReader::ReadSheets(Drawings(), true, std::nullopt, diagnostics, date1904);
  const auto after = ExcelReader::ReadSheets(copy, true, std::nullopt, diagnostics, date1904);
  ASSERT_EQ(after.size(), 1u);
  EXPECT_EQ(after[0]->Cells(), before[0]->Cells());
  const auto& objectsBefore = *before[0]->Objects();
  const auto& objectsAfter = *after[0]->Objects();
  // Fatal, because the loop below uses one index for both lists. That works since the legend's
  // shapes come after all the source's objects.
  ASSERT_EQ(objectsAfter.size(), objectsBefore.size() + 9);
  for (std::size_t i = 0; i < objectsBefore.size(); ++i) EXPECT_EQ(objectsAfter[i].Text(), objectsBefore[i].Text());
  ASSERT_EQ(after[0]->Charts()->size(), 1u);
  EXPECT_EQ((*after[0]->Charts())[0].Title(), (*before[0]->Charts())[0].Title());
}

// Covers three starting points: Data has a drawing already, Hidden has neither a drawing nor a
// relationships part, and Extra has a relationships part but no drawing.
TEST_F(ObjectPaintingTests, ALegendForASheetWithoutDrawingGetsItsOwnPart) {
  TempFolder folder;
  const std::string copy = folder / "copy.xlsm";
  auto withLegend = [](PaintLegend legend) {
    auto plan = std::make_shared<SheetPaintPlan>();
    plan->Legend = legend;
    return plan;
  };
  auto data = withLegend(PaintLegend::TwoWay(Core::Common::Side::B, true));
  // A copy of the plan, so that adding the comment mark leaves the plan it was made from
  // unchanged.
  auto marked = std::make_shared<SheetPaintPlan>(*data);
  marked->DiffCommentAddresses = Texts({"B2"});
  const PaintOutcome outcome =
      PaintWith(Fixture("book.xlsm"), copy,
                PlansOf({{"Data", marked},
                         {"Hidden", withLegend(PaintLegend::ThreeWay(ThreeWayBook::O, false))},
                         {"Extra", withLegend(PaintLegend::ThreeWay(ThreeWayBook::B, false))}}));
  EXPECT_TRUE(outcome.Unpainted->empty());
  const PackageParts before = ReadPackage(Fixture("book.xlsm"));
  const PackageParts after = ReadPackage(copy);

  // The source's entries, then the new drawings (a new relationships part
  // after the one of the sheet that had none), the styles part last.
  std::vector<std::string> order = before.Order;
  // The styles part loses its old place and is expected at the end, so it is taken out here and
  // appended after the added parts.
  std::erase(order, "xl/styles.xml");
  for (const char* added :
       {"xl/drawings/drawing2.xml", "xl/worksheets/_rels/sheet2.xml.rels", "xl/drawings/drawing3.xml", "xl/styles.xml"})
    order.push_back(added);
  // Comparing the whole list also proves that no source entry is missing, doubled or moved, and
  // that no further part was added.
  EXPECT_EQ(after.Order, order);

  const std::string& types = after.Parts.at("[Content_Types].xml");
  for (const char* part : {"/xl/drawings/drawing2.xml", "/xl/drawings/drawing3.xml"}) {
    // A drawing part needs an override of its own: the general type for the xml extension would
    // not identify it as a drawing.
    EXPECT_NE(types.find(std::string("PartName=\"") + part +
                         "\" ContentType=\"application/vnd.openxmlformats-officedocument.drawing+xml\""),
              std::string::npos)
        << types;
  }
  EXPECT_NE(after.Parts.at("xl/worksheets/_rels/sheet2.xml.rels").find(R"(Id="rIdRuvexLegend")"), std::string::npos);
  EXPECT_NE(after.Parts.at("xl/worksheets/_rels/sheet2.xml.rels").find(R"(Target="../drawings/drawing2.xml")"),
            std::string::npos);
  // Sheet3's relationships part existed before, so it is not among the added entries above; the
  // new relationship is written into it.
  const std::string& extraRels = after.Parts.at("xl/worksheets/_rels/sheet3.xml.rels");
  EXPECT_NE(extraRels.find(R"(Target="../drawings/drawing3.xml")"), std::string::npos) << extraRels;
  // The sheet must name the same id as its relationships part. Without this reference the drawing
  // would sit in the package but belong to no sheet.
  for (const char* sheet : {"xl/worksheets/sheet2.xml", "xl/worksheets/sheet3.xml"})
    EXPECT_NE(after.Parts.at(sheet).find(R"(r:id="rIdRuvexLegend")"), std::string::npos) << sheet;

  // The sheet with a drawing gets the legend appended; its comment is shown.
  EXPECT_NE(after.Parts.at("xl/drawings/drawing1.xml").find("Ruvex legend"), std::string::npos);
  const XmlDocument vml = XmlDom::Load(after.Parts.at("xl/drawings/commentsDrawing1.vml"));
  const XmlElement* note = vml.Root->FirstDescendant("shape");
  // Visibility is stated twice in a comment's VML, in the shape's style and as a Visible element,
  // and the two have to agree.
  EXPECT_NE(note->Attr("style")->find("visibility:visible"), std::string::npos);
  EXPECT_EQ(*note->Attr("fillcolor"), "#FFFF00");
  EXPECT_NE(note->FirstDescendant("Visible"), nullptr);
}

// Every sheet gets the same plan with a legend, including the chart sheet, whose drawing is
// drawing2.xml. That drawing must stay without a legend although the plan asks for one. The plan
// marks no chart, so every series is expected in neutral gray.
TEST_F(ObjectPaintingTests, AChartSheetNeverGetsALegendButItsChartIsNeutralised) {
  TempFolder folder;
  const std::string copy = folder / "copy.xlsx";
  auto plan = std::make_shared<SheetPaintPlan>();
  plan->Legend = PaintLegend::TwoWay(Core::Common::Side::A, false);
  const std::string source = std::string(RUVEX_FIXTURES_DIR) + "/charts_openpyxl.xlsx";
  // The names come from the file itself, so the chart sheet is planned like the others and is not
  // left out by accident.
  const auto sheets = ExcelReader::ReadSheetNames(source, std::nullopt);
  std::map<std::string, SheetPlanPtr> plans;
  for (const std::string& name : sheets) plans[name] = plan;
  EXPECT_TRUE(PaintWith(source, copy, PlansOf(plans)).Unpainted->empty());
  const PackageParts after = ReadPackage(copy);
  EXPECT_NE(after.Parts.at("xl/drawings/drawing1.xml").find("Ruvex legend"), std::string::npos);
  EXPECT_EQ(after.Parts.at("xl/drawings/drawing2.xml").find("Ruvex legend"), std::string::npos);
  for (const char* chart : {"xl/charts/chart1.xml", "xl/charts/chart2.xml", "xl/charts/chart3.xml"}) {
    const XmlDocument doc = XmlDom::Load(after.Parts.at(chart));
    for (const XmlElement* series : doc.Root->Descendants("ser")) {
      const XmlElement* shape = series->FirstChild("spPr");
      // Gray fill (pie slices keep white outlines) or gray line.
      EXPECT_TRUE(FillOf(shape) == "808080" || FillOf(shape->FirstChild("ln")) == "808080") << chart;
    }
  }
}

// Damages one part at a time and expects three things: painting still finishes, the damaged part
// arrives byte for byte, and the outcome names what was left unpainted. The handler collects the
// tags of the failures that were caught on the way.
TEST_F(ObjectPaintingTests, PartsThatCannotBePaintedAreCopiedAndListed) {
  std::vector<std::string> tags;
  Core::Common::CaughtFailures::SetHandler([&](std::exception_ptr, std::string_view tag) { tags.emplace_back(tag); });
  TempFolder folder;
  const PackageParts source = ReadPackage(Drawings());
  struct Case {
    std::string Part;
    std::vector<UnpaintedElement> Expected;
  };
  // A damaged chart is listed as an item of its sheet. A damaged drawing is listed with the
  // sheet's name alone, without an item.
  const Case cases[] = {
      {"xl/charts/chart1.xml", {{"Shapes", "Log.UnpaintedItem.Chart"}}},
      {"xl/drawings/drawing1.xml", {{"Shapes", std::nullopt}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Part);
    // Keeping only the first 300 bytes cuts the part off before its root element is closed, so it
    // is no longer well-formed XML.
    const std::string bytes = source.Parts.at(c.Part).substr(0, 300);
    const std::string damaged = WithPart(Drawings(), c.Part, bytes, folder);
    // The name uses the number of tags left from the previous round: 0 at first, then at least 1,
    // because each round must report a failure. It therefore has to be built before the tags are
    // cleared, or both rounds would write to copy-0.xlsx.
    const std::string copy = folder / ("copy-" + std::to_string(tags.size()) + ".xlsx");
    tags.clear();
    const PaintOutcome outcome = PaintWith(damaged, copy, PlansOf({{"Shapes", ShapesPlan()}}));
    EXPECT_EQ(*outcome.Unpainted, c.Expected);
    EXPECT_EQ(ReadPackage(copy).Parts.at(c.Part), bytes);
    // Only the presence of the tag is required here, while the comment case below expects exactly
    // one report.
    EXPECT_NE(std::find(tags.begin(), tags.end(), "Excel.PaintPart"), tags.end());
  }

  // Comment boxes that cannot be read even after repair.
  const PackageParts book = ReadPackage(Fixture("book.xlsm"));
  const std::string vml = book.Parts.at("xl/drawings/commentsDrawing1.vml").substr(0, 200);
  const std::string damaged = WithPart(Fixture("book.xlsm"), "xl/drawings/commentsDrawing1.vml", vml, folder);
  // This plan has a comment mark and no legend, so the damaged comment boxes are the only thing
  // expected in the list.
  auto plan = std::make_shared<SheetPaintPlan>();
  plan->DiffCommentAddresses = Texts({"B2"});
  tags.clear();
  const PaintOutcome outcome = PaintWith(damaged, folder / "comments.xlsm", PlansOf({{"Data", plan}}));
  EXPECT_EQ(*outcome.Unpainted, (std::vector<UnpaintedElement>{{"Data", "Log.UnpaintedItem.Comments"}}));
  EXPECT_EQ(ReadPackage(folder / "comments.xlsm").Parts.at("xl/drawings/commentsDrawing1.vml"), vml);
  EXPECT_EQ(tags, std::vector<std::string>{"Excel.PaintVml"});
}

// pdftoppm's portable pixmap: the colours present in its pixels.
std::set<std::uint32_t> ColoursOf(const std::string& ppm) {
  std::istringstream in(ppm);
  std::string magic;
  int width = 0, height = 0, depth = 0;
  in >> magic >> width >> height >> depth;
  // Exactly one white-space byte separates the header from the pixels. Skipping white space in
  // general would also swallow pixel bytes that happen to have such values, and shift all the
  // colours.
  in.get();
  std::set<std::uint32_t> colours;
  if (magic != "P6" || depth != 255) return colours;
  for (int i = 0; i < width * height; ++i) {
    unsigned char rgb[3];
    // Data shorter than the header promises ends the loop, and the colours read so far are kept.
    if (!in.read(reinterpret_cast<char*>(rgb), 3)) break;
    colours.insert((std::uint32_t{rgb[0]} << 16) | (std::uint32_t{rgb[1]} << 8) | rgb[2]);
  }
  return colours;
}

// Paints all copies first, converts them in a single LibreOffice run, then checks the first page
// of each language's PDF twice: its text for the legend's labels and its pixels for the swatch
// colours.
TEST_F(ObjectPaintingTests, LibreOfficeConvertsPaintedCopiesAndRendersTheLegendInEveryLanguage) {
  // scripts/setup installs both; a machine without them fails here.
  ASSERT_TRUE(HasLibreOffice()) << "LibreOffice is not installed: run scripts/setup";
  for (const char* tool : {"/usr/bin/pdftoppm", "/usr/bin/pdftotext"})
    ASSERT_EQ(::access(tool, X_OK), 0) << tool << " (poppler-utils) is not installed: run scripts/setup";
  TempFolder folder;
  // A profile inside the temporary folder keeps the run apart from the user's settings and from a
  // LibreOffice that is already open, which could otherwise take over the request.
  std::vector<std::string> convert = {"/usr/bin/soffice",
                                      "-env:UserInstallation=file://" + (folder.path / "profile").string(),
                                      "--headless",
                                      "--convert-to",
                                      "pdf",
                                      "--outdir",
                                      folder.path.string()};
  // Marked shapes and chart under the legend, one copy per language: the
  // legend takes its texts and font when it is painted.
  const std::vector<std::string> languages = {"ja", "en", "zh"};
  for (const std::string& language : languages) {
    // Has to be set before painting. The language is put back to English after the loop, so the
    // later checks ask for each language's texts by name.
    Localization::Loc::SetLanguage(language);
    const std::string copy = folder / ("legend-" + language + ".xlsx");
    PaintWith(Drawings(), copy, PlansOf({{"Shapes", ShapesPlan()}}));
    convert.push_back(copy);
  }
  Localization::Loc::SetLanguage("en");
  // Shown comments and three-way legends in new drawing parts; charts of
  // every kind openpyxl writes, one of them a chart sheet.
  auto comments = std::make_shared<SheetPaintPlan>();
  comments->Legend = PaintLegend::TwoWay(Core::Common::Side::B, true);
  comments->DiffCommentAddresses = Texts({"B2"});
  auto threeWay = std::make_shared<SheetPaintPlan>();
  // The same three-way plan serves two sheets, and each of them needs a new drawing part of its
  // own.
  threeWay->Legend = PaintLegend::ThreeWay(ThreeWayBook::O, true);
  PaintWith(Fixture("book.xlsm"), folder / "comments.xlsm",
            PlansOf({{"Data", comments}, {"Hidden", threeWay}, {"Extra", threeWay}}));
  convert.push_back(folder / "comments.xlsm");
  const std::string charts = std::string(RUVEX_FIXTURES_DIR) + "/charts_openpyxl.xlsx";
  std::map<std::string, SheetPlanPtr> chartPlans;
  // Each sheet gets the marks for its first two objects and its first chart, whatever kind of
  // chart it holds.
  for (const std::string& name : ExcelReader::ReadSheetNames(charts, std::nullopt)) chartPlans[name] = ShapesPlan();
  PaintWith(charts, folder / "charts.xlsx", PlansOf(chartPlans));
  convert.push_back(folder / "charts.xlsx");

  auto converted = RunProgram(convert, folder.path / "soffice.log");
  ASSERT_TRUE(converted);
  ASSERT_EQ(converted->ExitCode, 0) << converted->Output;
  // LibreOffice can exit with 0 although a file was not converted, so its output is searched for
  // errors as well.
  EXPECT_EQ(converted->Output.find("Error"), std::string::npos) << converted->Output;
  for (const char* pdf : {"comments.pdf", "charts.pdf"})
    EXPECT_TRUE(std::filesystem::exists(folder.path / pdf) && std::filesystem::file_size(folder.path / pdf) > 1000u)
        << pdf;

  for (const std::string& language : languages) {
    SCOPED_TRACE(language);
    const std::string pdf = folder / ("legend-" + language + ".pdf");
    auto text = RunProgram({"/usr/bin/pdftotext", "-f", "1", "-l", "1", pdf, folder / ("legend-" + language + ".txt")},
                           folder.path / "pdftotext.log");
    ASSERT_TRUE(text);
    ASSERT_EQ(text->ExitCode, 0) << text->Output;
    // Extracted text may split a line at its slashes; the one-side row lies
    // under a marked shape whose text interleaves with it.
    const auto squeezed = [](std::string line) {
      std::erase_if(line, [](char c) { return c == ' ' || c == '\n'; });
      return line;
    };
    const std::string page = squeezed(ReadText(folder / ("legend-" + language + ".txt")));
    for (const char* key : {"Legend.Title", "Legend2.DiffCell", "Legend2.Moved"})
      EXPECT_NE(page.find(squeezed(Localization::Loc::GetFor(language, key))), std::string::npos) << key << "\n"
                                                                                                  << page;

    // pdftoppm adds the page number and extension to this prefix, and pads the number according to
    // the page count. The file is therefore found below by its beginning and ending, not by a
    // fixed name.
    const std::string prefix = (folder.path / ("page-" + language)).string();
    auto rendered =
        RunProgram({"/usr/bin/pdftoppm", "-r", "50", "-f", "1", "-l", "1", pdf, prefix}, folder.path / "pdftoppm.log");
    ASSERT_TRUE(rendered);
    ASSERT_EQ(rendered->ExitCode, 0) << rendered->Output;
    std::string pixels;
    for (const std::string& name : folder.Names())
      if (name.starts_with("page-" + language) && name.ends_with(".ppm")) pixels = ReadText(folder / name);
    // The colours must match exactly, without tolerance, so a swatch drawn translucent or in a
    // slightly different shade would not be found.
    const std::set<std::uint32_t> colours = ColoursOf(pixels);
    // The swatches of the differing cells, the one-side rows and the moved rows.
    for (std::uint32_t swatch : {0xFFFF00u, 0xFF8080u, 0x99CCFFu})
      EXPECT_TRUE(colours.contains(swatch)) << std::hex << swatch;
  }
}

}  // namespace
}  // namespace Ruvex::Excel
