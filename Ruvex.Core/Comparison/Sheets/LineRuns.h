#pragma once
// Groups one-sided and moved lines into runs for the report and the text output.

#include <span>
#include <string>
#include <utility>
#include <vector>

#include "Ruvex.Core/Common/RunList.h"
#include "Ruvex.Core/Common/Side.h"
#include "Ruvex.Core/Comparison/Sheets/LineMatchQuality.h"
#include "Ruvex.Core/Matching/Correspondence.h"

namespace Ruvex::Core::Comparison {

// Consecutive extra lines of one side.
struct ExtraRun {
  Common::Side Side = Common::Side::A;
  int First = 0;
  int Last = 0;
  int Gap = -1;  // line index on the other side after which the run sits; -1 before the first line
  std::string ToString() const;
  friend bool operator==(const ExtraRun&, const ExtraRun&) = default;
};

// Moved pairs that continue each other.
struct MovedRun {
  int A0 = 0, A1 = 0, B0 = 0, B1 = 0;
  std::string ToString() const;
  friend bool operator==(const MovedRun&, const MovedRun&) = default;
};

class LineRuns {
 public:
  // Runs of the one-sided lines named in the lists (A list, B list), in pairing order.
  static std::vector<ExtraRun> Extra(const Matching::Pairing& pairing,
                                     const std::pair<std::vector<int>, std::vector<int>>& lists);
  // The same, a run of the pairing at a time: a million one-sided empty
  // rows cost what one does.
  static std::vector<ExtraRun> Extra(const Common::RunList<Matching::Correspondence>& pairing,
                                     const Common::RunList<int>& listA, const Common::RunList<int>& listB);
  static std::vector<MovedRun> Moved(const std::vector<LineMatchQuality>& moved);
};

}  // namespace Ruvex::Core::Comparison
