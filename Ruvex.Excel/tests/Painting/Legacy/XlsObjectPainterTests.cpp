// Drawing objects of painted legacy copies: changed and one-side shapes are
// filled at 30 % opacity, unchanged ones lose their fill and get a grey
// outline, pictures stay as they are, and every shape (also those after an
// embedded chart) is still there with its id. LibreOffice converts the copy
// to .xlsx and shows the fills.

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

#include "Ruvex.Excel/Crypto/WorkbookCrypto.h"
#include "Ruvex.Excel/ExcelReader.h"
#include "Ruvex.Excel/Formats/CompoundFile.h"
#include "Ruvex.Excel/Formats/LittleEndian.h"
#include "Ruvex.Excel/Formats/ZipArchive.h"
#include "Ruvex.Excel/Formats/ZipSink.h"
#include "Ruvex.Excel/Formats/ZipWriter.h"
#include "Ruvex.Excel/Painting/Legacy/XlsChartPainter.h"
#include "Ruvex.Excel/Painting/Legacy/XlsObjectPainter.h"
#include "Ruvex.Excel/Painting/Legacy/XlsPainter.h"
#include "Ruvex.Excel/Xls/Drawing/XlsDrawingRecords.h"
#include "Ruvex.Excel/Xls/Escher/EscherProperty.h"
#include "Ruvex.Excel/Xls/Records/BiffFragments.h"
#include "Ruvex.Excel/Xls/Writing/XlsBook.h"
#include "Ruvex.Excel/Xls/Writing/XlsStyleTable.h"
#include "Ruvex.Excel/tests/Painting/PaintTestSupport.h"
#include "Ruvex.Excel/tests/ReaderTestSupport.h"
#include "Ruvex.Excel/tests/Xls/Escher/EscherTestBuilder.h"

