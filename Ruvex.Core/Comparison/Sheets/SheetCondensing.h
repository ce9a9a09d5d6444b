#pragma once
// Sheets whose cells lie far apart (one at A1, one at XFD1048576) are
// compared in condensed lines. Every stretch of lines empty on both sides
// that is longer than twice the aligner's own empty-run cut keeps a head and
// a tail of that length and loses its middle; the aligner, which cuts every
// long empty run down to the same head and tail before aligning, then solves
// the same problems as on the whole sheets. The result is put back into the
// sheets' own lines: each removed middle rejoins the stretch of empty lines it
// was cut from, laid out as the aligner lays out any such stretch, and the
// lists of lines are kept as runs. Memory and time then follow the lines that
// hold cells, not a sheet's last address.
//
// Where the result cannot be put back with certainty (a removed middle not
// within one empty stretch, a stretch next to a line whose cells all lie in
// unpaired lines of the other axis, or weak-match release and unfiltered
// move candidates that would count the removed lines), Expand gives null and
// the sheets are compared whole.

#include <atomic>
#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

#include "Ruvex.Core/Comparison/ComparisonOptions.h"
#include "Ruvex.Core/Comparison/Sheets/SheetComparison.h"

namespace Ruvex::Core::Comparison {

class SheetCondensing {
 public:
  // Fewer removed lines than this (over both axes) are not worth condensing.
  static constexpr std::int64_t MinimumRemoved = 1 << 16;

  // The lines of one axis, shared by both sides: the removed middles.
  class AxisMap {
   public:
    struct Cut {
      int First = 0;  // original index of the first removed line
      int Count = 0;
      int After = 0;    // condensed index of the kept line before it
      int Through = 0;  // lines removed by this cut and those before it
    };
    std::vector<Cut> Cuts;  // ascending
    std::int64_t Removed() const noexcept;
    int ToOriginal(int condensed) const noexcept;
    // An original line that was kept.
    int ToCondensed(int original) const noexcept;
  };

  // A plan for the pair, or none when the sheets are not worth condensing or
  // the options name lines (pins, anti-pins, weight factors).
  static std::optional<SheetCondensing> Plan(const SheetPtr& a, const SheetPtr& b, const ComparisonOptions& options);

  const SheetPtr& CondensedA() const noexcept { return condensedA_; }
  const SheetPtr& CondensedB() const noexcept { return condensedB_; }
  const AxisMap& Rows() const noexcept { return rows_; }
  const AxisMap& Columns() const noexcept { return columns_; }

  // The comparison of the condensed sheets as the comparison of `a` and `b`,
  // or null when it cannot be put back with certainty.
  SheetComparison::Ptr Expand(const SheetComparison& condensed, const SheetPtr& a, const SheetPtr& b,
                              const ComparisonOptions& options) const;

  // Lowers MinimumRemoved while it lives (for tests).
  class MinimumOverride {
   public:
    explicit MinimumOverride(std::int64_t lines);
    ~MinimumOverride();
    MinimumOverride(const MinimumOverride&) = delete;
    MinimumOverride& operator=(const MinimumOverride&) = delete;

   private:
    std::int64_t previous_;
  };

 private:
  SheetPtr condensedA_, condensedB_;
  AxisMap rows_, columns_;
};

}  // namespace Ruvex::Core::Comparison
