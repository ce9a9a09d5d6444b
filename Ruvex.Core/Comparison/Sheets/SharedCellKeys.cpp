#include "Ruvex.Core/Comparison/Sheets/SharedCellKeys.h"

#include <algorithm>
#include <cmath>
#include <functional>
#include <limits>
#include <string_view>
#include <utility>

#include "Ruvex.Core/Comparison/Sheets/CellMatch.h"

namespace Ruvex::Core::Comparison {

namespace {

// A part of a cell that may agree, hashed, with what it adds to an agreeing
// pair's weight and rarity (half of each side's rarity, as a tally counts it).
struct Share {
  std::uint64_t Hash;
  double Weight;
  double Rarity;
};

// What may agree of one cell at a position: its key, comment and link, each
// hashed with the position and its kind (equal hashes may still differ: they
// are only a sieve).
template <class OnShare>
void ForEachShare(const Model::Cell& cell, int position, bool byFormula, const CellWeight& w, OnShare&& onShare) {
  const auto hash = [position](std::string_view text, std::uint64_t kind) {
    std::uint64_t h = std::hash<std::string_view>{}(text);
    h ^= (static_cast<std::uint64_t>(static_cast<std::uint32_t>(position)) << 2 | kind) * 0x9E3779B97F4A7C15ull;
    return h * 0xBF58476D1CE4E5B9ull;
  };
  onShare(Share{hash(CellMatch::Key(cell, byFormula), 0), w.Content, w.RarityContent * 0.5});
  if (cell.Comment()) onShare(Share{hash(*cell.Comment(), 1), w.Comment, w.RarityComment * 0.5});
  if (cell.Link()) onShare(Share{hash(*cell.Link(), 2), w.Link, w.RarityLink * 0.5});
}

bool Sound(double x) noexcept { return std::isfinite(x) && x >= 0; }

// The shares of a line's cells at matched positions. Returns the sum of their
// content weights, which every pair of the line weighs as agreeing or
// differing, or NaN when a weight is negative or not finite (no bound holds).
template <class OnShare>
double ForEachShareOfLine(const SheetGrid& grid, int line, bool rows, bool sideA, const MatchedLines& cross,
                          bool byFormula, const CellTally::Weights* weights, OnShare&& onShare) {
  if (line < 0) return 0;
  const CrossKey key = rows ? CrossKey::Column : CrossKey::Row;
  double content = 0;
  for (const Model::Cell& cell : rows ? grid.Row(line) : grid.Column(line)) {
    const int at = CrossIndexOf(cell, key);
    const int position = sideA ? cross.PositionOfA(at) : cross.PositionOfB(at);
    if (position < 0) continue;
    const CellWeight w = weights ? (*weights)(cell) : CellWeight{};
    if (!(Sound(w.Content) && Sound(w.Comment) && Sound(w.Link) && Sound(w.RarityContent) && Sound(w.RarityComment) &&
          Sound(w.RarityLink)))
      content = std::numeric_limits<double>::quiet_NaN();
    content += w.Content;
    ForEachShare(cell, position, byFormula, w, onShare);
  }
  return content;
}

// Whether a pair sharing `weight` and `rarity` (sums over its shares) whose
// lines weigh at least `content` in all may reach the bound. Only the
// agreeing shares count in the real tally, so it agrees with at most this
// much; the agreeing weight rises with what agrees and falls with the rest.
// The margin keeps pairs whose bound differs from a floor by rounding only.
bool MayReach(const SharedCellKeys::Bound& bound, double weight, double rarity, double content) noexcept {
  constexpr double Margin = 1 + 1e-9;
  if (std::isnan(content)) return true;
  if (rarity * Margin < bound.LeastRarity) return false;
  if (!(bound.Penalty >= 0) || !std::isfinite(bound.Penalty)) return true;
  const double denominator = weight + bound.Penalty * std::max(0.0, content - weight);
  const double similarity = denominator > 0 ? weight / denominator : 0;
  return !(similarity * Margin < bound.Floor);
}

struct ShareOfB {
  std::uint64_t Hash;
  std::uint32_t Slot;
  double Weight;
  double Rarity;
};

}  // namespace

SharedCellKeys::SharedCellKeys(const Lines& lines, const Bound* bound) {
  if (lines.LinesA.empty() || lines.LinesB.empty() || lines.LinesA.size() > MostPairs / lines.LinesB.size()) return;
  const std::vector<int>&linesA = lines.LinesA, &linesB = lines.LinesB;
  const auto slots = [](const std::vector<int>& list) {
    std::vector<int> slotOf(static_cast<std::size_t>(std::max(0, list.back()) + 1), -1);
    for (std::size_t slot = list.size(); slot-- > 0;)
      if (list[slot] >= 0) slotOf[static_cast<std::size_t>(list[slot])] = static_cast<int>(slot);
    return slotOf;
  };
  slotOfA_ = slots(linesA);
  slotOfB_ = slots(linesB);
  words_ = (linesB.size() + 63) / 64;
  // The shares of B's lines sorted by hash, and each line's content weight.
  std::vector<ShareOfB> ofB;
  std::vector<double> contentOfB(linesB.size());
  for (std::size_t slot = 0; slot < linesB.size(); ++slot)
    contentOfB[slot] =
        ForEachShareOfLine(lines.GridB, linesB[slot], lines.Rows, false, lines.Cross, lines.ByFormula,
                           bound ? &bound->WeightsB : nullptr, [&](const Share& s) {
                             ofB.push_back({s.Hash, static_cast<std::uint32_t>(slot), s.Weight, s.Rarity});
                           });
  const auto byHash = [](const ShareOfB& x, const ShareOfB& y) {
    return x.Hash != y.Hash ? x.Hash < y.Hash : x.Slot < y.Slot;
  };
  std::sort(ofB.begin(), ofB.end(), byHash);
  const auto first = [&ofB](std::uint64_t h) {
    return std::lower_bound(ofB.begin(), ofB.end(), h, [](const ShareOfB& x, std::uint64_t y) { return x.Hash < y; });
  };
  bits_.assign(linesA.size() * words_, 0);
  if (!bound) {
    for (std::size_t slot = 0; slot < linesA.size(); ++slot) {
      std::uint64_t* row = bits_.data() + slot * words_;
      ForEachShareOfLine(lines.GridA, linesA[slot], lines.Rows, true, lines.Cross, lines.ByFormula, nullptr,
                         [&](const Share& s) {
                           for (auto it = first(s.Hash); it != ofB.end() && it->Hash == s.Hash; ++it)
                             row[it->Slot / 64] |= std::uint64_t{1} << (it->Slot % 64);
                         });
    }
    return;
  }
  // Per line of A, what it shares with each line of B, summed over the B
  // lines it touches; a share of a B line appears once per matching hash,
  // so a collision only raises the sums.
  std::vector<double> weight(linesB.size(), 0), rarity(linesB.size(), 0);
  std::vector<char> seen(linesB.size(), 0);
  std::vector<std::uint32_t> touched;
  for (std::size_t slot = 0; slot < linesA.size(); ++slot) {
    std::uint64_t* row = bits_.data() + slot * words_;
    const double contentA =
        ForEachShareOfLine(lines.GridA, linesA[slot], lines.Rows, true, lines.Cross, lines.ByFormula, &bound->WeightsA,
                           [&](const Share& s) {
                             for (auto it = first(s.Hash); it != ofB.end() && it->Hash == s.Hash; ++it) {
                               if (!seen[it->Slot]) seen[it->Slot] = 1, touched.push_back(it->Slot);
                               weight[it->Slot] += s.Weight + it->Weight;
                               rarity[it->Slot] += s.Rarity + it->Rarity;
                             }
                           });
    for (const std::uint32_t b : touched) {
      if (MayReach(*bound, weight[b], rarity[b], contentA + contentOfB[b])) row[b / 64] |= std::uint64_t{1} << (b % 64);
      weight[b] = rarity[b] = 0;
      seen[b] = 0;
    }
    touched.clear();
  }
}

bool SharedCellKeys::MayAgree(int a, int b) const noexcept {
  if (words_ == 0 || a < 0 || b < 0 || static_cast<std::size_t>(a) >= slotOfA_.size() ||
      static_cast<std::size_t>(b) >= slotOfB_.size())
    return true;
  const int slotA = slotOfA_[static_cast<std::size_t>(a)], slotB = slotOfB_[static_cast<std::size_t>(b)];
  if (slotA < 0 || slotB < 0) return true;
  const auto bit = static_cast<std::size_t>(slotB);
  return (bits_[static_cast<std::size_t>(slotA) * words_ + bit / 64] >> (bit % 64)) & 1;
}

}  // namespace Ruvex::Core::Comparison
