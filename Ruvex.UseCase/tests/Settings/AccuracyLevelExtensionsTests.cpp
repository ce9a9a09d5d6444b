/*
 * Checks that the speed and accuracy presets set exactly three comparison options and pass the
 * others through, without changing the options they are given.
 */
#include <gtest/gtest.h>

#include "Ruvex.UseCase/Settings/AccuracyLevelExtensions.h"

using Ruvex::Core::Comparison::ComparisonOptions;
using namespace Ruvex::UseCase::Settings;

TEST(AccuracyLevelExtensions, PresetsTouchOnlyTheirThreeMembers) {
  ComparisonOptions given;
  // The three preset members start at values that neither preset uses, so each of them has to be
  // written.
  given.ConsiderRowGaps = false;
  given.CompareByFormula = true;
  given.MaxRcIterations = 3;
  given.TryBothOrders = true;
  given.WeakMatchReleaseFloor = 0.25;
  given.MoveFloor = 0.9;
  const ComparisonOptions before = given;

  const auto speed = AccuracyLevelExtensions::ApplyTo(AccuracyLevel::Speed, given);
  EXPECT_EQ(speed.MaxRcIterations, 1);
  EXPECT_FALSE(speed.TryBothOrders);
  EXPECT_EQ(speed.WeakMatchReleaseFloor, 0.0);
  const auto precise = AccuracyLevelExtensions::ApplyTo(AccuracyLevel::Accuracy, given);
  EXPECT_EQ(precise.MaxRcIterations, 10);
  EXPECT_TRUE(precise.TryBothOrders);
  EXPECT_EQ(precise.WeakMatchReleaseFloor, 0.7);
  EXPECT_EQ(given, before);  // the given options stay as they were

  // Putting the three members back must give the starting options again. Comparing whole objects
  // also catches a change to a member not named here.
  for (const auto& applied : {speed, precise}) {
    ComparisonOptions restored = applied;
    restored.MaxRcIterations = given.MaxRcIterations;
    restored.TryBothOrders = given.TryBothOrders;
    restored.WeakMatchReleaseFloor = given.WeakMatchReleaseFloor;
    EXPECT_EQ(restored, given);
  }
}
