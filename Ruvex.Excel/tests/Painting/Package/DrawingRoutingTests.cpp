/*
 * Tests how the parts behind a sheet's drawing are traced to the objects a user knows and to the
 * paint of their charts. A fixture workbook covers the normal path, and a zip built in memory
 * covers a drawing that cannot be parsed. CollectOwners fills a PartOwners, while
 * CollectChartParts adds to maps that the caller keeps across calls, so a later call must not undo
 * what an earlier one found.
 */
#include <fcntl.h>
#include <gtest/gtest.h>

#include "Ruvex.Core/Common/CaughtFailures.h"
#include "Ruvex.Excel/Formats/ZipSink.h"
#include "Ruvex.Excel/Formats/ZipWriter.h"
#include "Ruvex.Excel/Painting/Package/DrawingRouting.h"

namespace Ruvex::Excel {
namespace {

using Formats::ZipArchive;

std::unique_ptr<ZipArchive> Open(const std::string& fixture) {
  return ZipArchive::FromDescriptor(::open((std::string(RUVEX_FIXTURES_DIR) + "/" + fixture).c_str(), O_RDONLY));
}

const std::string kDrawing = "xl/drawings/drawing1.xml";
const std::string kChart = "xl/charts/chart1.xml";

TEST(DrawingRoutingTests, OwnersAreTheObjectsAndChartsTheUserKnows) {
  auto package = Open("drawing_libreoffice.xlsx");
  PartOwners owners;
  DrawingRouting::CollectOwners(*package, "Shapes", kDrawing, owners);
  EXPECT_EQ(owners.Of(kDrawing), (std::vector<UnpaintedElement>{{"Shapes", "Box"},
                                                                {"Shapes", "Round"},
                                                                {"Shapes", "Link"},
                                                                {"Shapes", "Log.UnpaintedItem.Shapes"},
                                                                {"Shapes", "Dot"}}));
  EXPECT_EQ(owners.Of(kChart), (std::vector<UnpaintedElement>{{"Shapes", "Log.UnpaintedItem.Chart"}}));
  // A part nobody registered gives one default element, not an empty list.
  EXPECT_EQ(owners.Of("xl/other.xml"), (std::vector<UnpaintedElement>{UnpaintedElement{}}));

  // The first Replace swaps out the nameless placeholder, the second adds another name, and the
  // repeated one adds no duplicate.
  PartOwners placeholders;
  placeholders.Add("p", {"S", std::nullopt});
  placeholders.Replace("p", {"S", "first"});
  placeholders.Replace("p", {"S", "second"});
  placeholders.Replace("p", {"S", "first"});
  EXPECT_EQ(placeholders.Of("p"), (std::vector<UnpaintedElement>{{"S", "first"}, {"S", "second"}}));
}

TEST(DrawingRoutingTests, ChartsAreRoutedWithThePaintOfTheirFrame) {
  auto package = Open("drawing_libreoffice.xlsx");
  ChartPaintMap charts, userShapes;
  DrawingRouting::CollectChartParts(*package, kDrawing, nullptr, charts, userShapes);
  ASSERT_EQ(charts.size(), 1u);
  // The entry exists but holds no paint.
  EXPECT_FALSE(charts.at(kChart));  // neutralised only

  ChartPaint paint;
  paint.TitleChanged = true;
  const ReadOnlyMap<int, ChartPaint> paints({{0, paint}});
  DrawingRouting::CollectChartParts(*package, kDrawing, &paints, charts, userShapes);
  ASSERT_TRUE(charts.at(kChart));
  EXPECT_EQ(*charts.at(kChart), paint);
  DrawingRouting::CollectChartParts(*package, kDrawing, nullptr, charts, userShapes);
  EXPECT_TRUE(charts.at(kChart));  // a paint is never replaced by none
  EXPECT_TRUE(userShapes.empty());

  // The name is taken from a cNvPr one level below a child of the object; the first one found
  // wins.
  EXPECT_EQ(DrawingRouting::CNvPrName(
                *Formats::LoadXmlTree("<sp><nv><cNvPr name=\"n\"/></nv><x><cNvPr name=\"m\"/></x></sp>")),
            "n");
  // A cNvPr directly under the object does not count.
  EXPECT_EQ(DrawingRouting::CNvPrName(*Formats::LoadXmlTree("<sp><cNvPr name=\"n\"/></sp>")), std::nullopt);
}

TEST(DrawingRoutingTests, ADrawingThatCannotBeReadKeepsItsPlaceholderOwner) {
  Formats::StringSink sink;
  {
    Formats::ZipWriter zip(sink);
    zip.AddEntry(kDrawing, "<wsDr><unclosed></wsDr>");
    // Finish writes the zip's directory, without which the bytes could not be opened as an
    // archive.
    zip.Finish();
  }
  auto package = ZipArchive::FromBytes(std::make_shared<const std::string>(sink.Take()));
  std::vector<std::string> tags;
  Core::Common::CaughtFailures::SetHandler([&](std::exception_ptr, std::string_view tag) { tags.emplace_back(tag); });
  PartOwners owners;
  DrawingRouting::CollectOwners(*package, "S", kDrawing, owners);
  ChartPaintMap charts, userShapes;
  DrawingRouting::CollectChartParts(*package, kDrawing, nullptr, charts, userShapes);
  // The handler refers to the local tags, so it must go before the test ends.
  Core::Common::CaughtFailures::SetHandler({});
  EXPECT_EQ(tags, (std::vector<std::string>{"Excel.PaintOwners", "Excel.PaintCharts"}));
  // The owner without a name survives the failure, so the sheet can still be reported for this
  // part.
  EXPECT_EQ(owners.Of(kDrawing), (std::vector<UnpaintedElement>{{"S", std::nullopt}}));
  EXPECT_TRUE(charts.empty());
}

}  // namespace
}  // namespace Ruvex::Excel