namespace Ruvex::Excel {
namespace {

using namespace PaintTesting;
using Xls::Escher::EscherPropertyTable;
using Xls::Escher::EscherRecord;
using ObjectDiffKind = Core::Comparison::ObjectDiffKind;

// Shape id -> (fill booleans, fill colour, opacity, line colour) of a book's sheet.
using Looks = std::map<std::uint32_t, std::vector<std::optional<std::uint32_t>>>;

Looks LooksOf(const std::string& fileBytes, const std::string& sheet) {
  auto cfb = Formats::CompoundFile::Read(fileBytes);
  Xls::XlsBook book = Xls::XlsBook::Read(*cfb);
  auto drawing = Xls::XlsDrawingRecords::Load(book.SheetRecords(*book.SheetIndex(sheet)));
  if (!drawing) return {};
  Looks out;
  for (auto& [id, shape] : drawing->ShapesById()) {
    const EscherRecord* table = shape->FirstChild(Xls::Escher::RecordType::Fopt);
    auto& look = out[id];
    for (std::uint16_t p : {0x01BF, 0x0181, 0x0182, 0x01C0})
      look.push_back(table ? EscherPropertyTable::Simple(*table, p) : std::nullopt);
  }
  return out;
}

std::string Slurp(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream os;
  os << in.rdbuf();
  return os.str();
}

TEST(XlsObjectPainterTests, ShapesArePaintedAndEveryShapeKeepsItsId) {
  const std::string source = Excel::Testing::Fixture("legacy_drawing.xls");
  TempFolder folder;
  auto plan = std::make_shared<SheetPaintPlan>();
  plan->ObjectDiffIndexes =
      ReadOnlyMap<int, ObjectDiffKind>({{0, ObjectDiffKind::Changed}, {1, ObjectDiffKind::OnlyA}});
  plan->HasDiff = true;
  auto src = WorkbookCrypto::TryOpenLegacyXls(source, std::nullopt);
  ASSERT_TRUE(src);
  const XlsPainter::Copy copy = XlsPainter::Paint(*src, {PlansOf({{"Shapes", plan}}), PaintColors::Default(),
                                                         PaintViewSpec::Default(), PaintRevealSpec::None(), false});
  for (const auto& item : *copy.Outcome.Unpainted) EXPECT_NE(item.Name, "Log.UnpaintedItem.Shapes");

  const Looks before = LooksOf(Slurp(source), "Shapes"), after = LooksOf(copy.Bytes, "Shapes");
  ASSERT_FALSE(before.empty());
  std::vector<std::uint32_t> idsBefore, idsAfter;
  for (const auto& [id, look] : before) idsBefore.push_back(id);
  for (const auto& [id, look] : after) idsAfter.push_back(id);
  EXPECT_EQ(idsBefore, idsAfter);
  int painted = 0, cleaned = 0;
  for (const auto& [id, look] : after) {
    if (look[1] == 0x00FFFF && look[2] == XlsObjectPainter::PaintedOpacity) ++painted;  // yellow, red in the low byte
    if (look[1] == 0x8080FF && look[2] == XlsObjectPainter::PaintedOpacity) ++painted;
    if (look[0] == 0x00110000u && look[3] == 0x808080u) ++cleaned;
  }
  EXPECT_EQ(painted, 2);
  EXPECT_GE(cleaned, 4);

  const std::string paintedPath = (folder.path / "painted.xls").string();
  XlsPainter::Save(copy.Bytes, paintedPath);
  ASSERT_TRUE(HasLibreOffice()) << "LibreOffice is not installed: run scripts/setup";
  const std::string profile = "file://" + (folder.path / "profile").string();
  for (const char* format : {"xlsx", "pdf"}) {
    auto converted = RunProgram({"/usr/bin/soffice", "-env:UserInstallation=" + profile, "--headless", "--convert-to",
                                 format, "--outdir", folder.path.string(), paintedPath},
                                folder.path / "soffice.log");
    ASSERT_TRUE(converted);
    ASSERT_EQ(converted->ExitCode, 0) << converted->Output;
  }
  EXPECT_TRUE(std::filesystem::exists(folder.path / "painted.pdf"));
  const PackageParts parts = ReadPackage((folder.path / "painted.xlsx").string());
  std::string drawings;
  for (const auto& [name, bytes] : parts.Parts)
    if (name.starts_with("xl/drawings/drawing")) drawings += bytes;
  EXPECT_NE(drawings.find("<a:srgbClr val=\"ffff00\"><a:alpha val=\"30000\"/>"), std::string::npos) << drawings;
  EXPECT_NE(drawings.find("<a:srgbClr val=\"ff8080\"><a:alpha val=\"30000\"/>"), std::string::npos);
  EXPECT_NE(drawings.find("808080"), std::string::npos);
}

// A sheet with one embedded chart whose own drawing holds a rectangle, and
// the sheet's drawing either sound or with a container that claims more
// bytes than it has.
std::string ChartBook(bool lying) {
  namespace E = Xls::Escher::Testing;
  using namespace Xls::Testing;
  auto obj = [](std::uint16_t type, std::uint16_t id) {
    return Rec(0x005D, U16(0x15) + U16(0x12) + U16(type) + U16(id) + U16(0x6011) + std::string(12, '\0') + U32(0));
  };
  std::string sheetDrawing = E::SheetDrawing(E::Shape(5, 1025, E::Fopt("Chart") + E::Anchor(1, 1)) +
                                             E::Shape(1, 1026, E::Fopt("Box") + E::Anchor(8, 1)));
  if (lying) sheetDrawing.replace(4, 4, U32(static_cast<std::uint32_t>(sheetDrawing.size())));
  const std::string chartDrawing = E::SheetDrawing(E::Shape(1, 2049, E::Fopt("Inner") + E::Anchor(0, 0)));
  const std::string chart = Bof(0x0020) + Rec(0x00EC, chartDrawing) + obj(2, 1) + Rec(0x1002, std::string(16, '\0')) +
                            Rec(0x1033, "") + Rec(0x1034, "") + Eof();
  const std::string sheet = Number(0, 0, 1.0) + Rec(0x00EC, sheetDrawing) + obj(5, 1) + chart + obj(2, 2);
  return XlsFile(Workbook({{"S", sheet}}));
}

TEST(XlsObjectPainterTests, ShapesOnChartsArePaintedAndUnreadableDrawingsListed) {
  for (bool lying : {false, true}) {
    SCOPED_TRACE(lying ? "lying length" : "sound");
    TempFolder folder;
    const std::string path = (folder.path / "book.xls").string();
    std::ofstream(path, std::ios::binary) << ChartBook(lying);
    auto src = WorkbookCrypto::TryOpenLegacyXls(path, std::nullopt);
    ASSERT_TRUE(src);
    const XlsPainter::Copy copy = XlsPainter::Paint(
        *src, {PlansOf({}), PaintColors::Default(), PaintViewSpec::Default(), PaintRevealSpec::None(), false});
    auto cfb = Formats::CompoundFile::Read(copy.Bytes);
    Xls::XlsBook book = Xls::XlsBook::Read(*cfb);
    auto& records = book.SheetRecords(0);
    // The chart's own drawing: its rectangle is cleaned.
    auto bof = std::find_if(records.begin() + 1, records.end(), [](const auto& r) { return r.Sid == Xls::Sid::Bof; });
    ASSERT_NE(bof, records.end());
    std::vector<Xls::XlsRawRecord> chart(bof, records.end());
    auto inner = Xls::XlsDrawingRecords::Load(chart);
    ASSERT_TRUE(inner);
    const EscherRecord* table = inner->ShapesById().at(2049)->FirstChild(Xls::Escher::RecordType::Fopt);
    EXPECT_EQ(EscherPropertyTable::Simple(*table, 0x01BF), 0x00110000u);
    EXPECT_EQ(EscherPropertyTable::Simple(*table, 0x01C0), 0x00808080u);

    const bool listed = std::find(copy.Outcome.Unpainted->begin(), copy.Outcome.Unpainted->end(),
                                  UnpaintedElement{"S", "Box"}) != copy.Outcome.Unpainted->end();
    EXPECT_EQ(listed, lying);
    if (lying) {
      // Copied as it was.
      auto source = Xls::XlsBook::Read(*Formats::CompoundFile::Read(ChartBook(true)));
      EXPECT_EQ(records[2].Body, source.SheetRecords(0)[2].Body);
    }
  }
}

// Font runs of a shape's text: (font height, bold, italic, colour index, name) per run.
using Runs = std::vector<std::tuple<int, bool, bool, int, std::string>>;

Runs RunsOf(Xls::XlsBook& book, const std::vector<Xls::XlsRawRecord>& text) {
  Xls::XlsStyleTable fonts(book);
  Runs out;
  const std::string& txo = text.at(0).Body;
  const std::size_t runBytes = Formats::LoadU16(txo, 12);
  std::string runs;
  for (std::size_t k = 2; k < text.size() && text[k].Sid == Xls::Sid::Continue; ++k) runs += text[k].Body;
  for (std::size_t r = 0; 8 * r + 8 < runBytes; ++r) {  // the last entry only ends the text
    const std::string& f = fonts.Font(Formats::LoadU16(runs, 8 * r + 2));
    out.emplace_back(Formats::LoadU16(f, 0), Formats::LoadU16(f, 6) == 700, (Formats::LoadU16(f, 2) & 2) != 0,
                     Formats::LoadU16(f, 4), Xls::BiffFragments(std::string_view(f).substr(14)).ShortUnicodeString());
  }
  return out;
}

// Sheet name, then each object's text and each chart shape's text, as our reader reads them.
std::vector<std::string> ObjectsAndChartShapes(const std::string& path) {
  BookReadDiagnostics diagnostics = BookReadDiagnostics::Empty();
  bool uses1904 = false;
  std::vector<std::string> out;
  for (const auto& sheet : ExcelReader::ReadSheets(path, false, std::nullopt, diagnostics, uses1904, {})) {
    out.push_back(sheet->Name());
    if (sheet->Objects())
      for (const auto& o : *sheet->Objects()) out.push_back("object " + o.Text());
    if (sheet->Charts())
      for (const auto& chart : *sheet->Charts())
        for (const auto& shape : chart.Shapes()) out.push_back("chart shape " + shape.Text());
  }
  return out;
}

// Shapes on a chart sheet and inside an embedded chart are painted through
// their legacy properties, and their texts turn black with every other
// attribute of their fonts kept: one black font serves both texts; the text
// id stays. LibreOffice converts the copy (a page of the PDF is saved).
TEST(XlsObjectPainterTests, TextsOnChartSheetsAndInChartsTurnBlack) {
  const std::string source = Excel::Testing::Fixture("legacy_chart_shapes.xls");
  TempFolder folder;
  auto src = WorkbookCrypto::TryOpenLegacyXls(source, std::nullopt);
  ASSERT_TRUE(src);
  const XlsPainter::Copy copy = XlsPainter::Paint(
      *src, {PlansOf({}), PaintColors::Default(), PaintViewSpec::Default(), PaintRevealSpec::None(), false});
  EXPECT_TRUE(copy.Outcome.Unpainted->empty());
  auto sourceBook = Xls::XlsBook::Read(*Formats::CompoundFile::Read(Slurp(source)));
  auto book = Xls::XlsBook::Read(*Formats::CompoundFile::Read(copy.Bytes));
  const Runs black{{280, true, true, 8, "Arial"}};

  auto inChart = [](Xls::XlsBook& b) {
    auto& records = b.SheetRecords(*b.SheetIndex("Data"));
    auto bof = std::find_if(records.begin() + 1, records.end(), [](const auto& r) { return r.Sid == Xls::Sid::Bof; });
    const long eof = XlsChartPainter::FindMatchingEof(records, static_cast<std::size_t>(bof - records.begin()));
    return std::vector<Xls::XlsRawRecord>(bof, records.begin() + eof + 1);
  };
  std::vector<Xls::XlsRawRecord> chart = inChart(book);
  std::vector<std::vector<Xls::XlsRawRecord>*> texts;
  auto drawing = Xls::XlsDrawingRecords::Load(chart);
  ASSERT_TRUE(drawing);
  auto sheetDrawing = Xls::XlsDrawingRecords::Load(book.SheetRecords(*book.SheetIndex("Pie chart")));
  ASSERT_TRUE(sheetDrawing);
  for (auto* d : {&*drawing, &*sheetDrawing}) {
    auto shapes = d->ShapesById();
    auto records = d->RecordsById();
    for (auto& [id, shape] : shapes) {
      if (id % 1024 == 0) continue;  // the patriarch
      SCOPED_TRACE(id);
      const EscherRecord* table = shape->FirstChild(Xls::Escher::RecordType::Fopt);
      EXPECT_EQ(EscherPropertyTable::Simple(*table, 0x01BF), 0x00110000u);
      EXPECT_EQ(EscherPropertyTable::Simple(*table, 0x01C0), 0x00808080u);
      if (!records[id].Text) continue;
      EXPECT_EQ(EscherPropertyTable::Simple(*table, 0x0080), 0u);  // the text id
      EXPECT_EQ(RunsOf(book, *records[id].Text), black);
      texts.push_back(records[id].Text);
    }
  }
  ASSERT_EQ(texts.size(), 2u);
  // One black font for both texts: the copy holds one font more than the source.
  EXPECT_EQ(Formats::LoadU16(texts[0]->at(2).Body, 2), Formats::LoadU16(texts[1]->at(2).Body, 2));
  EXPECT_EQ(Xls::XlsStyleTable(book).FontRecordCount(), Xls::XlsStyleTable(sourceBook).FontRecordCount() + 1);

  // Painted again, a text that is black keeps its font.
  std::vector<Xls::XlsRawRecord> again = *texts[0];
  Xls::XlsStyleTable fonts(book);
  XlsObjectPainter::TryBlackText(again, fonts);
  EXPECT_EQ(again, *texts[0]);
  EXPECT_EQ(fonts.FontRecordCount(), Xls::XlsStyleTable(sourceBook).FontRecordCount() + 1);

  const std::string painted = (folder.path / "painted.xls").string();
  XlsPainter::Save(copy.Bytes, painted);
  // Our reader finds the same objects and chart shapes; xlrd reads the copy (it leaves chart sheets out).
  EXPECT_EQ(ObjectsAndChartShapes(painted), ObjectsAndChartShapes(source));
  auto xlrd = RunProgram({"/usr/bin/python3", "-c",
                          "import sys, xlrd\n"
                          "b = xlrd.open_workbook(sys.argv[1], formatting_info=True)\n"
                          "print(b.sheet_names(), [s.nrows for s in b.sheets()])\n",
                          painted},
                         folder.path / "xlrd.log");
  ASSERT_TRUE(xlrd);
  EXPECT_EQ(xlrd->Output, "['Data', 'Pie'] [5, 0]\n");
  ASSERT_TRUE(HasLibreOffice()) << "LibreOffice is not installed: run scripts/setup";
  const std::string profile = "file://" + (folder.path / "profile").string();
  for (const char* format : {"xlsx", "pdf"}) {
    auto converted = RunProgram({"/usr/bin/soffice", "-env:UserInstallation=" + profile, "--headless", "--convert-to",
                                 format, "--outdir", folder.path.string(), painted},
                                folder.path / "soffice.log");
    ASSERT_TRUE(converted);
    ASSERT_EQ(converted->ExitCode, 0) << converted->Output;
  }
  EXPECT_TRUE(std::filesystem::exists(folder.path / "painted.pdf"));
  std::string charts;
  for (const auto& [name, bytes] : ReadPackage((folder.path / "painted.xlsx").string()).Parts)
    if (name.find("chart") != std::string::npos || name.find("drawing") != std::string::npos) charts += bytes;
  EXPECT_NE(charts.find("Sheet note"), std::string::npos);
  EXPECT_NE(charts.find("Inside"), std::string::npos);
  EXPECT_EQ(charts.find("ff0000\"/></a:solidFill><a:latin"), std::string::npos) << "a text still red";
}

// A text without runs takes the black font like font 0 over all of it; a
// text shorter than its TXO says is left as it was.
TEST(XlsObjectPainterTests, BlackTextWithoutRunsAndCutShort) {
  using namespace Xls::Testing;
  auto book = Xls::XlsBook::Read(*Formats::CompoundFile::Read(XlsFile(Workbook({{"S", ""}}))));
  Xls::XlsStyleTable fonts(book);
  auto txo = [](std::uint16_t chars, std::uint16_t runBytes) {
    return Xls::XlsRawRecord{Xls::Sid::Txo,
                             U16(0x0212) + std::string(8, '\0') + U16(chars) + U16(runBytes) + std::string(4, '\0')};
  };
  std::vector<Xls::XlsRawRecord> text{txo(3, 0), {Xls::Sid::Continue, std::string(1, '\0') + "abc"}};
  XlsObjectPainter::TryBlackText(text, fonts);
  ASSERT_EQ(text.size(), 3u);
  EXPECT_EQ(Formats::LoadU16(text[0].Body, 12), 16);
  const std::uint16_t black = Formats::LoadU16(text[2].Body, 2);
  EXPECT_EQ(text[2].Body, U16(0) + U16(black) + U32(0) + U16(3) + U16(0) + U32(0));
  EXPECT_EQ(Formats::LoadU16(fonts.Font(black), 4), 8);
  EXPECT_EQ(fonts.Font(black).substr(14), fonts.Font(0).substr(14));

  std::vector<Xls::XlsRawRecord> cut{txo(5, 16), {Xls::Sid::Continue, std::string(1, '\0') + "abc"}};
  const auto before = cut;
  EXPECT_THROW(XlsObjectPainter::TryBlackText(cut, fonts), Xls::XlsRecordException);
  EXPECT_EQ(cut, before);
}

TEST(XlsObjectPainterTests, RevealShowsHiddenShapesButNotComments) {
  namespace E = Xls::Escher::Testing;
  using namespace Xls::Testing;
  auto hidden = [](std::uint32_t id) {
    return E::Shape(1, id, E::Record(Xls::Escher::RecordType::Fopt, U16(0x03BF) + U32(0x00020002), 1, 3));
  };
  auto obj = [](std::uint16_t type, std::uint16_t id) {
    return std::string(U16(0x15) + U16(0x12) + U16(type) + U16(id) + U16(0x6011) + std::string(12, '\0') + U32(0));
  };
  const std::string drawing = E::SheetDrawing(hidden(1025) + hidden(1026));
  const std::size_t cut = drawing.size() - hidden(1026).size();
  std::vector<Xls::XlsRawRecord> records{{Xls::Sid::Bof, std::string(16, '\0')},
                                         {Xls::Sid::MsoDrawing, drawing.substr(0, cut)},
                                         {Xls::Sid::Obj, obj(2, 1)},
                                         {Xls::Sid::MsoDrawing, drawing.substr(cut)},
                                         {Xls::Sid::Obj, obj(0x19, 2)},
                                         {Xls::Sid::Eof, ""}};
  EXPECT_EQ(XlsObjectPainter::Reveal(records, false), 0);
  auto after = Xls::XlsDrawingRecords::Load(records);
  ASSERT_TRUE(after);
  auto flags = [&](std::uint32_t id) {
    return EscherPropertyTable::Simple(*after->ShapesById().at(id)->FirstChild(Xls::Escher::RecordType::Fopt), 0x03BF);
  };
  EXPECT_EQ(flags(1025), 0x00020000u);  // shown
  EXPECT_EQ(flags(1026), 0x00020002u);  // the comment keeps its own visibility
  EXPECT_EQ(records.size(), 6u);
}

// A worksheet shape with an Office 2007 blob: its DrawingML is painted
// (its own fill gone, the difference colour in its place) and, on reveal,
// shows what it hid; its legacy properties stay as they were. xlrd and
// LibreOffice read the copy.
TEST(XlsObjectPainterTests, ShapeBlobsArePaintedAndRevealed) {
  const std::string source = Excel::Testing::Fixture("legacy_metro.xls");
  TempFolder folder;
  auto plan = std::make_shared<SheetPaintPlan>();
  plan->ObjectDiffIndexes = ReadOnlyMap<int, ObjectDiffKind>({{0, ObjectDiffKind::Changed}});
  plan->HasDiff = true;
  auto src = WorkbookCrypto::TryOpenLegacyXls(source, std::nullopt);
  ASSERT_TRUE(src);
  const XlsPainter::Copy copy = XlsPainter::Paint(*src, {PlansOf({{"Shapes", plan}}), PaintColors::Default(),
                                                         PaintViewSpec::Default(), PaintRevealSpec::Tidy(), false});
  EXPECT_TRUE(copy.Outcome.Unpainted->empty());
  auto blobOf = [](const std::string& fileBytes) {
    auto book = Xls::XlsBook::Read(*Formats::CompoundFile::Read(fileBytes));
    auto drawing = Xls::XlsDrawingRecords::Load(book.SheetRecords(*book.SheetIndex("Shapes")));
    const EscherRecord* table = drawing->ShapesById().at(1025)->FirstChild(Xls::Escher::RecordType::Fopt);
    auto blob = EscherPropertyTable::ComplexData({table}, Xls::Escher::PropertyId::MetroBlob);
    auto zip = Formats::ZipArchive::FromBytes(std::make_shared<const std::string>(blob.value_or("")));
    std::string xml;
    for (const auto& entry : zip->Entries())
      if (entry.Name == "drs/shapexml.xml") xml = zip->ReadAll(entry, 1 << 20);
    return std::pair{xml, EscherPropertyTable::Simple(*table, 0x0181)};
  };
  const auto [before, fillBefore] = blobOf(Slurp(source));
  const auto [after, fillAfter] = blobOf(copy.Bytes);
  ASSERT_NE(before.find("hidden=\"1\""), std::string::npos);
  EXPECT_EQ(after.find("hidden"), std::string::npos) << after;
  EXPECT_EQ(after.find("123456"), std::string::npos) << after;
  EXPECT_NE(after.find("FFFF00"), std::string::npos) << after;
  EXPECT_EQ(fillAfter, fillBefore);

  const std::string painted = (folder.path / "painted.xls").string();
  XlsPainter::Save(copy.Bytes, painted);
  auto xlrd = RunProgram({"/usr/bin/python3", "-c",
                          "import sys, xlrd\n"
                          "print(xlrd.open_workbook(sys.argv[1], formatting_info=True).sheet_names())\n",
                          painted},
                         folder.path / "xlrd.log");
  ASSERT_TRUE(xlrd);
  EXPECT_EQ(xlrd->Output, "['Shapes']\n");
  ASSERT_TRUE(HasLibreOffice()) << "LibreOffice is not installed: run scripts/setup";
  const std::string profile = "file://" + (folder.path / "profile").string();
  for (const char* format : {"xlsx", "pdf"}) {
    auto converted = RunProgram({"/usr/bin/soffice", "-env:UserInstallation=" + profile, "--headless", "--convert-to",
                                 format, "--outdir", folder.path.string(), painted},
                                folder.path / "soffice.log");
    ASSERT_TRUE(converted);
    ASSERT_EQ(converted->ExitCode, 0) << converted->Output;
  }
  EXPECT_TRUE(std::filesystem::exists(folder.path / "painted.pdf"));
  EXPECT_TRUE(std::filesystem::exists(folder.path / "painted.xlsx"));
}

TEST(XlsObjectPainterTests, OfficeShapeBlobsArePaintedInTheirDrawingMl) {
  auto zip = [](const std::vector<std::pair<std::string, std::string>>& entries) {
    Formats::StringSink sink;
    Formats::ZipWriter writer(sink);
    for (const auto& [name, data] : entries) writer.AddEntry(name, data);
    writer.Finish();
    return sink.Take();
  };
  const std::string shape =
      "<xdr:object xmlns:xdr=\"http://schemas.openxmlformats.org/drawingml/2006/spreadsheetDrawing\" "
      "xmlns:a=\"http://schemas.openxmlformats.org/drawingml/2006/main\"><xdr:sp><xdr:spPr>"
      "<a:prstGeom prst=\"cloud\"/><a:solidFill><a:srgbClr val=\"123456\"/></a:solidFill></xdr:spPr></xdr:sp>"
      "</xdr:object>";
  const std::string blob = zip({{"drawing/drawings/shapeXml.xml", shape}, {"drawing/other.bin", "keep"}});
  auto painted = XlsObjectPainter::TransformMetroBlob(blob, ObjectDiffKind::Changed, PaintColors::Default(), false);
  ASSERT_TRUE(painted);
  auto archive = Formats::ZipArchive::FromBytes(std::make_shared<const std::string>(*painted));
  ASSERT_EQ(archive->Entries().size(), 2u);
  EXPECT_EQ(archive->Entries()[0].Name, "drawing/drawings/shapeXml.xml");
  const std::string xml = archive->ReadAll(archive->Entries()[0], 1 << 20);
  EXPECT_EQ(xml.find("123456"), std::string::npos) << xml;
  EXPECT_NE(xml.find("FFFF00"), std::string::npos) << xml;
  EXPECT_EQ(archive->ReadAll(archive->Entries()[1], 1 << 20), "keep");
  // Nothing to paint, or nothing readable: the blob stays as it is.
  EXPECT_FALSE(
      XlsObjectPainter::TransformMetroBlob(zip({{"a.bin", "x"}}), std::nullopt, PaintColors::Default(), false));
  EXPECT_FALSE(
      XlsObjectPainter::TransformMetroBlob("PK\x03\x04 not a zip", std::nullopt, PaintColors::Default(), false));
  // Revealing: a blob that hides nothing stays as it is; one that cannot be read fails.
  EXPECT_FALSE(XlsObjectPainter::RevealMetroBlob(blob));
  EXPECT_ANY_THROW(XlsObjectPainter::RevealMetroBlob("PK\x03\x04 not a zip"));
}

}  // namespace
}  // namespace Ruvex::Excel
