/*
 * Finds the line of side B that pairs with a wanted line of side A from an alignment that lists
 * only the surplus and moved lines. With those left out, the remaining lines of both sides pair up
 * by rank, so a lookup turns an A index into a rank and the rank into a B index. ResolveRows and
 * ResolveColumns bring their input to zero-based indexes and supply the label functions, and
 * Resolve does the work for both axes.
 */
#include "Ruvex.Mcp/Results/SnapshotDetail.h"

#include <algorithm>
#include <charconv>
#include <cstdint>
#include <stdexcept>

#include "Ruvex.Core/Model/A1.h"

namespace Ruvex::Mcp::Results {

namespace {

using Interval = std::pair<std::int64_t, std::int64_t>;  // first and last index, inclusive

// The lines of one side left out of the in-place order: its surplus ranges and
// moved lines, clamped to the side's lines, merged, ascending, with the number
// of left-out lines before each interval.
class LeftOutLines {
 public:
  // After sorting, an interval can only touch the last merged one, so one pass is enough. With 12
  // lines, 2-3, 4-4 and 8-9 become 2-4 and 8-9, with 0 and 3 lines left out before them and 7
  // lines in place.
  LeftOutLines(std::vector<Interval> intervals, std::int64_t count) : count_(count) {
    std::sort(intervals.begin(), intervals.end());
    for (auto [first, last] : intervals) {
      first = std::max<std::int64_t>(first, 0);
      last = std::min<std::int64_t>(last, count - 1);
      if (first > last) continue;
      // The + 1 joins neighbours as well as overlaps, and a line named twice is counted once.
      if (!merged_.empty() && first <= merged_.back().second + 1)
        merged_.back().second = std::max(merged_.back().second, last);
      else
        merged_.push_back({first, last});
    }
    std::int64_t before = 0;
    for (const auto& [first, last] : merged_) {
      leftOutBefore_.push_back(before);
      before += last - first + 1;
    }
    inPlace_ = count_ - before;
  }

  // The lines in place, over the whole side.
  std::int64_t InPlace() const { return inPlace_; }

  // The rank of the line among the lines in place, or -1 when it is left out or off the side.
  std::int64_t RankOf(std::int64_t index) const {
    if (index < 0 || index >= count_) return -1;
    const auto next =
        std::upper_bound(merged_.begin(), merged_.end(), index,
                         [](std::int64_t value, const Interval& interval) { return value < interval.first; });
    if (next == merged_.begin()) return index;
    const auto at = static_cast<std::size_t>(next - merged_.begin() - 1);
    const Interval& interval = merged_[at];
    if (index <= interval.second) return -1;
    return index - (leftOutBefore_[at] + interval.second - interval.first + 1);
  }

  // The line in place of that rank (below InPlace).
  std::int64_t LineOfRank(std::int64_t rank) const {
    // Among intervals, the first whose in-place lines before it exceed the rank.
    std::size_t lo = 0, hi = merged_.size();
    // An interval's start minus the lines left out before it is the count of in-place lines ahead
    // of it, which rises along the list and allows a binary search. For 2-4 and 8-9 these are 2
    // and 5, so rank 3 lies past the first interval only and gives 3 + 0 + 3 = 6.
    while (lo < hi) {
      const std::size_t mid = (lo + hi) / 2;
      if (merged_[mid].first - leftOutBefore_[mid] <= rank)
        lo = mid + 1;
      else
        hi = mid;
    }
    if (lo == 0) return rank;
    const Interval& interval = merged_[lo - 1];
    return rank + leftOutBefore_[lo - 1] + (interval.second - interval.first + 1);
  }

