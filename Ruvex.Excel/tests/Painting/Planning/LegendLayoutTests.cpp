// The legend's layout: sizes, the boxes in drawing order with their texts and
// colours, the per-language font and the three-way descriptions.

#include <gtest/gtest.h>

#include "Ruvex.Excel/Painting/Planning/PaintLegend.h"
#include "Ruvex.Localization/Loc.h"

namespace Ruvex::Excel {
namespace {

using Core::Common::Side;
using Core::Comparison::ThreeWay::ThreeWayClass;
using Localization::Loc;

// Pins the legend's sizes, texts, colours and fonts by asking PaintLegend for them directly, with
// no workbook involved. Boxes are picked by index, so their order is part of what is tested:
// frame, title, heading, then the rows, with two boxes for a single swatch and its text or three
// where a cell and a band swatch stand side by side. The expected texts are English, so the
// fixture sets that language before a test and restores the earlier one afterwards, also when an
// assertion has ended the test early.
class LegendLayoutTests : public ::testing::Test {
 protected:
  void SetUp() override {
    // Has to be read before the switch, or TearDown would restore "en".
    saved_ = Loc::Language();
    Loc::SetLanguage("en");
  }
  void TearDown() override { Loc::SetLanguage(saved_); }

 private:
  std::string saved_;
};

TEST_F(LegendLayoutTests, SizesAndBoxCounts) {
  struct Case {
    PaintLegend Legend;
    double Width, Height;
    int Rows;
    std::size_t Boxes;
  };
  // Heights follow 55 + 26 per row: 3 rows give 133, 5 give 185. Box counts are 3 plus the boxes
  // of the rows: four three-way rows make 3 + 4 * 3 = 15, and the formula row adds 2 for 17.
  const Case cases[] = {
      {PaintLegend::TwoWay(Side::A, false), 300, 133, 3, 9},
      {PaintLegend::TwoWay(Side::B, true), 330, 159, 4, 11},
      {PaintLegend::ThreeWay(ThreeWayBook::O, false), 370, 159, 4, 15},
      {PaintLegend::ThreeWay(ThreeWayBook::O, true), 416, 185, 5, 17},
      {PaintLegend::ThreeWay(ThreeWayBook::A, false), 370, 107, 2, 9},
      {PaintLegend::ThreeWay(ThreeWayBook::B, true), 416, 133, 3, 11},
  };
  for (const Case& c : cases) {
    // Two-way legends have no book and show as -1 in the trace.
    SCOPED_TRACE(c.Legend.Book ? static_cast<int>(*c.Legend.Book) : -1);
    EXPECT_EQ(c.Legend.Width(), c.Width);
    EXPECT_EQ(c.Legend.Height(), c.Height);
    EXPECT_EQ(c.Legend.RowCount(), c.Rows);
    // The text column ends 4 short of the right edge: 330 - 78 - 4 = 248 for the wide two-way
    // legend.
    EXPECT_EQ(c.Legend.TextWidth(), c.Width - c.Legend.TextLeft() - 4);
    EXPECT_EQ(c.Legend.Boxes(PaintColors::Default()).size(), c.Boxes);
  }
  EXPECT_EQ(PaintLegend::ThreeWay(ThreeWayBook::B, false).Side, Side::B);
  // The legend of book O has no side of its own to report and yields A.
  EXPECT_EQ(PaintLegend::ThreeWay(ThreeWayBook::O, false).Side, Side::A);
}

TEST_F(LegendLayoutTests, TwoWayLegendOfSideB) {
  const auto boxes = PaintLegend::TwoWay(Side::B, true).Boxes(PaintColors::Default());
  ASSERT_EQ(boxes.size(), 11u);
  const LegendBox& frame = boxes[0];
  // Members left out of the braces take their defaults, so the comparison also covers what is not
  // written here.
  EXPECT_EQ(frame, (LegendBox{0, 0, 330, 159, "FFFFFF", 0.8, "000000", 1.5, std::nullopt}));
  EXPECT_EQ(boxes[1].Text, "[Ruvex 2-way diff]");
  EXPECT_EQ(boxes[2].Text, "Legend");
  EXPECT_EQ(boxes[2].FontPt, 14);
  EXPECT_TRUE(boxes[2].Bold);
  // Swatch and description per row, rows 26 points apart from y = 50.
  const std::pair<const char*, const char*> rows[] = {{"FFFF00", "... Cells that differ"},
                                                      {"FF8080", "... Rows/columns only in B"},
                                                      {"99CCFF", "... Moved rows/columns"},
                                                      {"FFFFFF", "... Formula cells with no saved result"}};
  // Row i has its swatch at 3 + 2 * i and its text right after; the last row uses boxes 9 and 10
  // of the 11.
  for (int i = 0; i < 4; ++i) {
    const LegendBox& swatch = boxes[3 + 2 * i];
    const LegendBox& text = boxes[4 + 2 * i];
    // The last flag is set for the formula row alone, which is told apart by dots on white and not
    // by a colour.
    EXPECT_EQ(swatch, (LegendBox{24, 50.0 + 26 * i, 40, 19, rows[i].first, 1, "A6A6A6", 0.75, std::nullopt, "000000",
                                 10.5, false, false, i == 3}));
    EXPECT_EQ(text, (LegendBox{78, 50.0 + 26 * i, 248, 19, std::nullopt, 1, std::nullopt, 0, rows[i].second}));
  }
  // Box 6 is the text of the second row, 4 + 2 * 1.
  EXPECT_EQ(PaintLegend::TwoWay(Side::A, false).Boxes(PaintColors::Default())[6].Text, "... Rows/columns only in A");
}

TEST_F(LegendLayoutTests, ThreeWayRowsRepeatTheSheetsTones) {
  const auto a = PaintLegend::ThreeWay(ThreeWayBook::A, false).Boxes(PaintColors::Default());
  ASSERT_EQ(a.size(), 9u);
  // Row of class A, then the conflict row: cell swatch, band swatch, description.
  EXPECT_EQ(a[3], (LegendBox{24, 50, 46, 19, "FFA7A7", 1, "A6A6A6", 0.75, "Black", "000000", 10.5, false, true}));
  // The band swatch starts 4 after the cell swatch ends (24 + 46 = 70), and the text at 163 starts
  // 14 after the band ends at 149.
  EXPECT_EQ(a[4], (LegendBox{74, 50, 75, 19, "FFE1E1", 1, "A6A6A6", 0.75, "Black", "000000", 10.5, false, true}));
  EXPECT_EQ(a[5].Text, "... Changed");
  EXPECT_EQ(a[5].X, 163);
  EXPECT_EQ(a[5].W, 203);
  // The conflict row keeps the fill of the changed row; only the sample text and its colour turn
  // red.
  EXPECT_EQ(a[6], (LegendBox{24, 76, 46, 19, "FFA7A7", 1, "A6A6A6", 0.75, "Red", "FF0000", 10.5, false, true}));
  EXPECT_EQ(a[8].Text, "... Changed (conflicts with B)");
  const auto b = PaintLegend::ThreeWay(ThreeWayBook::B, true).Boxes(PaintColors::Default());
  EXPECT_EQ(b[6].Fill, "A9CCF5");
  EXPECT_EQ(b[8].Text, "... Changed (conflicts with A)");
  // The two class rows take boxes 3 to 8. The formula row has no band swatch, so its text follows
  // directly at 10.
  EXPECT_TRUE(b[9].Dots);
  EXPECT_FALSE(b[9].Text);
  EXPECT_EQ(b[10].Text, "... Formula cells with no saved result");

  const auto o = PaintLegend::ThreeWay(ThreeWayBook::O, false).Boxes(PaintColors::Default());
  // The last two rows share their tones, so only their descriptions tell them apart.
  const char* cellTones[] = {"FFA7A7", "A9CCF5", "D9C6F0", "D9C6F0"};
  const char* bandTones[] = {"FFE1E1", "E1EEFC", "F0E8FA", "F0E8FA"};
  for (int i = 0; i < 4; ++i) {
    EXPECT_EQ(o[3 + 3 * i].Fill, cellTones[i]);
    EXPECT_EQ(o[4 + 3 * i].Fill, bandTones[i]);
  }
  // Text of the fourth row: 5 + 3 * 3.
  EXPECT_EQ(o[14].Text, "... A and B differ (conflict)");
}

TEST_F(LegendLayoutTests, FontsAndDescriptions) {
  EXPECT_EQ(PaintLegend::FontFor("en"), PaintLegend::FontFor("ja"));
  EXPECT_EQ(PaintLegend::FontFor("en").Name, "BIZ UDPゴシック");
  EXPECT_EQ(PaintLegend::FontFor("zh"), (LegendFont{"Microsoft YaHei UI", "020B0503020204020204", 34, 134, "zh-CN"}));
  // The language code is matched whole: "zh-CN" does not get the font of "zh" but falls back to
  // the default, as the empty code does.
  EXPECT_EQ(PaintLegend::FontFor("zh-CN").Name, "BIZ UDPゴシック");
  EXPECT_EQ(PaintLegend::FontFor("").Lang, "ja-JP");

  struct Case {
    ThreeWayClass Class;
    ThreeWayBook Book;
    const char* Key;
  };
  // Books A and B name the other book in a conflict and use the plain changed text for Same, while
  // O has a text for Same. An unverified conflict reads like a confirmed one.
  const Case cases[] = {
      {ThreeWayClass::Conflict, ThreeWayBook::A, "Legend3.ChangedConflictWithB"},
      {ThreeWayClass::ConflictUnverified, ThreeWayBook::B, "Legend3.ChangedConflictWithA"},
      {ThreeWayClass::Same, ThreeWayBook::A, "Legend3.Changed"},
      {ThreeWayClass::AUnknown, ThreeWayBook::O, "Legend3.A"},
      {ThreeWayClass::BUnknown, ThreeWayBook::O, "Legend3.B"},
      {ThreeWayClass::Same, ThreeWayBook::O, "Legend3.Same"},
      {ThreeWayClass::ConflictUnverified, ThreeWayBook::O, "Legend3.Conflict"},
  };
  // Description returns the key of the text, not the translated text, so this check does not
  // depend on the language.
  for (const Case& c : cases) EXPECT_EQ(PaintLegend::Description(c.Class, c.Book), c.Key);
}

}  // namespace
}  // namespace Ruvex::Excel
