/*
 * Adds up finished work under the lock and divides it by the expected total to get the fraction
 * sent on. A running solve adds its own share only for the moment of a report; EndSolve or
 * EndPhase makes it permanent.
 */
#include "Ruvex.Core/Comparison/Alignment/MatchProgress.h"

#include <algorithm>
#include <cmath>

#include "Ruvex.Core/Common/ArgumentErrors.h"

namespace Ruvex::Core::Comparison {

namespace {
// NaN fails the comparison as well and gives the fallback.
double PositiveOr(double weight, double fallback) { return weight > 0 ? weight : fallback; }
}  // namespace

MatchProgress::MatchProgress(Common::IProgress* sink, double rowWeight, double columnWeight, int rowPasses,
                             int columnPasses)
    : sink_(sink), rowWeight_(PositiveOr(rowWeight, 1.0)), columnWeight_(PositiveOr(columnWeight, 1.0)) {
  if (!sink) throw Common::ArgumentNullException("sink");
  // At least 1, so the division in EmitLocked never meets zero.
  expectedTotal_ = std::max(1.0, rowPasses * rowWeight_ + columnPasses * columnWeight_);
}

MatchProgress::SolveReporter MatchProgress::BeginPhase(double weight) {
  const double w = PositiveOr(weight, 0.0);
  {
    std::lock_guard guard(lock_);
    // A larger total can lower the next fraction; EmitLocked holds it back until it passes the
    // last one sent.
    expectedTotal_ += w;
  }
  return SolveReporter(*this, w);
}

void MatchProgress::EndPhase(double weight) {
  std::lock_guard guard(lock_);
  AddDoneLocked(PositiveOr(weight, 0.0));
}

void MatchProgress::EndSolve(Axis axis) {
  std::lock_guard guard(lock_);
  AddDoneLocked(WeightOf(axis));
}

void MatchProgress::Emit(double value) {
  std::lock_guard guard(lock_);
  EmitLocked(value);
}

void MatchProgress::AddDoneLocked(double weight) {
  const double done = doneTotal_.load(std::memory_order_relaxed) + weight;
  doneTotal_.store(done, std::memory_order_relaxed);
  EmitLocked(done);
}

void MatchProgress::EmitLocked(double value) {
  const double fraction = std::min(value / expectedTotal_, 0.999);
  // Written as a negation so that NaN is dropped too; starting from -1 lets a first report of 0
  // through.
  if (!(fraction >= lastEmitted_ + 0.004)) return;
  lastEmitted_ = fraction;
  sink_->Report(fraction);
}

void MatchProgress::SolveReporter::Report(double x) {
  const double clamped = std::isnan(x) ? 0.0 : std::clamp(x, 0.0, 1.0);
  // With 2 of 8 done, a solve of weight 2 at x = 0.5 emits 3, a fraction of 0.375.
  owner_->Emit(clamped * weight_ + owner_->doneTotal_.load(std::memory_order_relaxed));
}

}  // namespace Ruvex::Core::Comparison
