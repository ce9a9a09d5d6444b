#pragma once
// The alignment problem of one axis of two sheets: the lines, the cost of
// leaving a line unpaired, the cost of pairing two lines, which pairs that
// gain nothing are still allowed, and the floors the banded aligner proves
// its band with.

#include <functional>
#include <span>

#include "Ruvex.Core/Comparison/Line.h"
#include "Ruvex.Core/Matching/OutOfBandFloors.h"

namespace Ruvex::Core::Comparison {

struct LineMatchingProblem {
  using GapFunction = std::function<double(const LineRef&)>;
  using DiffFunction = std::function<double(const LineRef&, const LineRef&)>;
  using GainlessFunction = std::function<bool(const LineRef&, const LineRef&)>;
  // (lines A, lines B, kLo, kHi) of the segment being aligned.
  using FloorFunction =
      std::function<Matching::OutOfBandFloors(std::span<const LineRef>, std::span<const LineRef>, int, int)>;

  LineList LinesA;
  LineList LinesB;
  GapFunction GapA;
  GapFunction GapB;
  DiffFunction Diff;
  GainlessFunction AllowGainlessMatch;
  FloorFunction OutFloors;
};

}  // namespace Ruvex::Core::Comparison
