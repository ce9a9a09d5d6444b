#include "Ruvex.Core/Comparison/Alignment/LineBuilder.h"

#include <algorithm>
#include <cstdint>

#include "Ruvex.Core/Common/ProcessorCount.h"
#include "Ruvex.Core/Common/RadixSort.h"

namespace Ruvex::Core::Comparison {

int LineBuilder::LineCount(Axis axis, const SheetGrid& grid) noexcept {
  const auto& sheet = *grid.Sheet();
  const int lines = axis == Axis::Row ? sheet.RowCount() : sheet.ColumnCount();
  // The grid knows the last line holding a cell without a walk over the cells.
  const std::vector<int>& indexes = axis == Axis::Row ? grid.RowIndexes() : grid.ColumnIndexes();
  return indexes.empty() ? lines : std::max(lines, indexes.back() + 1);
}

std::vector<std::size_t> LineBuilder::RangeBounds(Axis axis, const SheetGrid& grid) {
  const std::vector<int>& indexes = axis == Axis::Row ? grid.RowIndexes() : grid.ColumnIndexes();
  auto cellsOf = [&](int l) { return (axis == Axis::Row ? grid.Row(l) : grid.Column(l)).size(); };
  const std::size_t cells = grid.Sheet()->Cells().size();
  const auto threads = static_cast<std::size_t>(std::max(1, Common::ProcessorCount::Get()));
  // Each range ends in a part-filled arena block and costs a task, so ranges
  // hold at least RangeCells; about eight a thread keep the threads busy when
  // two builds share them.
  constexpr std::size_t RangeCells = std::size_t{1} << 17;
  if (threads <= 1 || cells < 2 * RangeCells) return {0, indexes.size()};
  std::size_t target = std::max(RangeCells, cells / (8 * threads));
  // A range making a line holds its tokens and sort buffers, about 100 bytes
  // a cell: long lines (a tall sheet's columns) are built side by side only as
  // far as those stay within a budget, else one at a time as before.
  constexpr std::size_t BytesPerCell = 100, LongLineBudget = std::size_t{128} << 20;
  std::size_t longest = 0;
  for (const int l : indexes) longest = std::max(longest, cellsOf(l));
  const std::size_t concurrent = LongLineBudget / (BytesPerCell * std::max<std::size_t>(1, longest));
  if (concurrent <= 1) return {0, indexes.size()};
  target = std::max(target, cells / concurrent + 1);
  std::vector<std::size_t> bounds{0};
  std::size_t sum = 0;
  for (std::size_t p = 0; p + 1 < indexes.size(); ++p) {
    sum += cellsOf(indexes[p]);
    if (sum >= target) bounds.push_back(p + 1), sum = 0;
  }
  bounds.push_back(indexes.size());
  return bounds;
}

namespace {
// The tokens sorted stably by a 32-bit key of each, by radix. `spare` is
// sized as the line, since an odd number of passes swaps it in.
template <class Key>
void SortByRadix(std::vector<LineToken>& tokens, std::vector<LineToken>& spare, Key key) {
  std::uint32_t largest = 0;
  for (const LineToken& token : tokens) largest = std::max(largest, key(token));
  spare.resize(tokens.size());
  const LineToken* sorted =
      Common::RadixSortByKey(tokens.data(), spare.data(), tokens.size(), 0, Common::RadixBitsFor(largest), key);
  if (sorted != tokens.data()) tokens.swap(spare);
}
}  // namespace

LineRef LineBuilder::MakeLine(std::vector<LineToken>& tokens, std::vector<LineToken>& spare, bool contentKeyed,
                              LineArena& arena, const int* contentIds) {
  auto byContent = [](const LineToken& x, const LineToken& y) {
    return x.ContentId != y.ContentId ? x.ContentId < y.ContentId : x.CrossIndex < y.CrossIndex;
  };
  auto byPosition = [](const LineToken& x, const LineToken& y) { return x.CrossIndex < y.CrossIndex; };
  // Cells usually come in order across the line already.
  if (contentKeyed) {
    auto inOrderAcross = [&] {
      return std::adjacent_find(tokens.begin(), tokens.end(), [](const LineToken& x, const LineToken& y) {
               return x.CrossIndex >= y.CrossIndex;
             }) == tokens.end();
    };
    if (std::is_sorted(tokens.begin(), tokens.end(), byContent)) {
      // already in order
    } else if (inOrderAcross() &&
               std::none_of(tokens.begin(), tokens.end(), [](const LineToken& t) { return t.ContentId < 0; })) {
      // A line in order across: sorted stably by content, equal contents keep
      // that order.
      constexpr std::size_t LongLine = 1 << 14;
      if (tokens.size() > LongLine) {
        // A long line (a column of a tall sheet) is sorted as tokens, by radix:
        // each pass streams them, where sorting numbers and then gathering the
        // tokens in content order read them at random, a cache miss each once
        // the line outgrows the cache. The spare buffer serves the next long
        // line too, without being cleared and filled afresh.
        SortByRadix(tokens, spare, [](const LineToken& t) { return static_cast<std::uint32_t>(t.ContentId); });
        return arena.Make(tokens, contentIds);
      }
      // (content, place) numbers sorted by content: numbers sort faster than
      // tokens. The buffers stay with the thread for the next line.
      thread_local std::vector<std::uint64_t> order, spareOrder;
      thread_local std::vector<LineToken> sorted;
      order.resize(tokens.size());
      std::uint64_t largest = 0;
      for (std::size_t k = 0; k < tokens.size(); ++k) {
        const auto content = static_cast<std::uint64_t>(tokens[k].ContentId);
        largest = std::max(largest, content);
        order[k] = (content << 32) | k;
      }
      const std::uint64_t* byId = order.data();
      if (tokens.size() >= 64) {
        spareOrder.resize(tokens.size());
        byId = Common::RadixSortByKey(order.data(), spareOrder.data(), order.size(), 32, Common::RadixBitsFor(largest),
                                      [](std::uint64_t x) { return x; });
      } else {
        std::sort(order.begin(), order.end());
      }
      sorted.resize(tokens.size());
      for (std::size_t k = 0; k < tokens.size(); ++k) sorted[k] = tokens[byId[k] & 0xFFFFFFFFu];
      tokens.swap(sorted);
      // The caller's buffer, now the thread's, is not kept at a long line's size.
      if (sorted.capacity() > LongLine) sorted = std::vector<LineToken>();
    } else {
      std::sort(tokens.begin(), tokens.end(), byContent);
    }
  } else if (!std::is_sorted(tokens.begin(), tokens.end(), byPosition)) {
    // A long line out of order across (a tall sheet's column keyed by row
    // pairs, rows moved) is sorted by radix, as a long line by content is.
    // Its cells' positions are distinct, so every sort gives this order.
    constexpr std::size_t LongLine = 1 << 14;
    if (tokens.size() > LongLine &&
        std::none_of(tokens.begin(), tokens.end(), [](const LineToken& t) { return t.CrossIndex < 0; })) {
      SortByRadix(tokens, spare, [](const LineToken& t) { return static_cast<std::uint32_t>(t.CrossIndex); });
    } else {
      std::sort(tokens.begin(), tokens.end(), byPosition);
    }
  }
  return arena.Make(tokens, contentIds);
}

LineList LineBuilder::Build(Axis axis, Axis /*crossAxis*/, const SheetGrid& grid, const CrossAxisMap::Side& side,
                            bool contentKeyed, const WeightFunction& weight, const InternFunction& intern,
                            bool mapCross, const KeyFunction& key) {
  // The callbacks may intern as they go: the lines are built in order, on this thread.
  auto makeToken = [&](std::size_t at, int, int) {
    const Model::Cell& cell = grid.Sheet()->Cells()[at];
    const Weights w = weight(cell);
    LineToken token;
    std::optional<std::string> explicitKey = key ? key(cell) : std::nullopt;
    token.ContentId = intern(explicitKey ? std::string_view(*explicitKey) : std::string_view(cell.Content()));
    token.CommentId = cell.Comment() ? intern(*cell.Comment()) : -1;
    token.LinkId = cell.Link() ? intern(*cell.Link()) : -1;
    token.WContent = w.Content, token.WComment = w.Comment, token.WLink = w.Link;
    return token;
  };
  auto noFetch = [](std::uint32_t) {};
  LineList result(static_cast<std::size_t>(LineCount(axis, grid)), Line::Empty());
  const std::size_t lines = (axis == Axis::Row ? grid.RowIndexes() : grid.ColumnIndexes()).size();
  BuildLines(axis, grid, side, contentKeyed, mapCross, makeToken, noFetch, 0, lines, false, CellContentIds{}, result);
  return result;
}

}  // namespace Ruvex::Core::Comparison
