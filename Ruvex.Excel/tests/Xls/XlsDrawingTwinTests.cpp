#include <gtest/gtest.h>

#include <map>
#include <sstream>

#include "Ruvex.Excel/ExcelReader.h"
#include "Ruvex.Excel/tests/ReaderTestSupport.h"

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
TEST(XlsDrawingTwinTests, ObjectsAndChartsReadAsTheirPackageTwin) {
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

}  // namespace
}  // namespace Ruvex::Excel
