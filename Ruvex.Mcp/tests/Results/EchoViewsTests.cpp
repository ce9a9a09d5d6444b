// The echo of weights and pins by the labels the user sees.

#include <gtest/gtest.h>

#include "Ruvex.Mcp/Results/McpJsonContext.h"

namespace Ruvex::Mcp::Results {
namespace {

using Core::Comparison::AntiPin;
using Core::Comparison::AntiPinList;
using Core::Comparison::PinMap;
using Core::Comparison::WeightFactorMap;

// Builds WeightsView and PinsView from zero-based indexes and compares their JSON, in which rows
// count from 1 and columns are letters. Empty inputs are left out of the text, and From returns
// nothing when all four are empty.
TEST(WeightsView, ColumnLettersAndRowNumbersInAscendingOrder) {
  // Index 26 is given first, yet AA follows A in the output: A to Z take 0 to 25.
  const auto view = WeightsView::From(WeightFactorMap({{26, 0.5}, {0, 2.0}}), {}, WeightFactorMap({{0, 3.0}}), {});
  ASSERT_TRUE(view);
  EXPECT_EQ(McpJsonContext::ToJson(*view), R"({"columnWeightsA":{"A":2,"AA":0.5},"rowWeightsA":{"1":3}})");
}

TEST(WeightsView, OnlyRowFactorsOfSideA) {
  // A factor of 0 is a real weight and is kept; index 4 becomes row 5.
  const auto view = WeightsView::From({}, {}, WeightFactorMap({{4, 0.0}}), {});
  ASSERT_TRUE(view);
  EXPECT_EQ(McpJsonContext::ToJson(*view), R"({"rowWeightsA":{"5":0}})");
  EXPECT_FALSE(WeightsView::From({}, {}, {}, {}));
}

TEST(PinsView, PinsAndAntiPinsAsTheToolsTakeThem) {
  // WholeA(4) becomes {"a":5} without a b, and WholeB(27) becomes {"b":"AB"}, one column after AA.
  const auto view = PinsView::From(PinMap{{2, 3}}, PinMap{{0, 1}}, AntiPinList{AntiPin::WholeA(4), AntiPin(1, 2)},
                                   AntiPinList{AntiPin::WholeB(27)});
  ASSERT_TRUE(view);
  EXPECT_EQ(McpJsonContext::ToJson(*view), R"({"rowPins":[{"a":3,"b":4}],"colPins":[{"a":"A","b":"B"}],)"
                                           R"("rowAntiPins":[{"a":5},{"a":2,"b":3}],"colAntiPins":[{"b":"AB"}]})");
  EXPECT_FALSE(PinsView::From({}, {}, {}, {}));
}

}  // namespace
}  // namespace Ruvex::Mcp::Results
