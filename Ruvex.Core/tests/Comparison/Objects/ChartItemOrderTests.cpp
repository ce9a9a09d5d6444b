/*
 * Covers how the items of a chart diff are ordered and how paired indexes are looked up. Each item
 * is reduced to a sort key of a group followed by indexes, and a stable sort on that key gives the
 * final order. The correspondence tests check that a missing index gives an empty result and that
 * the first of several entries wins.
 */
#include <gtest/gtest.h>

#include <limits>

#include "Ruvex.Core/Comparison/Objects/ChartCorrespondence.h"
#include "Ruvex.Core/Comparison/Objects/ChartItemOrder.h"

using namespace Ruvex::Core::Comparison;

TEST(ChartItemOrder, KeysGroupItemsAndIgnoreShapeIndexes) {
  // The largest int stands for a missing index, so an item without an A side sorts after those
  // that have one.
  constexpr int kAbsent = std::numeric_limits<int>::max();
  EXPECT_EQ(ChartItemOrder::Key(ChartItemDiff::Of(ChartItemKind::Title)),
            (ChartItemOrder::SortKey{0, kAbsent, kAbsent, kAbsent}));
  // Indexes 4 and 7 are left out of the key, so shapes tie with each other and a stable sort keeps
  // their incoming order.
  EXPECT_EQ(ChartItemOrder::Key(ChartItemDiff::Shape(ChartItemKind::ShapeChanged, 4, 7)),
            (ChartItemOrder::SortKey{5, 0, 0, 0}));
  // The key holds series A, series B and label A; the B label index 3 does not enter it.
  EXPECT_EQ(ChartItemOrder::Key(ChartItemDiff::Label(ChartItemKind::DataLabelOnlyB, 1, 2, std::nullopt, 3)),
            (ChartItemOrder::SortKey{3, 1, 2, kAbsent}));
  ChartItemDiff bad;
  bad.Kind = static_cast<ChartItemKind>(12);
  EXPECT_THROW(ChartItemOrder::Key(bad), std::out_of_range);
}

TEST(ChartItemOrder, SortsTitleAxesSeriesLabelsRangesThenShapesStably) {
  using K = ChartItemKind;
  const std::vector<ChartItemDiff> items = {
      ChartItemDiff::Shape(K::ShapeOnlyB, std::nullopt, 1),
      ChartItemDiff::Series(K::LabelRangeChanged, 0, 0),
      ChartItemDiff::Label(K::DataLabelChanged, 1, 1, 2, 2),
      ChartItemDiff::Series(K::SeriesOnlyB, std::nullopt, 3),
      ChartItemDiff::Shape(K::ShapeChanged, 0, 0),
      ChartItemDiff::Label(K::DataLabelOnlyA, 1, 1, 0, std::nullopt),
      ChartItemDiff::Series(K::SeriesChanged, 1, 0, ChartSeriesFields::Name),
      ChartItemDiff::Of(K::AxisTitles),
      ChartItemDiff::Series(K::SeriesOnlyA, 0, std::nullopt),
      ChartItemDiff::Of(K::Title),
  };
  // Among the series, A index 0 comes before 1, and the B-only one with no A index comes last. The
  // two labels share series 1, so A label 0 precedes 2.
  const auto sorted = ChartItemOrder::Sort(items);
  std::vector<K> kinds;
  for (const auto& d : sorted) kinds.push_back(d.Kind);
  // Shapes keep the order the shape comparison gave them.
  EXPECT_EQ(kinds, (std::vector<K>{K::Title, K::AxisTitles, K::SeriesOnlyA, K::SeriesChanged, K::SeriesOnlyB,
                                   K::DataLabelOnlyA, K::DataLabelChanged, K::LabelRangeChanged, K::ShapeOnlyB,
                                   K::ShapeChanged}));
}

TEST(ChartCorrespondence, LooksUpFirstEntries) {
  const auto& empty = *ChartCorrespondence::Empty();
  EXPECT_FALSE(empty.SeriesB(0));
  EXPECT_FALSE(empty.LabelB(0, 0));
  EXPECT_FALSE(empty.ShapeB(0));

  // A label 0 is listed twice, with B labels 1 and 2, to show that the lookup returns the first.
  const Ruvex::Core::Common::SharedCollection<IndexPairs> labels(IndexPairs{{0, 1}, {0, 2}});
  const ChartCorrespondence c(ChartCorrespondence::SeriesPairs({{0, 1, labels}, {0, 2, {}}, {1, 0, {}}}),
                              ChartCorrespondence::ShapePairs(IndexPairs{{2, 0}}));
  EXPECT_EQ(c.SeriesB(0), 1);
  EXPECT_EQ(c.SeriesB(1), 0);
  EXPECT_EQ(c.LabelB(0, 0), 1);
  // Series 1 is paired but has no label pairs, so the lookup finds nothing.
  EXPECT_FALSE(c.LabelB(1, 0));
  EXPECT_EQ(c.ShapeB(2), 0);
}
