#pragma once
// What a folder or tree run keeps of each compared book pair until its end:
// the comparison without cells, with only what the index report, the result
// texts and rows and the session snapshot read afterwards. Score lists keep
// only lines that differ (the snapshot shows no others), empty lists become
// the shared empties, and line pairings repeated across pairs (the same sheet
// shape in many files) are held once. One keeper serves one run.

#include <cstddef>
#include <unordered_set>

#include "Ruvex.Core/Comparison/BookComparison.h"

namespace Ruvex::UseCase {

class PairComparisonKeeper {
 public:
  Core::Comparison::BookComparison::Ptr Keep(const Core::Comparison::BookComparison& comparison);

 private:
  using LinePairs = Core::Comparison::SharedList<Core::Matching::Correspondence>;
  struct SameLines {
    std::size_t operator()(const LinePairs& pairs) const noexcept;
    bool operator()(const LinePairs& x, const LinePairs& y) const noexcept { return *x == *y; }
  };

  Core::Comparison::SheetComparison::Ptr KeepSheet(const Core::Comparison::SheetComparison& sheet);
  LinePairs Shared(const LinePairs& pairs);

  std::unordered_set<LinePairs, SameLines, SameLines> linePairs_;
};

}  // namespace Ruvex::UseCase
