/*
 * Checks the display texts for chart items, drawn objects and defined names. The chart cases build
 * a SheetChart in memory, pass a ChartItemDiff and a side flag to OfItem, and compare the optional
 * text that comes back. Tests that expect English wording set the language first, because
 * Loc::SetLanguage is a static call whose effect is not tied to one test.
 */
#include <gtest/gtest.h>

#include "Ruvex.Core/Model/ChartDisplayText.h"
#include "Ruvex.Core/Model/NameDisplayText.h"
#include "Ruvex.Core/Model/ObjectDisplayText.h"
#include "Ruvex.Localization/Loc.h"

using namespace Ruvex::Core::Model;
using Ruvex::Core::Comparison::ChartItemDiff;
using Ruvex::Core::Comparison::ChartItemKind;
using Ruvex::Localization::Loc;

namespace {
// Values is fixed, so two series differ only in the number and name passed here.
ChartSeries Series(std::optional<int> number, std::string name = "S") {
  ChartSeries s;
  s.Name = std::move(name);
  s.Values = "Sheet1!$B$2:$B$5";
  s.Number = number;
  return s;
}
}  // namespace

TEST(ChartDisplayText, SeriesNumbersAreMadeUnique) {
  const SheetChart chart(0, 0, std::nullopt, std::nullopt, {}, {Series(0), Series(2), Series(2), Series(std::nullopt)});
  // 0 and the first 2 are kept. The repeated 2 gets 1, the lowest number still free, and the
  // series without a number then gets 3.
  EXPECT_EQ(ChartDisplayText::SeriesNumbers(chart), (std::vector<int>{0, 2, 1, 3}));
  // Index 4 is past the four series, so the index itself comes back.
  EXPECT_EQ(ChartDisplayText::SeriesNumber(chart, 4), 4);
  const SheetChart twice(0, 0, std::nullopt, std::nullopt, {}, {Series(5), Series(5)});
  // The second 5 becomes 0, the lowest free number, and not 6.
  EXPECT_EQ(ChartDisplayText::SeriesNumbers(twice), (std::vector<int>{5, 0}));
}

TEST(ChartDisplayText, ItemTextsPerSide) {
  Loc::SetLanguage("en");
  ChartSeries s = Series(std::nullopt, "Sales");
  s.Labels = {{3, "peak"}};
  s.LabelRange = "Sheet1!$C$2:$C$5";
  const SheetChart chart(0, 0, "Chart 1", std::nullopt, {"X", "Y"}, {s},
                         {SheetObject(SheetObjectKind::Shape, 0, 0, "Total", "rect", 1, 1, std::nullopt, "0-3")});
  // The flag true reads the A index, which is empty for an item that exists only in B, so there is
  // no text.
  EXPECT_FALSE(
      ChartDisplayText::OfItem(ChartItemDiff::Series(ChartItemKind::SeriesOnlyB, std::nullopt, 0), chart, true));
  // A missing title still yields text, unlike a missing index.
  EXPECT_EQ(*ChartDisplayText::OfItem(ChartItemDiff::Of(ChartItemKind::Title), chart, true), "[Title] (none)");
  EXPECT_EQ(*ChartDisplayText::OfItem(ChartItemDiff::Of(ChartItemKind::AxisTitles), chart, false),
            ChartDisplayText::AxisTitlesLabel() + " X, Y");
  // The series has no number, so it resolves to 0 and is shown counting from 1.
  EXPECT_EQ(*ChartDisplayText::OfItem(ChartItemDiff::Series(ChartItemKind::SeriesChanged, 0, 0), chart, true),
            "[Series 1] name:'Sales' values:'Sheet1!$B$2:$B$5'");
  // The diff holds the label's position in the list (0), while the text names the point stored in
  // that label (3).
  EXPECT_EQ(*ChartDisplayText::OfItem(ChartItemDiff::Label(ChartItemKind::DataLabelChanged, 0, 0, 0, 0), chart, true),
            ChartDisplayText::DataLabelLabel(0, 3) + " peak");
  // The series has one label, so position 1 finds nothing.
  EXPECT_FALSE(
      ChartDisplayText::OfItem(ChartItemDiff::Label(ChartItemKind::DataLabelChanged, 0, 0, 1, 1), chart, true));
  EXPECT_EQ(*ChartDisplayText::OfItem(ChartItemDiff::Series(ChartItemKind::LabelRangeChanged, 0, 0), chart, true),
            ChartDisplayText::LabelRangeLabel(0) + " 'Sheet1!$C$2:$C$5'");
  // Strikes 0-3 cover "Tot", the first three units of "Total".
  EXPECT_EQ(*ChartDisplayText::OfItem(ChartItemDiff::Shape(ChartItemKind::ShapeChanged, 0, 0), chart, true),
            ObjectDisplayText::Prefix(chart.Shapes()[0]) + " ~~Tot~~al");
  EXPECT_FALSE(ChartDisplayText::OfItem(ChartItemDiff::Shape(ChartItemKind::ShapeOnlyA, 1, std::nullopt), chart, true));
  ChartItemDiff bad;
  bad.Kind = static_cast<ChartItemKind>(42);
  EXPECT_THROW(ChartDisplayText::OfItem(bad, chart, true), std::out_of_range);
  EXPECT_EQ(ChartDisplayText::OfChart(chart), "[Chart] Chart 1");
}

TEST(ObjectDisplayText, StrikesMoveWithThePrefix) {
  Loc::SetLanguage("en");
  const SheetObject picture(SheetObjectKind::Picture, 0, 0, "", "picture", 1, 1, std::nullopt, std::nullopt);
  const std::string prefix = ObjectDisplayText::Prefix(picture);
  // With no object text the prefix stands alone, without a trailing space.
  EXPECT_EQ(ObjectDisplayText::OfWithStrikes(picture), std::make_pair(prefix, std::optional<std::string>()));
  const SheetObject text(SheetObjectKind::Picture, 0, 0, "abc", "picture", 1, 1, std::nullopt, "1-2");
  const auto [t, strikes] = ObjectDisplayText::OfWithStrikes(text);
  EXPECT_EQ(t, prefix + " abc");
  // The added 1 is the space after the prefix. Strikes count UTF-16 units and size() counts bytes,
  // so the sum holds only for ASCII.
  const int shift = static_cast<int>(prefix.size()) + 1;  // the English prefix is ASCII
  EXPECT_EQ(*strikes, std::to_string(1 + shift) + "-" + std::to_string(2 + shift));
}

TEST(NameDisplayText, AlwaysWithEquals) {
  // The equals sign is added when missing, not doubled when present, and stands alone for an empty
  // reference.
  EXPECT_EQ(NameDisplayText::RefersTo(DefinedName{"N", std::nullopt, "Sheet1!$A$1"}), "=Sheet1!$A$1");
  EXPECT_EQ(NameDisplayText::RefersTo(DefinedName{"N", std::nullopt, "=1"}), "=1");
  EXPECT_EQ(NameDisplayText::RefersTo(DefinedName{"N", std::nullopt, ""}), "=");
}
