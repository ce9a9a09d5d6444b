/*
 * Checks two progress adapters against a sink that records what reaches it. One turns finished
 * work, measured in weights, into a fraction of an expected total that can still grow; the other
 * maps a fraction into a slice of its parent's range. The expected values follow from the order of
 * calls, since each report builds on the work ended before it.
 */
#include <gtest/gtest.h>
#include <tbb/parallel_for.h>

#include <mutex>
#include <vector>

#include "Ruvex.Core/Common/ArgumentErrors.h"
#include "Ruvex.Core/Common/Progress.h"
#include "Ruvex.Core/Comparison/Alignment/MatchProgress.h"
#include "Ruvex.Core/Comparison/Alignment/ScaledProgress.h"

using namespace Ruvex::Core::Comparison;
using Ruvex::Core::Common::ArgumentNullException;
using Ruvex::Core::Common::IProgress;

namespace {
struct Recorder : IProgress {
  void Report(double value) override {
    // The parallel test may report from several threads at once, and push_back on a shared vector
    // needs the lock.
    std::lock_guard guard(lock);
    values.push_back(value);
  }
  std::mutex lock;
  std::vector<double> values;
};
}  // namespace

TEST(MatchProgress, EmitsOnlyAfterARiseAndNeverAbove0999) {
  Recorder sink;
  MatchProgress progress(&sink, 50, 50, 1, 1);  // expected total 100
  for (const double done : {0.1, 0.3, 0.6}) progress.Emit(done);
  // 0.1/100 is passed on as the first value, 0.3/100 is too small a rise over it, and 0.6/100 is
  // passed on.
  ASSERT_EQ(sink.values.size(), 2u);
  EXPECT_DOUBLE_EQ(sink.values[0], 0.001);
  EXPECT_DOUBLE_EQ(sink.values[1], 0.006);
  progress.Emit(250);
  progress.Emit(400);
  EXPECT_EQ(sink.values.back(), 0.999);
  EXPECT_EQ(sink.values.size(), 3u);
  progress.Emit(50);  // never goes back
  EXPECT_EQ(sink.values.size(), 3u);
}

TEST(MatchProgress, WeightsPhasesAndSolves) {
  Recorder sink;
  MatchProgress progress(&sink, 0, -3, 1, 1);  // weights count as 1: expected 2
  EXPECT_EQ(progress.RowWeight(), 1.0);
  EXPECT_EQ(progress.ColumnWeight(), 1.0);
  auto reporter = progress.ReporterFor(Axis::Row);
  reporter.Report(0.5);
  EXPECT_DOUBLE_EQ(sink.values.back(), 0.25);
  reporter.Report(7);  // clamped
  EXPECT_DOUBLE_EQ(sink.values.back(), 0.5);
  progress.EndSolve(Axis::Row);
  EXPECT_EQ(sink.values.size(), 2u);     // 1/2 again is no rise
  auto phase = progress.BeginPhase(-5);  // adds nothing
  EXPECT_EQ(phase.Weight(), 0.0);
  auto moves = progress.BeginPhase(2);  // expected 4
  // One solve is done and half of weight 2 is added: (1 + 0.5 * 2) / 4 = 0.5, level with the last
  // value.
  moves.Report(0.5);
  EXPECT_DOUBLE_EQ(sink.values.back(), 0.5);
  progress.EndPhase(2);
  EXPECT_DOUBLE_EQ(sink.values.back(), 0.75);
  EXPECT_THROW(MatchProgress(nullptr, 1, 1, 1, 1), ArgumentNullException);
}

TEST(MatchProgress, StaysMonotoneUnderParallelReports) {
  Recorder sink;
  MatchProgress progress(&sink, 1, 1, 2, 2);
  auto phase = progress.BeginPhase(10);
  tbb::parallel_for(0, 20000, [&](int i) {
    phase.Report((i % 1000) / 1000.0);
    if (i % 2000 == 0) progress.EndPhase(0.5);
  });
  ASSERT_FALSE(sink.values.empty());
  // The tolerance absorbs rounding in the sum; neighbours must differ by a real step, not merely
  // be in order.
  for (std::size_t i = 1; i < sink.values.size(); ++i) ASSERT_GE(sink.values[i], sink.values[i - 1] + 0.004 - 1e-12);
  EXPECT_LE(sink.values.back(), 0.999);
}

TEST(ScaledProgress, MapsIntoItsSliceAndFollowsChains) {
  Recorder sink;
  ScaledProgress slice(&sink, 0.2, 0.4);
  for (const double x : {0.5, -1.0, 7.0}) slice.Report(x);
  ASSERT_EQ(sink.values.size(), 3u);
  EXPECT_DOUBLE_EQ(sink.values[0], 0.3);
  EXPECT_DOUBLE_EQ(sink.values[1], 0.2);
  EXPECT_DOUBLE_EQ(sink.values[2], 0.4);
  // Half of the inner range is 0.75, which the outer slice maps to 0.2 + 0.75 * 0.2 = 0.35.
  ScaledProgress inner(&slice, 0.5, 1.0);
  inner.Report(0.5);
  EXPECT_DOUBLE_EQ(sink.values.back(), 0.35);
  EXPECT_THROW(ScaledProgress(nullptr, 0, 1), ArgumentNullException);
}
