/*
 * Checks the order in which file pairs are taken, how a relative label is split into folder and
 * separator, and how a weighted cursor cuts one progress range into consecutive slices.
 */
#include <gtest/gtest.h>

#include <vector>

#include "Ruvex.UseCase/Runners/Folders/FilePairBatch.h"
#include "Ruvex.UseCase/Runners/Folders/WeightedProgressCursor.h"

using Ruvex::Core::Matching::Correspondence;
using Ruvex::UseCase::FilePairBatch;
using Ruvex::UseCase::WeightedProgressCursor;

TEST(FilePairOrder, MatchedAndOnlyAFirstByNameThenOnlyB) {
  const std::vector<std::string> a{"b.xlsx", "A.xlsx"};
  const std::vector<std::string> b{"a.xlsx", "A.xlsx"};
  const Ruvex::Core::Matching::Pairing pairs{Correspondence{0, -1}, Correspondence{-1, 0}, Correspondence{1, 1}};
  // The pairs with an A file sort by its name ignoring case: A.xlsx before b.xlsx. The file a.xlsx
  // exists in B alone and comes last despite its name.
  EXPECT_EQ(FilePairBatch::InCliOrder(pairs, a, b),
            (Ruvex::Core::Matching::Pairing{Correspondence{1, 1}, Correspondence{0, -1}, Correspondence{-1, 0}}));
  // Names equal ignoring case keep their pairing order.
  const std::vector<std::string> c{"X.xlsx", "x.xlsx"};
  const Ruvex::Core::Matching::Pairing tie{Correspondence{1, -1}, Correspondence{0, -1}};
  EXPECT_EQ(FilePairBatch::InCliOrder(tie, c, {}), tie);
}

TEST(FilePairOrder, RelativeFolderAndSeparatorOfALabel) {
  EXPECT_EQ(FilePairBatch::RelDir(std::string("./")), "");
  EXPECT_EQ(FilePairBatch::RelSeparator(std::string("./")), "/");
  EXPECT_EQ(FilePairBatch::RelDir(std::string(".\\sub\\dir")), "sub\\dir");
  // The separator is taken from the label itself, not from the platform.
  EXPECT_EQ(FilePairBatch::RelSeparator(std::string(".\\sub")), "\\");
  EXPECT_EQ(FilePairBatch::RelDir(std::nullopt), "");
  EXPECT_EQ(FilePairBatch::RelSeparator(std::nullopt), "");
  EXPECT_EQ(FilePairBatch::RelSeparator(std::string(".")), "");
}

TEST(WeightedProgress, SlicesFollowWeightsAndNeverOverlap) {
  std::vector<double> seen;
  Ruvex::Core::Common::ProgressFunction sink([&](double v) { seen.push_back(v); });
  WeightedProgressCursor cursor(&sink, 300, 0, 0.97);
  auto first = cursor.Take(100);
  ASSERT_TRUE(first);
  // 100 of 300 units end a third of the way into the range 0 to 0.97.
  first->Report(1.0);
  auto negative = cursor.Take(-5);  // counts as nothing
  negative->Report(1.0);
  auto second = cursor.Take(500);  // beyond the total: stays at the end
  // With 100 units used, the slice begins at 0.97 / 3, and its end is held at 300 units, not 600.
  second->Report(0.0);
  second->Report(1.0);
  ASSERT_EQ(seen.size(), 4u);
  EXPECT_DOUBLE_EQ(seen[0], 0.97 / 3);
  EXPECT_DOUBLE_EQ(seen[1], 0.97 / 3);
  EXPECT_DOUBLE_EQ(seen[2], 0.97 / 3);
  EXPECT_DOUBLE_EQ(seen[3], 0.97);
  EXPECT_DOUBLE_EQ(cursor.Map(cursor.Consumed()), 0.97);
}

TEST(WeightedProgress, NoSliceWithoutSinkOrWeight) {
  Ruvex::Core::Common::ProgressFunction sink([](double) {});
  WeightedProgressCursor zero(&sink, 0, 0, 0.97);
  // A total of zero gives no slice, and Map returns 0 instead of dividing by it.
  EXPECT_EQ(zero.Take(10), nullptr);
  EXPECT_EQ(zero.Map(10), 0.0);
  WeightedProgressCursor none(nullptr, 10, 0, 0.97);
  EXPECT_EQ(none.Take(10), nullptr);
}
