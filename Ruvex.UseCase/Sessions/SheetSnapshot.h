#pragma once
// The picture of one compared sheet pair that a session keeps for later detail
// queries: both alignments and the differing matched lines, worst match first.
// A pair that was not compared carries empty alignments and no scores.

#include <optional>
#include <string>
#include <vector>

#include "Ruvex.UseCase/Sessions/AxisAlignment.h"
#include "Ruvex.UseCase/Sessions/LineScoreView.h"

namespace Ruvex::UseCase {

struct SheetSnapshot {
  std::optional<std::string> nameA;  // absent for a sheet only in B
  std::optional<std::string> nameB;
  std::string state;  // "same", "changed", "onlyA", "onlyB"
  bool renamed = false;
  AxisAlignment rows;
  AxisAlignment columns;
  std::vector<LineScoreView> rowScores;
  std::vector<LineScoreView> columnScores;

  friend bool operator==(const SheetSnapshot&, const SheetSnapshot&) = default;
};

}  // namespace Ruvex::UseCase
