#include <gtest/gtest.h>

#include <map>
#include <sstream>

#include "Ruvex.Excel/ExcelReader.h"
#include "Ruvex.Excel/tests/ReaderTestSupport.h"
#include "Ruvex.Excel/tests/TempFolder.h"
#include "Ruvex.Excel/tests/Xls/BiffTestBuilder.h"
#include "Ruvex.Excel/tests/Xls/Escher/EscherTestBuilder.h"

namespace Ruvex::Excel {
namespace {

using Excel::Testing::Fixture;
using Excel::Testing::ReportedTags;
using SheetPtr = ExcelReader::SheetPtr;

std::vector<SheetPtr> ReadBook(const std::string& path) {
  BookReadDiagnostics diagnostics = BookReadDiagnostics::Empty();
  bool uses1904 = false;
  return ExcelReader::ReadSheets(path, true, std::nullopt, diagnostics, uses1904);
}

std::string DescribeDrawn(const Core::Model::SheetObject& o) {
  std::ostringstream os;
  os << o.Address() << " " << Core::Model::ToString(o.Kind()) << "(" << o.Geometry().value_or("-") << ") '"
     << o.Name().value_or("-") << "' [" << o.Text() << "] s=" << o.Strikes().value_or("-");
  return os.str();
}

std::string DescribeDrawn(const Core::Model::SheetChart& c) {
  std::ostringstream os;
  os << c.Address() << " '" << c.Name().value_or("-") << "' title=" << c.Title().value_or("-") << " axes=";
  for (const auto& a : c.AxisTitles()) os << "[" << a << "]";
  for (const auto& s : c.Series()) {
    os << " {name=" << s.Name.value_or("-") << " values=" << s.Values.value_or("-")
       << " categories=" << s.Categories.value_or("-") << " labels=";
    for (const auto& l : s.Labels) os << l.Point << ":" << l.Content.value_or("-") << ";";
    os << "}";
  }
  for (const auto& shape : c.Shapes()) os << " shape=" << DescribeDrawn(shape);
  return os.str();
}

// Sheet name → the description of each object and chart.
std::map<std::string, std::vector<std::string>> Drawn(const std::vector<SheetPtr>& sheets) {
  std::map<std::string, std::vector<std::string>> out;
  for (const SheetPtr& s : sheets) {
    auto& items = out[s->Name()];
    if (s->ObjectsUnreadable()) items.push_back("objects unreadable");
    if (s->ChartsUnreadable()) items.push_back("charts unreadable");
    if (s->Objects()) {
      for (const auto& o : *s->Objects()) items.push_back("object " + DescribeDrawn(o));
    }
    if (s->Charts()) {
      for (const auto& c : *s->Charts()) items.push_back("chart " + DescribeDrawn(c));
    }
  }
  return out;
}

// LibreOffice saved each pair of files from one document: the objects and
// charts read from the .xls equal those read from the .xlsx, apart from what
// the writer keeps only in one format, listed with what the .xls gives.
TEST(XlsReaderDrawingTests, ObjectsAndChartsReadAsTheirPackageTwin) {
  struct Forced {
    std::string Sheet;
    std::size_t Item;
    std::string Legacy;
  };
  const struct {
    const char* Name;
    std::vector<Forced> Differences;
  } books[] = {
      {"legacy_drawing",
       {
           // The package gives the grouped shapes an empty name; the .xls no name at all.
           {"Shapes", 3, "object C8 Shape(rect) '-' [one] s=-"},
           {"Shapes", 4, "object C8 Shape(rect) '-' [two] s=-"},
           // The data label of its own text (a text run and a value field) is
           // not written into the .xls.
           {"Shapes", 7,
            "chart D15 '-' title=Visits by month axes=[Month][Visits] {name==Shapes!$B$11 "
            "values==Shapes!$B$12:$B$14 categories==Shapes!$A$12:$A$14 labels=}"},
       }},
      // Notes are no objects. A chart sheet of an .xls holds its chart with
      // no drawing object around it, so without the frame's name.
      {"legacy_twin",
       {{"Chart", 0, "chart A1 '-' title=- axes= {name=- values==Formulas!$A$1:$A$5 categories=- labels=}"}}},
      {"legacy_charts",
       {
           // Chart names are not written into the .xls.
           {"Data", 0,
            "chart E2 '-' title=Sales and cost axes=[Month][Amount] {name==Data!B1 values==Data!$B$2:$B$5 "
            "categories==Data!$A$2:$A$5 labels=} {name==Data!C1 values==Data!$C$2:$C$5 "
            "categories==Data!$A$2:$A$5 labels=}"},
           // The series name typed into the chart becomes a #N/A formula in the .xls.
           {"Data", 1,
            "chart E20 '-' title=Cost by sales axes= {name==#N/A values==Data!$C$2:$C$5 "
            "categories==Data!$B$2:$B$5 labels=}"},
           {"Pie", 0,
            "chart A1 '-' title=Share axes= {name==Data!B1 values==Data!$B$2:$B$5 categories==Data!$A$2:$A$5 "
            "labels=}"},
       }},
  };
  for (const auto& book : books) {
    ReportedTags tags;
    const auto legacy = Drawn(ReadBook(Fixture(std::string(book.Name) + ".xls")));
    auto expected = Drawn(ReadBook(Fixture(std::string(book.Name) + ".xlsx")));
    for (const Forced& f : book.Differences) {
      ASSERT_LT(f.Item, expected[f.Sheet].size()) << book.Name << " " << f.Sheet;
      expected[f.Sheet][f.Item] = f.Legacy;
    }
    EXPECT_EQ(legacy, expected) << book.Name;
    EXPECT_TRUE(tags.Tags().empty()) << book.Name;
  }
  // LibreOffice writes openpyxl's chart sheet into both files as a worksheet holding the chart.
  EXPECT_EQ(ExcelReader::ReadSheetInfos(Fixture("legacy_charts.xls")),
            ExcelReader::ReadSheetInfos(Fixture("legacy_charts.xlsx")));
}

using namespace Xls::Testing;
namespace EscherBuild = Xls::Escher::Testing;

std::string Drawing(const std::string& escher) { return Rec(0x00EC, escher); }
std::string ObjRecord(std::uint16_t type, std::uint16_t id) {
  return Rec(0x005D, U16(0x15) + U16(0x12) + U16(type) + U16(id) + std::string(14, '\0') + U32(0));
}
// A text box's TXO with its text and formatting runs (font 0, then the struck
// font 5 from `struckFrom` on).
std::string TextBox(const std::string& text, std::uint16_t struckFrom) {
  const std::uint16_t n = static_cast<std::uint16_t>(text.size());
  return Rec(0x01B6, U16(0x0212) + std::string(8, '\0') + U16(n) + U16(24) + U32(0)) +
         Rec(0x003C, std::string(1, '\0') + text) +
         Rec(0x003C, U16(0) + U16(0) + U32(0) + U16(struckFrom) + U16(5) + U32(0) + U16(n) + U16(0) + U32(0));
}
std::string ChartRecord(std::uint16_t sid, const std::string& body = "") { return Rec(sid, body); }
// AI of a series: id, literal (1) or reference (2), formula tokens.
std::string AiRecord(int id, int type, const std::string& tokens = "") {
  return Rec(0x1051, std::string{static_cast<char>(id), static_cast<char>(type)} + std::string(4, '\0') +
                         U16(static_cast<std::uint16_t>(tokens.size())) + tokens);
}
std::string SeriesTextRecord(const std::string& latin1) {
  return Rec(0x100D, U16(0) + std::string(1, static_cast<char>(latin1.size())) + std::string(1, '\0') + latin1);
}
// The records of a chart from CHART on: one series of literal values 1 and 2
// (or of `valueTokens` when given) and a title.
std::string ChartBody(const std::string& title, const std::string& valueTokens = "") {
  const std::string begin = ChartRecord(0x1033), end = ChartRecord(0x1034);
  std::string values = valueTokens.empty() ? AiRecord(1, 1) : AiRecord(1, 2, valueTokens);
  return ChartRecord(0x1002, std::string(16, '\0')) + begin + ChartRecord(0x1003, std::string(12, '\0')) + begin +
         AiRecord(0, 1) + SeriesTextRecord("Sales") + values + end + ChartRecord(0x1025, std::string(32, '\0')) +
         begin + SeriesTextRecord(title) + ChartRecord(0x1027, U16(1) + U16(0) + U16(0)) + end +
         ChartRecord(0x1065, U16(1)) + Number(0, 0, 1) + Number(1, 0, 2) + end;
}

struct SyntheticBook {
  std::string SheetDrawing;  // the worksheet's drawing bytes
  std::string ChartTokens;   // the embedded chart's value formula, literal when empty
};

std::string SyntheticStream(const SyntheticBook& book) {
  std::string s = Bof(0x0005);
  for (int i = 0; i < 5; ++i) s += Font(i == 4);
  s += Xf(0) + BoundSheet("Data") + BoundSheet("Graph", 2) + Eof();
  // A worksheet with a text box and an embedded chart whose drawing holds a text box of its own.
  const std::string chartDrawing =
      EscherBuild::SheetDrawing(EscherBuild::Shape(202, 2049, EscherBuild::Fopt("Inner") + EscherBuild::Anchor(0, 0)));
  s += Bof(0x0010) + Number(0, 0, 7) + Drawing(book.SheetDrawing) + ObjRecord(6, 1) + TextBox("outer box", 6) +
       ObjRecord(5, 2) + Bof(0x0020) + Drawing(chartDrawing) + ObjRecord(6, 1) + TextBox("in chart", 3) +
       ChartBody("Embedded", book.ChartTokens) + Eof() + Eof();
  // A chart sheet.
  s += Bof(0x0020) + ChartBody("Own") + Eof();
  return s;
}

const std::string kSheetDrawing =
    EscherBuild::SheetDrawing(EscherBuild::Shape(202, 1025, EscherBuild::Fopt("Memo") + EscherBuild::Anchor(1, 1)) +
                              EscherBuild::Shape(201, 1026, EscherBuild::Fopt("Chart 9") + EscherBuild::Anchor(10, 3)));

TEST(XlsReaderDrawingTests, TextBoxesEmbeddedChartsAndChartSheets) {
  Excel::Testing::TempFolder dir;
  ReportedTags tags;
  const auto sheets = ReadBook(dir.File("book.xls", XlsFile(SyntheticStream({kSheetDrawing, ""}))));
  const auto drawn = Drawn(sheets);
  EXPECT_EQ(drawn.at("Data"),
            (std::vector<std::string>{
                "object B2 Shape(rect) 'Memo' [outer box] s=6-9",
                "chart D11 'Chart 9' title=Embedded axes= {name=Sales values={1,2} categories=- labels=} "
                "shape=A1 Shape(rect) 'Inner' [in chart] s=3-8"}));
  EXPECT_EQ(drawn.at("Graph"),
            (std::vector<std::string>{"chart A1 '-' title=Own axes= {name=Sales values={1,2} categories=- labels=}"}));
  EXPECT_EQ(sheets[1]->Kind(), Core::Model::SheetKind::ChartSheet);
  EXPECT_TRUE(tags.Tags().empty());
  // One sheet by name reads the same drawing.
  const auto one = ExcelReader::ReadSheet(dir.Path("book.xls"), "Data", true);
  EXPECT_EQ(Drawn({one}).at("Data"), drawn.at("Data"));
}

// A damaged drawing or chart leaves the cells read and marks only its own part unreadable.
TEST(XlsReaderDrawingTests, DamagedDrawingsAndChartsAreUnreadableParts) {
  Excel::Testing::TempFolder dir;
  std::string deep;
  for (int i = 0; i < 200; ++i) deep += U16(0x000F) + U16(0xF003) + U32(0xFFFFFFFFu);
  const std::string unknownToken(1, '\x7F');
  const struct {
    const char* Label;
    SyntheticBook Book;
    bool ObjectsUnreadable, ChartsUnreadable;
    std::vector<std::string> Tags;
  } cases[] = {
      // Nesting too deep for the objects, and for the chart anchors read from the same drawing.
      {"deep nesting", {deep, ""}, true, true, {"Excel.Xls.ReadObjects", "Excel.Xls.ReadCharts"}},
      {"unknown formula token", {kSheetDrawing, unknownToken}, false, true, {"Excel.Xls.ReadCharts"}},
  };
  for (const auto& c : cases) {
    ReportedTags tags;
    BookReadDiagnostics diagnostics = BookReadDiagnostics::Empty();
    bool uses1904 = false;
    const auto sheets =
        ExcelReader::ReadSheets(dir.File(std::string(c.Label) + ".xls", XlsFile(SyntheticStream(c.Book))), true,
                                std::nullopt, diagnostics, uses1904);
    ASSERT_EQ(sheets.size(), 2u) << c.Label;
    const auto& data = *sheets[0];
    EXPECT_EQ(Excel::Testing::At(data, "A1")->Content(), "7") << c.Label;
    EXPECT_EQ(data.ObjectsUnreadable(), c.ObjectsUnreadable) << c.Label;
    EXPECT_EQ(data.Objects() == nullptr, c.ObjectsUnreadable) << c.Label;
    EXPECT_EQ(data.ChartsUnreadable(), c.ChartsUnreadable) << c.Label;
    EXPECT_FALSE(sheets[1]->ChartsUnreadable()) << c.Label;
    EXPECT_EQ(tags.Tags(), c.Tags) << c.Label;
  }
}

}  // namespace
}  // namespace Ruvex::Excel
