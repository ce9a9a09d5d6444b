// The three-way sheet composition against a plain reference: random origins,
// each side made from the origin by cell edits and row and column insertions,
// deletions and moves (some of them made on both sides), compared three-way at
// 1 and 4 processors. The reference reads the two two-way alignments the
// comparison made and classes every line and cell by the composition tables,
// written here from the cells themselves rather than from the two-way lists of
// changed cells.

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <map>
#include <random>
#include <set>
#include <tuple>

#include "Ruvex.Core/Common/ProcessorCount.h"
#include "Ruvex.Core/Comparison/ThreeWay/ThreeWaySheetComparator.h"
#include "Ruvex.Core/tests/Comparison/ThreeWay/ThreeWayFixtures.h"

using namespace Ruvex::Core::Comparison;
using namespace Ruvex::Core::Comparison::ThreeWay;
using Ruvex::Core::Common::ProcessorCount;
using Ruvex::Core::Testing::ThreeWay::Grid;
using Ruvex::Core::Testing::ThreeWay::SameChanges;
using Ruvex::Core::Testing::ThreeWay::SheetOf;

namespace {

// ---- Random sheets and edits ------------------------------------------------

std::string Value(std::mt19937& random) {
  // The blank lets edits empty a cell or fill an empty one. With so few values, equal cells and
  // even equal lines turn up often in small grids.
  static const char* values[] = {"a", "b", "c", "d", "e", "f", "g", ""};
  return values[random() % 8];
}

std::vector<std::string> RandomLine(std::mt19937& random, std::size_t length) {
  std::vector<std::string> line(length);
  for (auto& v : line) v = Value(random);
  return line;
}

// One edit, drawing its own parameters, so that the same edit applied to the
// same grid on both sides does the same thing.
using EditFn = std::function<void(Grid&)>;

// Draws exactly two numbers from the shared generator, the seed and the kind, and leaves the rest
// to the returned function. Applying an edit therefore never shifts the numbers later rounds draw.
// Four of the twelve kinds change one cell; each of the others covers a row or column insertion,
// deletion or move, or the insertion of a likely duplicate row.
EditFn RandomEdit(std::mt19937& random) {
  const unsigned seed = random();
  switch (random() % 12) {
    case 10:
      // Rows of two values only, so that both sides often add equal rows.
      return [seed](Grid& g) {
        // The generator is made anew on each call, so one edit draws the same numbers for A and
        // for B. The places agree only while the grids have the same size: a draw of 10 inserts at
        // 10 % 6 = 4 in five rows, but at 10 % 5 = 0 in four.
        std::mt19937 r(seed);
        const std::size_t width = g.empty() ? 1 : g[0].size();
        std::vector<std::string> line(width);
        for (auto& v : line) v = r() % 2 ? "x" : "y";
        // The extra position in the modulus allows an insertion after the last row.
        g.insert(g.begin() + static_cast<long>(r() % (g.size() + 1)), line);
      };
    case 11:
      return [seed](Grid& g) {
        std::mt19937 r(seed);
        if (g.empty()) return;
        // Repeats an existing row, which gives the alignment several equal candidates for one
        // origin row.
        const auto copy = g[r() % g.size()];
        g.insert(g.begin() + static_cast<long>(r() % (g.size() + 1)), copy);
      };
    case 0:
    case 1:
    case 2:
    case 3:
      return [seed](Grid& g) {
        std::mt19937 r(seed);
        if (g.empty() || g[0].empty()) return;
        // The new value can equal the old one, so this edit may change nothing.
        g[r() % g.size()][r() % g[0].size()] = Value(r);
      };
    case 4:
      return [seed](Grid& g) {
        std::mt19937 r(seed);
        const std::size_t width = g.empty() ? 1 : g[0].size();
        g.insert(g.begin() + static_cast<long>(r() % (g.size() + 1)), RandomLine(r, width));
      };
    case 5:
      return [seed](Grid& g) {
        std::mt19937 r(seed);
        // The last row is never removed, so later edits can still read the width from the first
        // row.
        if (g.size() > 1) g.erase(g.begin() + static_cast<long>(r() % g.size()));
      };
    case 6:
      return [seed](Grid& g) {
        std::mt19937 r(seed);
        if (g.size() < 2) return;
        const std::size_t from = r() % g.size();
        auto row = g[from];
        g.erase(g.begin() + static_cast<long>(from));
        // The target is drawn from the shortened grid: of five rows four remain, which leaves the
        // places 0 to 4. The row may land where it was, and then nothing has moved.
        g.insert(g.begin() + static_cast<long>(r() % (g.size() + 1)), row);
      };
    case 7:
      return [seed](Grid& g) {
        std::mt19937 r(seed);
        if (g.empty()) return;
        // The place is drawn once for all rows, since a place per row would not make a column.
        // Only the values differ from row to row.
        const std::size_t at = r() % (g[0].size() + 1);
        for (auto& row : g) row.insert(row.begin() + static_cast<long>(at), Value(r));
      };
    case 8:
      return [seed](Grid& g) {
        std::mt19937 r(seed);
        if (g.empty() || g[0].size() < 2) return;
        const std::size_t at = r() % g[0].size();
        for (auto& row : g) row.erase(row.begin() + static_cast<long>(at));
      };
    default:
      return [seed](Grid& g) {
        std::mt19937 r(seed);
        if (g.empty() || g[0].size() < 2) return;
        // The target counts in the row after the removal. In a row of four, three values remain
        // and 0 to 3 are all valid places, 3 being the end.
        const std::size_t from = r() % g[0].size(), to = r() % g[0].size();
        for (auto& row : g) {
          const std::string v = row[from];
          row.erase(row.begin() + static_cast<long>(from));
          row.insert(row.begin() + static_cast<long>(to), v);
        }
      };
  }
}

// Works on its own copy of the grid, so the same origin can be the start for both sides. The edits
// run in the given order, each one seeing the sizes the earlier ones left.
Grid Apply(Grid g, const std::vector<EditFn>& edits) {
  for (const auto& e : edits) e(g);
  return g;
}

// ---- The reference ------------------------------------------------------------

using Cells = std::map<std::pair<int, int>, std::string>;

Cells CellsOf(const Ruvex::Core::Model::Sheet& sheet) {
  Cells out;
  for (const auto& c : sheet.Cells()) out[{c.Row(), c.Column()}] = c.Content();
  return out;
}

// A position without a cell reads as empty text, so a missing cell and a stored empty one compare
// as equal wherever cells are read through this.
std::string At(const Cells& cells, int r, int c) {
  const auto it = cells.find({r, c});
  return it == cells.end() ? std::string() : it->second;
}

// One axis of one half, read from the two-way result.
struct HalfAxis {
  std::map<int, int> oToX, xToO;             // matched and moved
  std::vector<std::pair<int, int>> matched;  // (origin, side), matched only
  std::set<int> deleted, added;
  std::map<int, int> moved;  // origin -> side
  std::set<int> origin;      // the origin lines of the pairing
  int maxO = -1;

