#pragma once
// Turns the many solves and phases of one sheet alignment, of very different
// sizes and some on several threads, into one fraction for a progress sink.
// The fraction never decreases, never exceeds 0.999 (the caller reports
// completion), and is reported only after a rise of 0.004. Every update and
// every sink call happens under one lock, so sink calls never overlap.

#include <atomic>
#include <mutex>

#include "Ruvex.Core/Common/Progress.h"
#include "Ruvex.Core/Comparison/Axis.h"

namespace Ruvex::Core::Comparison {

class MatchProgress {
 public:
  // Reports the progress of one solve or phase, weighted, into its owner.
  class SolveReporter final : public Common::IProgress {
   public:
    SolveReporter(MatchProgress& owner, double weight) noexcept : owner_(&owner), weight_(weight) {}
    double Weight() const noexcept { return weight_; }
    // x clamped to [0, 1]; emits x * weight + the owner's done total.
    void Report(double x) override;

   private:
    MatchProgress* owner_;
    double weight_;
  };

  // Weights not above 0 count as 1. The sink must outlive this object.
  MatchProgress(Common::IProgress* sink, double rowWeight, double columnWeight, int rowPasses, int columnPasses);
  MatchProgress(const MatchProgress&) = delete;
  MatchProgress& operator=(const MatchProgress&) = delete;

  double RowWeight() const noexcept { return rowWeight_; }
  double ColumnWeight() const noexcept { return columnWeight_; }
  double WeightOf(Axis axis) const noexcept { return axis == Axis::Row ? rowWeight_ : columnWeight_; }

  // The reporter of one axis solve.
  SolveReporter ReporterFor(Axis axis) noexcept { return SolveReporter(*this, WeightOf(axis)); }

  // Adds a phase of the given weight to the expected total.
  SolveReporter BeginPhase(double weight);
  void EndPhase(double weight);
  void EndSolve(Axis axis);
  void Emit(double value);

 private:
  void AddDoneLocked(double weight);
  void EmitLocked(double value);

  Common::IProgress* sink_;
  std::mutex lock_;
  double rowWeight_;
  double columnWeight_;
  double expectedTotal_;       // guarded by lock_
  double lastEmitted_ = -1.0;  // guarded by lock_
  // Written under lock_; solve reporters read it without the lock.
  std::atomic<double> doneTotal_{0.0};
};

}  // namespace Ruvex::Core::Comparison
