#pragma once
// Which pairs of move candidates can agree anywhere: a pair scores above zero
// only where, at some matched cross position, both cells have the same key,
// the same comment or the same link. Scoring every candidate pair grows with
// the square of the candidates (millions of pairs at a million rows), while
// most pairs share nothing; those are answered without being scored.
// Given the weights and the floors of move scoring, a pair is also answered
// when what it shares weighs too little to reach them: at a million rows a
// quarter of all pairs share a common word somewhere, and nearly none of
// those comes near the floor.

#include <cstddef>
#include <cstdint>
#include <vector>

#include "Ruvex.Core/Comparison/Sheets/CellTally.h"
#include "Ruvex.Core/Comparison/Sheets/MatchedLines.h"
#include "Ruvex.Core/Comparison/Sheets/SheetGrid.h"

namespace Ruvex::Core::Comparison {

class SharedCellKeys {
 public:
  struct Lines {
    const SheetGrid& GridA;
    const SheetGrid& GridB;
    const std::vector<int>& LinesA;  // ascending
    const std::vector<int>& LinesB;  // ascending
    bool Rows;
    const MatchedLines& Cross;
    bool ByFormula;
  };
  // What a pair must reach to be scored as a move: the similarity
  // SheetComparator::Ratio(agreed weight, differing weight, Penalty) at least
  // Floor, and the agreed rarity at least LeastRarity.
  struct Bound {
    const CellTally::Weights& WeightsA;
    const CellTally::Weights& WeightsB;
    double Floor;
    double Penalty;
    double LeastRarity;
  };
  // Pairs beyond this many are not tabled (one bit each): all of them may agree.
  static constexpr std::size_t MostPairs = std::size_t{1} << 28;

  explicit SharedCellKeys(const Lines& lines, const Bound* bound = nullptr);
  // False only where lines a and b (of the lists given) share nothing or,
  // with a bound, where what they share cannot reach it; true for lines
  // outside the lists or where the table was not built.
  bool MayAgree(int a, int b) const noexcept;

 private:
  // Each line's place in its side's list, or -1: asked for every candidate pair.
  std::vector<int> slotOfA_, slotOfB_;
  std::size_t words_ = 0;  // per line of A
  std::vector<std::uint64_t> bits_;
};

}  // namespace Ruvex::Core::Comparison