 private:
  std::int64_t count_;
  // Ascending, with at least one in-place line between neighbours; both searches depend on this.
  std::vector<Interval> merged_;
  // Runs parallel to `merged_`, one entry per interval.
  std::vector<std::int64_t> leftOutBefore_;
  std::int64_t inPlace_ = 0;
};

// A stored label as an index range: "5" alone, "3-9" split at its first "-".
Interval RangeOf(std::string_view label, const std::function<int(std::string_view)>& parse, bool oneBased) {
  const auto toIndex = [&](std::string_view text) -> std::int64_t {
    const std::int64_t value = parse(text);
    return oneBased ? value - 1 : value;
  };
  const auto dash = label.find('-');
  if (dash == std::string_view::npos) {
    const auto index = toIndex(label);
    return {index, index};
  }
  // With one-based labels "3-9" becomes 2 to 8.
  return {toIndex(label.substr(0, dash)), toIndex(label.substr(dash + 1))};
}

LeftOutLines SideOf(const std::vector<std::string>& surplus, const std::vector<std::string>& moved, int count,
                    const std::function<int(std::string_view)>& parse, bool oneBased) {
  std::vector<Interval> intervals;
  intervals.reserve(surplus.size() + moved.size());
  for (const std::string& label : surplus) intervals.push_back(RangeOf(label, parse, oneBased));
  // Moved labels name single lines, so they are parsed whole and not split at a dash.
  for (const std::string& label : moved) {
    const std::int64_t value = parse(label);
    const std::int64_t index = oneBased ? value - 1 : value;
    intervals.push_back({index, index});
  }
  return LeftOutLines(std::move(intervals), count);
}

// The whole text must be a number that fits an int; "12x" and an empty text throw.
int ParseRowNumber(std::string_view text) {
  int value = 0;
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  if (error != std::errc() || end != text.data() + text.size())
    throw std::invalid_argument("not a row label: " + std::string(text));
  return value;
}

}  // namespace

MatchedAxis SnapshotDetail::Resolve(const UseCase::AxisAlignment& axis, const std::vector<int>& wanted,
                                    const std::function<std::string(int)>& label,
                                    const std::function<int(std::string_view)>& parse, bool oneBased) {
  std::vector<std::string> movedA, movedB;
  movedA.reserve(axis.movedAtoB.size());
  movedB.reserve(axis.movedAtoB.size());
  for (const auto& move : axis.movedAtoB) {
    movedA.push_back(move.a);
    movedB.push_back(move.b);
  }
  const LeftOutLines sideA = SideOf(axis.surplusA, movedA, axis.countA, parse, oneBased);
  const LeftOutLines sideB = SideOf(axis.surplusB, movedB, axis.countB, parse, oneBased);
  // The sides may keep different numbers of lines in place; a rank beyond the shorter one has no
  // partner and is reported as unmatched.
  const std::int64_t pairs = std::min(sideA.InPlace(), sideB.InPlace());
  MatchedAxis result;
  // Answers keep the order of `wanted`, and an index given twice is answered twice.
  for (const int index : wanted) {
    const std::int64_t rank = sideA.RankOf(index);
    if (rank >= 0 && rank < pairs)
      result.resolved.push_back({label(index), label(static_cast<int>(sideB.LineOfRank(rank)))});
    else
      result.unmatched.push_back(label(index));
  }
  return result;
}

MatchedAxis SnapshotDetail::ResolveRows(const UseCase::AxisAlignment& rows, const std::vector<int>& rowNumbers) {
  std::vector<int> indexes;
  indexes.reserve(rowNumbers.size());
  for (const int number : rowNumbers) indexes.push_back(number - 1);
  return Resolve(
      rows, indexes, [](int index) { return Core::Model::A1::RowToLabel(index); }, ParseRowNumber, true);
}

// ColumnFromLetters already gives the index itself, so no 1 is taken off here as it is for row
// numbers.
MatchedAxis SnapshotDetail::ResolveColumns(const UseCase::AxisAlignment& columns,
                                           const std::vector<std::string>& letters) {
  std::vector<int> indexes;
  indexes.reserve(letters.size());
  for (const std::string& text : letters) indexes.push_back(Core::Model::A1::ColumnFromLetters(text));
  return Resolve(
      columns, indexes, [](int index) { return Core::Model::A1::ColumnToLetters(index); },
      [](std::string_view text) { return Core::Model::A1::ColumnFromLetters(text); }, false);
}

}  // namespace Ruvex::Mcp::Results
