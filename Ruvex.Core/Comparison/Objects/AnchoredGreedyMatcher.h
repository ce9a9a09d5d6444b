#pragma once
// Greedy pairing of items anchored at cells (shapes, charts): every acceptable
// candidate within the limit is costed, the candidates are taken cheapest first
// (ties by A index, then B index), each item at most once. Also the display
// order shared by all anchored results.

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <optional>
#include <tuple>
#include <utility>
#include <vector>

namespace Ruvex::Core::Comparison {

using CellAnchor = std::pair<int, int>;  // (row, column), 0-based

class AnchoredGreedyMatcher {
 public:
  // Removes the accepted items from both lists (which then hold the unpaired
  // items in their order) and calls onPair(a, b) in acceptance order.
  template <class T, class Anchor, class RowMap, class ColumnMap, class Accept, class Cost, class OnPair>
  static void Match(std::vector<T>& a, std::vector<T>& b, Anchor anchor, RowMap rowMap, ColumnMap columnMap,
                    Accept accept, Cost cost, double limit, OnPair onPair) {
    struct Candidate {
      double cost;
      std::size_t i, j;
    };
    std::vector<Candidate> candidates;
    for (std::size_t i = 0; i < a.size(); ++i) {
      const CellAnchor ai = anchor(a[i]);
      const std::int64_t row = rowMap(ai.first);
      const std::int64_t column = columnMap(ai.second);
      for (std::size_t j = 0; j < b.size(); ++j) {
        if (!accept(a[i], b[j])) continue;
        const CellAnchor bj = anchor(b[j]);
        const double distance = static_cast<double>(std::llabs(row - bj.first) + std::llabs(column - bj.second));
        if (distance > limit) continue;
        const double c = cost(a[i], b[j], distance);
        if (std::isnan(c) || !(c <= limit)) continue;
        candidates.push_back({c, i, j});
      }
    }
    std::sort(candidates.begin(), candidates.end(), [](const Candidate& x, const Candidate& y) {
      return std::tie(x.cost, x.i, x.j) < std::tie(y.cost, y.i, y.j);
    });
    std::vector<char> usedA(a.size(), 0), usedB(b.size(), 0);
    std::vector<std::pair<std::size_t, std::size_t>> accepted;
    for (const Candidate& c : candidates) {
      if (usedA[c.i] || usedB[c.j]) continue;
      usedA[c.i] = usedB[c.j] = 1;
      accepted.emplace_back(c.i, c.j);
    }
    for (const auto& [i, j] : accepted) onPair(a[i], b[j]);
    RemoveMarked(a, usedA);
    RemoveMarked(b, usedB);
  }

  // Items with a primary anchor first, then by anchor row, column and the
  // tie-break key; equal items keep their order.
  template <class T, class Primary, class Fallback, class TieKey>
  static std::vector<T> InDisplayOrder(std::vector<T> items, Primary primary, Fallback fallback, TieKey tieKey) {
    using Key = decltype(tieKey(items.front()));
    struct Entry {
      bool absent;
      CellAnchor anchor;
      Key key;
      std::size_t index;
    };
    std::vector<Entry> entries;
    entries.reserve(items.size());
    for (std::size_t i = 0; i < items.size(); ++i) {
      const std::optional<CellAnchor> p = primary(items[i]);
      entries.push_back({!p.has_value(), p ? *p : fallback(items[i]), tieKey(items[i]), i});
    }
    std::stable_sort(entries.begin(), entries.end(), [](const Entry& x, const Entry& y) {
      return std::tie(x.absent, x.anchor, x.key) < std::tie(y.absent, y.anchor, y.key);
    });
    std::vector<T> out;
    out.reserve(items.size());
    for (const Entry& e : entries) out.push_back(std::move(items[e.index]));
    return out;
  }

 private:
  template <class T>
  static void RemoveMarked(std::vector<T>& items, const std::vector<char>& marked) {
    std::size_t w = 0;
    for (std::size_t r = 0; r < items.size(); ++r)
      if (!marked[r]) {
        if (w != r) items[w] = std::move(items[r]);
        ++w;
      }
    items.erase(items.begin() + static_cast<std::ptrdiff_t>(w), items.end());
  }
};

}  // namespace Ruvex::Core::Comparison
