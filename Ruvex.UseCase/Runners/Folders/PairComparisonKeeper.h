#pragma once
// What a folder or tree run keeps of each compared book pair until its end:
// the comparison without cells, with only what the index report, the result
// texts and rows and the session snapshot read afterwards. Score lists keep
// only lines that differ (the snapshot shows no others), empty lists become
// the shared empties, and line pairings and cell-less sheets repeated across
// pairs (the same sheet shape in many files) are held once. One keeper serves
// one run.

#include <cstddef>
#include <unordered_set>

#include "Ruvex.Core/Comparison/Books/BookComparison.h"

namespace Ruvex::UseCase {

class PairComparisonKeeper {
 public:
  Core::Comparison::BookComparison::Ptr Keep(const Core::Comparison::BookComparison& comparison);

 private:
  using LinePairs = Core::Comparison::SharedRuns<Core::Matching::Correspondence>;
  struct SameLines {
    std::size_t operator()(const LinePairs& pairs) const noexcept;
    bool operator()(const LinePairs& x, const LinePairs& y) const noexcept { return *x == *y; }
  };

  using SheetPtr = Core::Comparison::SheetPtr;
  // Cell-less sheets alike in every member.
  struct SameShape {
    std::size_t operator()(const SheetPtr& sheet) const noexcept;
    bool operator()(const SheetPtr& x, const SheetPtr& y) const noexcept;
  };

  Core::Comparison::SheetComparison::Ptr KeepSheet(const Core::Comparison::SheetComparison& sheet);
  LinePairs Shared(const LinePairs& pairs);
  SheetPtr Shared(const SheetPtr& sheet);

  std::unordered_set<LinePairs, SameLines, SameLines> linePairs_;
  std::unordered_set<SheetPtr, SameShape, SameShape> sheets_;
};

}  // namespace Ruvex::UseCase