  HalfAxis(const std::vector<Ruvex::Core::Matching::Correspondence>& pairs, const std::vector<int>& deletedO,
           const std::vector<int>& addedX, const std::vector<LineMatchQuality>& movedLines) {
    for (const auto& p : pairs) {
      // Origin lines without a partner are recorded too, so the origin set covers deleted lines
      // and maxO is the last origin line of the pairing, matched or not.
      if (p.A >= 0) origin.insert(p.A), maxO = std::max(maxO, p.A);
      if (p.A >= 0 && p.B >= 0) matched.emplace_back(p.A, p.B), oToX[p.A] = p.B, xToO[p.B] = p.A;
    }
    // Moved lines join the two maps, because their cells can still be compared, but not the
    // matched list. Both anchors below are measured against matched lines only.
    for (const auto& q : movedLines) moved[q.IndexA] = q.IndexB, oToX[q.IndexA] = q.IndexB, xToO[q.IndexB] = q.IndexA;
    deleted.insert(deletedO.begin(), deletedO.end());
    added.insert(addedX.begin(), addedX.end());
  }

  // The origin line of the nearest matched line before a moved side line.
  int MovedAnchor(int o) const {
    const int x = moved.at(o);
    int best = -1, bestX = -1;
    for (const auto& [mo, mx] : matched)
      if (mx < x && mx > bestX) best = mo, bestX = mx;
    return best;
  }
  // The origin gap an added side line sits in: before the next matched origin line.
  int AddedAnchor(int x) const {
    int best = -1, bestX = INT32_MAX;
    for (const auto& [mo, mx] : matched)
      if (mx > x && mx < bestX) best = mo, bestX = mx;
    return best < 0 ? maxO : best - 1;
  }
  // Never answers Changed, since the pairing alone says nothing about cell values. ExpectAxis
  // finds that out through ChangesLine where it matters.
  LineState State(int o) const {
    if (deleted.count(o)) return LineState::Deleted;
    if (moved.count(o)) return LineState::Moved;
    return LineState::Unchanged;
  }
};

HalfAxis RowsOf(const SheetComparison& c) {
  // The origin is the A side of each half, so its redundant rows are the deleted ones and the
  // redundant rows of B are the added ones.
  return HalfAxis(c.RowPairs->ToVector(), c.RedundantRows.A->ToVector(), c.RedundantRows.B->ToVector(), *c.MovedRows);
}
HalfAxis ColumnsOf(const SheetComparison& c) {
  return HalfAxis(c.ColumnPairs->ToVector(), c.RedundantColumns.A->ToVector(), c.RedundantColumns.B->ToVector(),
                  *c.MovedColumns);
}

// A line's content: origin cross position or rank among its own extra positions -> value.
std::map<std::pair<int, int>, std::string> ContentOf(const Cells& cells, int line, bool isRow, const HalfAxis& cross) {
  std::map<std::pair<int, int>, std::string> out;
  std::vector<std::pair<int, std::string>> extra;
  for (const auto& [pos, value] : cells) {
    if ((isRow ? pos.first : pos.second) != line) continue;
    const int x = isRow ? pos.second : pos.first;
    // A cross line shared with the origin is keyed by its origin index, which makes added lines of
    // A and B comparable even if their columns stand in different places. A's column 3 and B's
    // column 2 get the same key when both come from origin column 2.
    const auto it = cross.xToO.find(x);
    if (it != cross.xToO.end())
      out[{0, it->second}] = value;
    else
      extra.emplace_back(x, value);
  }
  std::sort(extra.begin(), extra.end());
  // Cross lines the origin does not have are keyed by their rank among themselves. An extra column
  // at 4 in A and one at 2 in B both get rank 0, so their values are compared with each other.
  for (std::size_t k = 0; k < extra.size(); ++k) out[{1, static_cast<int>(k)}] = extra[k].second;
  return out;
}

// A longest common subsequence of equal lines, leftmost pairs first.
std::vector<std::pair<int, int>> CommonLines(const std::vector<int>& as, const std::vector<int>& bs,
                                             const std::function<bool(int, int)>& equal) {
  std::map<std::pair<std::size_t, std::size_t>, int> memo;
  // Gives the length of the longest common subsequence of the lines from i and from j onwards. The
  // memo keeps each pair of starts from being worked out twice, without which the branching would
  // grow exponentially.
  std::function<int(std::size_t, std::size_t)> lcs = [&](std::size_t i, std::size_t j) -> int {
    if (i == as.size() || j == bs.size()) return 0;
    if (const auto it = memo.find({i, j}); it != memo.end()) return it->second;
    const int v = equal(as[i], bs[j]) ? lcs(i + 1, j + 1) + 1 : std::max(lcs(i, j + 1), lcs(i + 1, j));
    return memo[{i, j}] = v;
  };
  std::vector<std::pair<int, int>> out;
  // Walks forward and takes each equal pair at once. At a mismatch a tie drops A's line: for x, y
  // against y, x both choices leave a length of 1, so x of A is skipped and y is paired. The rule
  // decides which lines pair, and the test compares the exact indices, so it has to agree with the
  // comparator's.
  for (std::size_t i = 0, j = 0; i < as.size() && j < bs.size();) {
    if (equal(as[i], bs[j]))
      out.emplace_back(as[i++], bs[j++]);
    else if (lcs(i + 1, j) >= lcs(i, j + 1))
      ++i;
    else
      ++j;
  }
  return out;
}

using LineKey = std::tuple<int, int, int, int, int, int>;  // kind, class, origin, state A, state B, 0
using AddKey = std::tuple<int, int, int>;                  // class, A line, B line

// Multisets leave the order of changes out of the comparison but still notice one that is reported
// twice. The order is checked separately by InSheetOrder.
struct AxisExpectation {
  std::multiset<LineKey> lines;
  std::multiset<AddKey> additions;
};

// Does side X change any cell of origin line o it kept (through the cross mapping)?
bool ChangesLine(int o, bool isRow, const Cells& origin, const Cells& side, const HalfAxis& axis,
                 const HalfAxis& cross) {
  // The side must have kept the line, otherwise the lookup throws. ExpectAxis asks only about
  // lines whose state on that side is Unchanged.
  const int x = axis.oToX.at(o);
  // Only cross lines the side kept are looked at, moved ones included. A column the side deleted
  // or added does not make the row a changed one.
  for (const auto& [oc, xc] : cross.oToX) {
    const std::string before = isRow ? At(origin, o, oc) : At(origin, oc, o);
    const std::string after = isRow ? At(side, x, xc) : At(side, xc, x);
    if (before != after) return true;
  }
  return false;
}

AxisExpectation ExpectAxis(bool isRow, const Cells& o, const Cells& a, const Cells& b, const HalfAxis& axisA,
                           const HalfAxis& axisB, const HalfAxis& crossA, const HalfAxis& crossB) {
  AxisExpectation e;
  // Lines deleted or moved on at least one side. A line both sides left in place gives no line
  // change, even if its cells were edited; those edits are expected from ExpectCells.
  std::set<int> touched;
  for (const auto* axis : {&axisA, &axisB}) {
    touched.insert(axis->deleted.begin(), axis->deleted.end());
    for (const auto& m : axis->moved) touched.insert(m.first);
  }
  const auto put = [&](LineChangeKind kind, ThreeWayClass cls, int line, LineState sa, LineState sb) {
    e.lines.insert(
        {static_cast<int>(kind), static_cast<int>(cls), line, static_cast<int>(sa), static_cast<int>(sb), 0});
  };
  for (const int line : touched) {
    LineState sa = axisA.State(line), sb = axisB.State(line);
    const auto del = LineChangeKind::Deleted, mov = LineChangeKind::Moved;
    if (sa == LineState::Deleted && sb == LineState::Deleted) {
      put(del, ThreeWayClass::Same, line, sa, sb);
    } else if (sa == LineState::Deleted && sb == LineState::Unchanged) {
      // A deletion conflicts only if the other side edited a cell in the line it kept. The state
      // is then raised from Unchanged to Changed, so the key shows why it is a conflict.
      const bool changed = ChangesLine(line, isRow, o, b, axisB, crossB);
      put(del, changed ? ThreeWayClass::Conflict : ThreeWayClass::A, line, sa,
          changed ? LineState::Changed : LineState::Unchanged);
    } else if (sb == LineState::Deleted && sa == LineState::Unchanged) {
      const bool changed = ChangesLine(line, isRow, o, a, axisA, crossA);
      put(del, changed ? ThreeWayClass::Conflict : ThreeWayClass::B, line,
          changed ? LineState::Changed : LineState::Unchanged, sb);
    } else if (sa == LineState::Moved && sb == LineState::Moved) {
      // Two moves agree if the line ends up behind the same origin line. The side indices would
      // not do, since other insertions and deletions shift them.
      put(mov, axisA.MovedAnchor(line) == axisB.MovedAnchor(line) ? ThreeWayClass::Same : ThreeWayClass::Conflict, line,
          sa, sb);
    } else if (sa == LineState::Moved && sb == LineState::Unchanged) {
      // Cell edits the other side made in the line are not asked for here: a move against a kept
      // line stays a plain one-sided change.
      put(mov, ThreeWayClass::A, line, sa, sb);
    } else if (sb == LineState::Moved && sa == LineState::Unchanged) {
      put(mov, ThreeWayClass::B, line, sa, sb);
    } else {  // deleted against moved: two conflicting changes
      put(del, ThreeWayClass::Conflict, line, sa, sb);
      put(mov, ThreeWayClass::Conflict, line, sa, sb);
    }
  }

  // Collects the added lines of both sides by origin gap. The sets are read in ascending order, so
  // the lines of each gap stay in sheet order, as the subsequence needs.
  std::map<int, std::pair<std::vector<int>, std::vector<int>>> byGap;
  for (const int x : axisA.added) byGap[axisA.AddedAnchor(x)].first.push_back(x);
  for (const int y : axisB.added) byGap[axisB.AddedAnchor(y)].second.push_back(y);
  for (const auto& [gap, lines] : byGap) {
    const auto& [as, bs] = lines;
    // Only lines in the same gap can pair, so equal rows added at different places remain one
    // addition of A and one of B.
    const auto pairs = CommonLines(
        as, bs, [&](int x, int y) { return ContentOf(a, x, isRow, crossA) == ContentOf(b, y, isRow, crossB); });
    std::set<int> pairedA, pairedB;
    for (const auto& [x, y] : pairs) {
      e.additions.insert({static_cast<int>(ThreeWayClass::Same), x, y});
      pairedA.insert(x), pairedB.insert(y);
    }
    // An added line without a partner belongs to its side alone and has -1 for the other.
    // Different lines in one gap are therefore two additions and no conflict.
    for (const int x : as)
      if (!pairedA.count(x)) e.additions.insert({static_cast<int>(ThreeWayClass::A), x, -1});
    for (const int y : bs)
      if (!pairedB.count(y)) e.additions.insert({static_cast<int>(ThreeWayClass::B), -1, y});
  }
  return e;
}

AxisExpectation Observed(const std::vector<ThreeWayLineChange>& changes) {
  AxisExpectation e;
  for (const auto& c : changes) {
    if (c.Kind == LineChangeKind::Added) {
      // For a side that did not add the line the place is a gap and not a line, so -1 is stored
      // instead, as ExpectAxis does.
      e.additions.insert({static_cast<int>(c.Class), c.A.State == LineState::Added ? c.A.Place.Index : -1,
                          c.B.State == LineState::Added ? c.B.Place.Index : -1});
    } else {
      e.lines.insert({static_cast<int>(c.Kind), static_cast<int>(c.Class), c.O.Place.Index, static_cast<int>(c.A.State),
                      static_cast<int>(c.B.State), 0});
    }
  }
  return e;
}

using CellKey = std::tuple<int, int, int>;  // class, state A, state B

std::map<std::pair<int, int>, CellKey> ExpectCells(const Cells& o, const Cells& a, const Cells& b,
                                                   const HalfAxis& rowsA, const HalfAxis& columnsA,
                                                   const HalfAxis& rowsB, const HalfAxis& columnsB) {
  std::map<std::pair<int, int>, CellKey> out;
  struct SideCell {
    CellState state;
    std::string value;
  };
  const auto sideOf = [](int r, int c, const Cells& cells, const HalfAxis& rows, const HalfAxis& columns,
                         const std::string& origin) -> SideCell {
    // The row is tested first, so a cell whose row and column are both deleted counts as
    // RowDeleted.
    if (rows.deleted.count(r)) return {CellState::RowDeleted, {}};
    if (columns.deleted.count(c)) return {CellState::ColumnDeleted, {}};
    // Every origin line that is not deleted has to be in the map as matched or moved. If a pairing
    // lost one, the lookup would throw.
    const std::string v = At(cells, rows.oToX.at(r), columns.oToX.at(c));
    return {v == origin ? CellState::Unchanged : CellState::Changed, v};
  };
  // A's half supplies the origin lines for both sides, as both halves start from the same origin
  // sheet. Cells in added rows or columns have no origin position and are not visited.
  for (const int r : rowsA.origin)
    for (const int c : columnsA.origin) {
      const std::string origin = At(o, r, c);
      const SideCell sa = sideOf(r, c, a, rowsA, columnsA, origin), sb = sideOf(r, c, b, rowsB, columnsB, origin);
      const bool ca = sa.state == CellState::Changed, cb = sb.state == CellState::Changed;
      // Losing a cell with its row or column is not a cell change in itself. It matters only if
      // the other side edited the cell, and then it makes the conflict below.
      if (!ca && !cb) continue;
      ThreeWayClass cls;
      if (ca && cb)
        cls = sa.value == sb.value ? ThreeWayClass::Same : ThreeWayClass::Conflict;
      else if (ca)
        cls = sb.state == CellState::Unchanged ? ThreeWayClass::A : ThreeWayClass::Conflict;
      else
        cls = sa.state == CellState::Unchanged ? ThreeWayClass::B : ThreeWayClass::Conflict;
      out[{r, c}] = {static_cast<int>(cls), static_cast<int>(sa.state), static_cast<int>(sb.state)};
    }
  return out;
}

template <class Key>
std::string Describe(const std::multiset<Key>& keys) {
  // The sorted order of the multiset gives equal sets the same text, so the assertions can compare
  // strings and print the differing keys when they fail.
  std::string out;
  for (const auto& k : keys) {
    out += "(";
    std::apply([&](auto... v) { ((out += std::to_string(v) + " "), ...); }, k);
    out += ") ";
  }
  return out;
}

std::string Show(const Grid& g) {
  std::string out;
  for (const auto& row : g) {
    for (const auto& v : row) out += (v.empty() ? "." : v) + " ";
    out += "\n";
  }
  return out;
}

// Changes in sheet order: by origin place, kind, A place, B place.
bool InSheetOrder(const SharedList<ThreeWayLineChange>& changes) {
  const auto key = [](const ThreeWayLineChange& c) {
    return std::tuple(c.O.Place.Key(), static_cast<int>(c.Kind), c.A.Place.Key(), c.B.Place.Key());
  };
  // Neighbours with equal keys pass, since only a step backwards breaks the order.
  return std::is_sorted(changes.begin(), changes.end(), [&](const auto& x, const auto& y) { return key(x) < key(y); });
}

}  // namespace

