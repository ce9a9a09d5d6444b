/*
 * Pins down the colour values and small lookups that paint plans are made of. The first two tests
 * fix the text form of a fill, the conversions between colour notations and the tone picked for a
 * book and a class. The last one fills a plan by hand and checks that lookups return its own
 * paints where it has them and the caller's colour elsewhere.
 */
#include <gtest/gtest.h>

#include "Ruvex.Excel/Painting/Planning/PaintTones.h"
#include "Ruvex.Excel/Painting/Planning/SheetPaintPlan.h"
#include "Ruvex.Excel/Painting/Planning/ThreeWayPaintColors.h"
#include "Ruvex.Excel/tests/Painting/PaintTestSupport.h"

namespace Ruvex::Excel {
namespace {

using Core::Comparison::ThreeWay::ThreeWayClass;

// A fill text is a colour, optionally followed by "|R" for red text. Either part may be missing:
// "|R" gives an empty colour with the flag set, and an empty text gives neither.
TEST(PaintPlanTests, FillTextsAndRgbConversions) {
  EXPECT_EQ(ClassPaint::Parse("|R"), std::make_pair(std::string(), true));
  EXPECT_EQ(ClassPaint::Parse("R"), std::make_pair(std::string("R"), false));
  EXPECT_EQ(ClassPaint::Parse(""), std::make_pair(std::string(), false));
  EXPECT_EQ(ClassPaint::Parse("FFFF6060|R"), std::make_pair(std::string("FFFF6060"), true));
  EXPECT_EQ(PaintTones::Rgb("FFFFFF00"), "FFFF00");
  // Only an eight-character colour loses its first two characters. Texts of six, seven or nine
  // characters come back as they are.
  for (const char* unchanged : {"FF0000", "FFFFFFF", "FFFFFFFFF"}) EXPECT_EQ(PaintTones::Rgb(unchanged), unchanged);
  EXPECT_EQ(PaintColors::ToHtml("FF99CCFF"), "#99CCFF");
  // The palette is initialised by position, so reordering the fields of PaintColors would shift
  // these values.
  EXPECT_EQ(PaintColors::Default(),
            (PaintColors{"FFFFFF00", "FFFF8080", "FFFFFF00", "FF00FFFF", "FF99CCFF", "FFFF9900"}));
}

TEST(PaintPlanTests, ThreeWayTonesFollowBookAndClass) {
  using B = ThreeWayBook;
  // On O the class picks the tone: BUnknown gives B's blue and AUnknown gives A's red. On A and B
  // the book decides, so even class A on book B gives B's blue.
  struct Case {
    std::string tone;
    std::string expected;
  } cases[] = {
      {ThreeWayPaintColors::Cell(ThreeWayClass::Conflict, B::A), "FFFFA7A7"},
      {ThreeWayPaintColors::Cell(ThreeWayClass::Conflict, B::O), "FFD9C6F0"},
      {ThreeWayPaintColors::Cell(ThreeWayClass::BUnknown, B::O), "FFA9CCF5"},
      {ThreeWayPaintColors::Cell(ThreeWayClass::AUnknown, B::O), "FFFFA7A7"},
      {ThreeWayPaintColors::Cell(ThreeWayClass::A, B::B), "FFA9CCF5"},
      {ThreeWayPaintColors::Band(ThreeWayClass::Same, B::O), "FFF0E8FA"},
      {ThreeWayPaintColors::Band(ThreeWayClass::B, B::O), "FFE1EEFC"},
      {ThreeWayPaintColors::Tab(ThreeWayClass::ConflictUnverified, B::B), "FF6EA8F0"},
      {ThreeWayPaintColors::Tab(ThreeWayClass::Conflict, B::O), "FFA98BDB"},
      {ThreeWayPaintColors::Tab(ThreeWayClass::Same, B::O), "FFD9C6F0"},
  };
  for (const Case& c : cases) EXPECT_EQ(c.tone, c.expected);
  const auto& all = ThreeWayPaintColors::AllTones();
  // Copied into vectors so that the order of the tones is checked as well as their values.
  EXPECT_EQ(std::vector<std::string>(all.begin(), all.end()),
            (std::vector<std::string>{"FFFFA7A7", "FFA9CCF5", "FFD9C6F0", "FFFFE1E1", "FFE1EEFC", "FFF0E8FA",
                                      "FFA98BDB", "FFFF6060", "FF6EA8F0", "FFC00000", "FF4472C4", "FF7030A0"}));
}

TEST(PaintPlanTests, PlanLookupsFallBackToTheTwoWayColours) {
  SheetPaintPlan plan;
  plan.CellPaints = ReadOnlyMap<std::string, ClassPaint>({{"B2", ClassPaint{"FFFF6060", true}}});
  plan.RowPaints = ReadOnlyMap<int, ClassPaint>({{3, ClassPaint{"FFE1EEFC", false}}});
  plan.ObjectPaints = ReadOnlyMap<int, ClassPaint>({{1, ClassPaint{"FFA9CCF5", true}}});
  EXPECT_EQ(plan.CellFill("B2", "FFFFFF00"), "FFFF6060|R");
  EXPECT_EQ(plan.CellFill("B3", "FFFFFF00"), "FFFFFF00");
  EXPECT_EQ(plan.RowFill(3, "x"), "FFE1EEFC");
  // Row 3 has a paint but column 3 has none. Rows and columns are looked up in separate maps, so
  // the fallback comes back.
  EXPECT_EQ(plan.ColumnFill(3, "x"), "x");
  const PaintColors& colors = PaintColors::Default();
  EXPECT_EQ(plan.ObjectColors(0, colors), colors);
  PaintColors own = plan.ObjectColors(1, colors);
  // An object's own paint replaces both the difference and the redundant colour, so it shows in
  // one tone whatever its kind of difference. The other colours, such as Moved, are kept from the
  // palette passed in.
  EXPECT_EQ(own.DiffCell, "FFA9CCF5");
  EXPECT_EQ(own.Redundant, "FFA9CCF5");
  EXPECT_EQ(own.Moved, colors.Moved);

  ChartPaint chart;
  // Without shape paints there is no plan for the shapes inside a chart, and callers have to
  // expect null.
  EXPECT_EQ(chart.ShapePlan(), nullptr);
  chart.ShapePaints = plan.ObjectPaints;
  ASSERT_NE(chart.ShapePlan(), nullptr);
  EXPECT_TRUE(chart.ShapePlan()->ObjectPaints.IsSameAs(plan.ObjectPaints));
  EXPECT_EQ(SheetPaintPlan{}, SheetPaintPlan{});  // default collections are the shared empties
}

}  // namespace
}  // namespace Ruvex::Excel
