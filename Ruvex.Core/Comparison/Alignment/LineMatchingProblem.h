#pragma once
// The alignment problem of one axis of two sheets: the lines, the cost of
// leaving a line unpaired, the cost of pairing two lines, which pairs that
// gain nothing are still allowed, and the floors the banded aligner proves
// its band with.

#include <functional>
#include <span>

#include "Ruvex.Core/Comparison/Alignment/Line.h"
#include "Ruvex.Core/Matching/OutOfBandFloors.h"

namespace Ruvex::Core::Comparison {

struct LineMatchingProblem {
  using GapFunction = std::function<double(const LineRef&)>;
  using DiffFunction = std::function<double(const LineRef&, const LineRef&)>;
  using GainlessFunction = std::function<bool(const LineRef&, const LineRef&)>;
  // (lines A, lines B, kLo, kHi) of the segment being aligned.
  using FloorFunction =
      std::function<Matching::OutOfBandFloors(std::span<const LineRef>, std::span<const LineRef>, int, int)>;

  // Differences of A line i with B lines from..to into out[j - from], equal to Diff's.
  using RowDiffFunction = std::function<void(int i, int from, int to, double* out)>;
  using RowDiffFactory = std::function<RowDiffFunction(std::span<const LineRef>, std::span<const LineRef>)>;

  LineList LinesA;
  LineList LinesB;
  GapFunction GapA;
  GapFunction GapB;
  DiffFunction Diff;
  GainlessFunction AllowGainlessMatch;
  FloorFunction OutFloors;
  // Optional: whole rows of Diff at once, for the band of the table matcher.
  RowDiffFactory DiffRows;
};

}  // namespace Ruvex::Core::Comparison
