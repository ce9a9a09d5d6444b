/*
 * Checks the value behaviour of sheet objects, chart series and charts: what their constructors
 * normalize or refuse, how they print, and what counts as equal. Positions are zero-based row and
 * column, so (2, 1) prints as B3.
 */
#include <gtest/gtest.h>

#include "Ruvex.Core/Common/ArgumentErrors.h"
#include "Ruvex.Core/Model/SheetChart.h"
#include "Ruvex.Core/Model/SheetObject.h"

using namespace Ruvex::Core::Model;
using Ruvex::Core::Common::ArgumentOutOfRangeException;

TEST(SheetObject, ValueRecordWithStrikesOnlyOverText) {
  const SheetObject shape(SheetObjectKind::Shape, 2, 1, "Total", "rect", 100, 50, "Box 1", "0-2");
  EXPECT_EQ(shape.ToString(), "B3: Shape(rect) 'Total'");
  EXPECT_EQ(shape.Strikes(), "0-2");
  // Strikes are dropped when there is no text for them to cover.
  EXPECT_EQ(SheetObject(SheetObjectKind::Picture, 0, 0, "", std::nullopt, 0, 0, std::nullopt, "0-2").Strikes(),
            std::nullopt);
  EXPECT_EQ(SheetObject(SheetObjectKind::Picture, 0, 0, "", std::nullopt, 0, 0, std::nullopt, std::nullopt).ToString(),
            "A1: Picture");
  EXPECT_EQ(shape, SheetObject(SheetObjectKind::Shape, 2, 1, "Total", "rect", 100, 50, "Box 1", "0-2"));
  // Only the second size value differs, 51 against 50, and that is enough to make the objects
  // unequal.
  EXPECT_NE(shape, SheetObject(SheetObjectKind::Shape, 2, 1, "Total", "rect", 100, 51, "Box 1", "0-2"));
  EXPECT_THROW(SheetObject(SheetObjectKind::Shape, -1, 0, "", std::nullopt, 0, 0, std::nullopt, std::nullopt),
               ArgumentOutOfRangeException);
}

TEST(ChartSeries, EqualityIgnoresNumberButNotLabelOrder) {
  ChartSeries a{"Sales", "Sheet1!$B$2:$B$5", std::nullopt, {{0, "x"}, {1, "y"}}, std::nullopt, 0};
  ChartSeries b = a;
  b.Number = 3;
  EXPECT_EQ(a, b);
  // Number is left out of equality, so the hash must leave it out too, or equal series could land
  // in different buckets.
  EXPECT_EQ(std::hash<ChartSeries>{}(a), std::hash<ChartSeries>{}(b));
  b.Labels = {{1, "y"}, {0, "x"}};
  EXPECT_NE(a, b);
}

TEST(SheetChart, ListsCompareByIdentity) {
  // Empty name and title become nullopt, and the empty axis title is removed from the list.
  const SheetChart chart(0, 0, "", "", {"", "x"}, {}, {});
  EXPECT_EQ(chart.Name(), std::nullopt);
  EXPECT_EQ(chart.Title(), std::nullopt);
  EXPECT_EQ(chart.AxisTitles(), std::vector<std::string>{"x"});
  EXPECT_TRUE(chart.Shapes().empty());
  EXPECT_EQ(chart.ToString(), "A1: Chart series=0");
  EXPECT_EQ(SheetChart(1, 3, "c", "Sales", {}, {ChartSeries{}, ChartSeries{}}).ToString(),
            "D2: Chart 'Sales' series=2");

  // A copy shares the lists of its source and is equal. A chart built anew from the same arguments
  // has lists of its own and is not.
  const SheetChart copy = chart;
  EXPECT_EQ(chart, copy);
  EXPECT_NE(chart, SheetChart(0, 0, "", "", {"", "x"}, {}, {}));
  EXPECT_THROW(SheetChart(0, -1, "", "", {}, {}), ArgumentOutOfRangeException);
}