TEST(ThreeWaySheetOracle, ClassesAgreeWithTheCompositionTablesOnRandomEdits) {
  // The fixed seed makes every run go through the same rounds, so the round number in a failure
  // message is enough to find the case again.
  std::mt19937 random(20240611);
  int cellChanges = 0, lineChanges = 0, additions = 0, same = 0, conflicts = 0;
  for (int round = 0; round < 4000; ++round) {
    // Two to seven rows and two to four columns keep the grids small enough to read in a failure
    // message.
    const std::size_t rows = 2 + random() % 6, columns = 2 + random() % 3;
    Grid origin;
    for (std::size_t r = 0; r < rows; ++r) origin.push_back(RandomLine(random, columns));
    std::vector<EditFn> shared, ownA, ownB;
    for (unsigned k = random() % 3; k > 0; --k) shared.push_back(RandomEdit(random));
    for (unsigned k = random() % 4; k > 0; --k) ownA.push_back(RandomEdit(random));
    for (unsigned k = random() % 4; k > 0; --k) ownB.push_back(RandomEdit(random));
    // The shared edits run first, on the same origin, so they do exactly the same on both sides
    // and give the changes that should class as Same. Up to three own edits per side follow and
    // may overlap or undo them.
    Grid gridA = Apply(Apply(origin, shared), ownA), gridB = Apply(Apply(origin, shared), ownB);
    const auto o = SheetOf(origin, "O"), a = SheetOf(gridA, "A"), b = SheetOf(gridB, "B");

    ThreeWaySheetComparison::Ptr results[2];
    for (const int processors : {1, 4}) {
      ProcessorCount::Override count(processors);
      results[processors == 1 ? 0 : 1] = ThreeWaySheetComparator::Compare(o, a, b, ComparisonOptions{});
    }
    const auto& result = *results[0];
    SCOPED_TRACE("round " + std::to_string(round) + "\nO\n" + Show(origin) + "A\n" + Show(gridA) + "B\n" + Show(gridB));
    // The result must not depend on the number of processors. The reference below then needs only
    // the first result.
    ASSERT_TRUE(SameChanges(result, *results[1]));
    ASSERT_EQ(*result.OA->RowPairs, *results[1]->OA->RowPairs);
    ASSERT_EQ(*result.OB->ColumnPairs, *results[1]->OB->ColumnPairs);

    const Cells co = CellsOf(*o), ca = CellsOf(*a), cb = CellsOf(*b);
    // The reference takes over the alignments the comparison chose. It judges the classes built on
    // them, not whether a better alignment exists.
    const HalfAxis rowsA = RowsOf(*result.OA), rowsB = RowsOf(*result.OB);
    const HalfAxis columnsA = ColumnsOf(*result.OA), columnsB = ColumnsOf(*result.OB);

    const auto expectRows = ExpectAxis(true, co, ca, cb, rowsA, rowsB, columnsA, columnsB);
    const auto seenRows = Observed(*result.Rows);
    ASSERT_EQ(Describe(expectRows.lines), Describe(seenRows.lines)) << "row deletions and moves";
    ASSERT_EQ(Describe(expectRows.additions), Describe(seenRows.additions)) << "row additions";
    // For columns the two axes change roles: the columns are the lines and the rows become the
    // cross mapping.
    const auto expectColumns = ExpectAxis(false, co, ca, cb, columnsA, columnsB, rowsA, rowsB);
    const auto seenColumns = Observed(*result.Columns);
    ASSERT_EQ(Describe(expectColumns.lines), Describe(seenColumns.lines)) << "column deletions and moves";
    ASSERT_EQ(Describe(expectColumns.additions), Describe(seenColumns.additions)) << "column additions";
    ASSERT_TRUE(InSheetOrder(result.Rows) && InSheetOrder(result.Columns));

    const auto expectCells = ExpectCells(co, ca, cb, rowsA, columnsA, rowsB, columnsB);
    std::map<std::pair<int, int>, CellKey> seenCells;
    std::pair<int, int> last{-1, -1};
    for (const auto& c : *result.Cells) {
      const std::pair<int, int> at{c.O.Row(), c.O.Column()};
      // The strict comparison also rejects a repeated position, which the map filled below would
      // otherwise hide by overwriting the earlier entry.
      ASSERT_LT(last, at) << "cells in origin row-major order, once each";
      last = at;
      seenCells[at] = {static_cast<int>(c.Class), static_cast<int>(c.A.State), static_cast<int>(c.B.State)};
      for (const auto* side : {&c.A, &c.B}) {
        // A side shown as unchanged may carry its own cell, and that cell must then hold the
        // origin's content. The class and state keys alone would not show a wrong one.
        if (side->State == CellState::Unchanged && side->Cell) {
          ASSERT_EQ(side->Cell->Content(), c.O.Content());
        }
      }
    }
    ASSERT_EQ(expectCells, seenCells);

    cellChanges += static_cast<int>(result.Cells.size());
    lineChanges += static_cast<int>(result.Rows.size() + result.Columns.size());
    for (const auto& c : result.Classes()) {
      same += c == ThreeWayClass::Same;
      conflicts += c == ThreeWayClass::Conflict;
    }
    for (const auto& c : *result.Rows) additions += c.Kind == LineChangeKind::Added;
  }
  // The cases cover what they are meant to.
  EXPECT_GT(cellChanges, 1000);
  // These lower bounds keep the test from passing on almost nothing: if the random edits came to
  // produce few changes, the comparisons above would mostly match empty lists.
  EXPECT_GT(lineChanges, 1000);
  EXPECT_GT(additions, 200);
  EXPECT_GT(same, 300);
  EXPECT_GT(conflicts, 300);
}
