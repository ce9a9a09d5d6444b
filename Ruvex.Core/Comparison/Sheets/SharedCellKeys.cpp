#include "Ruvex.Core/Comparison/Sheets/SharedCellKeys.h"

#include <algorithm>
#include <functional>
#include <string_view>
#include <utility>

#include "Ruvex.Core/Comparison/Sheets/CellMatch.h"

namespace Ruvex::Core::Comparison {

namespace {

// What may agree of one cell at a position: its key, comment and link, each
// hashed with the position and its kind (equal hashes may still differ: they
// are only a sieve).
template <class OnHash>
void ForEachHash(const Model::Cell& cell, int position, bool byFormula, OnHash&& onHash) {
  const auto hash = [position](std::string_view text, std::uint64_t kind) {
    std::uint64_t h = std::hash<std::string_view>{}(text);
    h ^= (static_cast<std::uint64_t>(static_cast<std::uint32_t>(position)) << 2 | kind) * 0x9E3779B97F4A7C15ull;
    return h * 0xBF58476D1CE4E5B9ull;
  };
  onHash(hash(CellMatch::Key(cell, byFormula), 0));
  if (cell.Comment()) onHash(hash(*cell.Comment(), 1));
  if (cell.Link()) onHash(hash(*cell.Link(), 2));
}

template <class OnHash>
void ForEachHashOfLine(const SheetGrid& grid, int line, bool rows, bool sideA, const MatchedLines& cross,
                       bool byFormula, OnHash&& onHash) {
  if (line < 0) return;
  const CrossKey key = rows ? CrossKey::Column : CrossKey::Row;
  for (const Model::Cell& cell : rows ? grid.Row(line) : grid.Column(line)) {
    const int at = CrossIndexOf(cell, key);
    const int position = sideA ? cross.PositionOfA(at) : cross.PositionOfB(at);
    if (position >= 0) ForEachHash(cell, position, byFormula, onHash);
  }
}

}  // namespace

SharedCellKeys::SharedCellKeys(const Lines& lines) {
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
  // (hash, slot in B's list), sorted by hash.
  std::vector<std::pair<std::uint64_t, std::uint32_t>> ofB;
  for (std::size_t slot = 0; slot < linesB.size(); ++slot)
    ForEachHashOfLine(lines.GridB, linesB[slot], lines.Rows, false, lines.Cross, lines.ByFormula,
                      [&](std::uint64_t h) { ofB.emplace_back(h, static_cast<std::uint32_t>(slot)); });
  std::sort(ofB.begin(), ofB.end());
  ofB.erase(std::unique(ofB.begin(), ofB.end()), ofB.end());
  bits_.assign(linesA.size() * words_, 0);
  for (std::size_t slot = 0; slot < linesA.size(); ++slot) {
    std::uint64_t* row = bits_.data() + slot * words_;
    ForEachHashOfLine(lines.GridA, linesA[slot], lines.Rows, true, lines.Cross, lines.ByFormula, [&](std::uint64_t h) {
      auto it = std::lower_bound(ofB.begin(), ofB.end(), std::pair<std::uint64_t, std::uint32_t>{h, 0});
      for (; it != ofB.end() && it->first == h; ++it) row[it->second / 64] |= std::uint64_t{1} << (it->second % 64);
    });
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
