#pragma once
// A likely half-width for the banded alignment of two line lists: lines that
// occur exactly once on each side, identical token for token, are taken as
// anchors (for wide lines, which few edits leave whole, lines whose slice of
// the cross axis occurs once on each side); the longest chain of them in
// order on both sides shows how far the alignment strays from the diagonal.
// Only a guess: the band proves or rejects it, and the aligner's answer
// never depends on it.

#include <span>

#include "Ruvex.Core/Comparison/Alignment/Line.h"

namespace Ruvex::Core::Comparison {

class BandWidthGuess {
 public:
  // Lists shorter than this are left to the usual widening.
  static constexpr int LeastLines = 1024;
  // Wide lines are cut into slices of about this many tokens, at most MaxSlices.
  static constexpr int SliceTokens = 16;
  static constexpr int MaxSlices = 64;

  // 0 when there is no useful guess.
  static long long For(std::span<const LineRef> a, std::span<const LineRef> b);
};

}  // namespace Ruvex::Core::Comparison
