/*
 * Checks how ascending indexes fold into range labels, with a passed function turning each
 * zero-based index into its label.
 */
#include <gtest/gtest.h>

#include "Ruvex.Core/Model/LineRangeText.h"

using Ruvex::Core::Model::LineRangeText;

namespace {
std::string Row(int i) { return std::to_string(i + 1); }
std::string Letters(int i) { return std::string(1, static_cast<char>('A' + i)); }
}  // namespace

TEST(LineRangeText, RunsAndGaps) {
  EXPECT_EQ(LineRangeText::Labels({0, 1, 2, 4, 6, 7}, Row), (std::vector<std::string>{"1-3", "5", "7-8"}));
  EXPECT_EQ(LineRangeText::Labels({2, 3}, Letters), (std::vector<std::string>{"C-D"}));
  EXPECT_TRUE(LineRangeText::Labels({}, Row).empty());
  // Index -1 means before the first row, so nothing stands left of the bar.
  EXPECT_EQ(LineRangeText::Gap(-1, Row), "|1");
  EXPECT_EQ(LineRangeText::Gap(4, Row), "5|6");
}
