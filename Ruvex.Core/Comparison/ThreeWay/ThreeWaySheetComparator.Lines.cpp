// The rows and columns of a three-way composition: deletions and moves of
// origin lines by each side, classed by the two sides' states; additions
// grouped by the origin gap they sit in, equal additions of both sides paired
// by a longest common subsequence of their contents.
#include <algorithm>
#include <tuple>
#include <unordered_map>

#include "Ruvex.Core/Comparison/Sheets/CellMatch.h"
#include "Ruvex.Core/Comparison/ThreeWay/ThreeWaySheetComparator.h"

namespace Ruvex::Core::Comparison::ThreeWay {

namespace {

using Content = ThreeWaySheetComparator::LineContent;

// The length prefix keeps field borders unambiguous: "ab" becomes "2,ab", so a text that itself
// holds ',' or ';' cannot be mistaken for the start of the next field.
void AppendField(std::string& out, std::string_view text) {
  out += std::to_string(text.size());
  out += ',';
  out += text;
}

// An absent text is written as "-,", which differs from an empty one, "0,".
void AppendField(std::string& out, const std::optional<std::string>& text) {
  if (text)
    AppendField(out, std::string_view(*text));
  else
    out += "-,";
}

// The origin lines that either side deleted or moved, ascending, once each.
std::vector<int> DeletedOrMoved(const ThreeWayAxis& a, const ThreeWayAxis& b) {
  std::vector<int> lines;
  lines.reserve(a.DeletedO().size() + a.MovedO().size() + b.DeletedO().size() + b.MovedO().size());
  for (const auto* list : {&a.DeletedO(), &a.MovedO(), &b.DeletedO(), &b.MovedO()})
    lines.insert(lines.end(), list->begin(), list->end());
  // A line deleted by A and moved by B stands in two of the lists; sorting brings the copies
  // together so that unique leaves one and the line is composed once.
  std::sort(lines.begin(), lines.end());
  lines.erase(std::unique(lines.begin(), lines.end()), lines.end());
  return lines;
}

// Deletions and moves of one origin line.
void ComposeOriginLine(int o, const ThreeWayAxis& axisA, const ThreeWayAxis& axisB,
                       const ThreeWaySheetComparator::ChangedLines& changed, std::vector<ThreeWayLineChange>& out) {
  using Changed = ThreeWaySheetComparator::ChangedLines;
  const ThreeWayLineSide os{LineState::Unchanged, LinePlace::Line(o)};
  ThreeWayLineSide as = ThreeWaySheetComparator::SideOf(axisA, o);
  ThreeWayLineSide bs = ThreeWaySheetComparator::SideOf(axisB, o);
  const LineState sa = as.State, sb = bs.State;
  // Captures both sides by reference, so an entry records the state they have at the moment of the
  // call.
  const auto add = [&](LineChangeKind kind, ThreeWayClass cls) { out.push_back({kind, cls, os, as, bs}); };
  // One side deleted the line, the other kept it: a conflict when the keeper
  // changed cells in it, unverified when it holds cells of unknown value.
  const auto deletion = [&](ThreeWayLineSide& keeper, const std::vector<char>& changedByKeeper,
                            const std::vector<char>& unknownToKeeper, ThreeWayClass alone) {
    // The keeper's state has to be set before add, which copies the sides into the entry. Changed
    // cells are tested before unknown ones: a line holding both is a plain Conflict, not an
    // unverified one.
    if (Changed::Has(changedByKeeper, o)) {
      keeper.State = LineState::Changed;
      add(LineChangeKind::Deleted, ThreeWayClass::Conflict);
    } else if (Changed::Has(unknownToKeeper, o)) {
      keeper.State = LineState::MaybeChanged;
      add(LineChangeKind::Deleted, ThreeWayClass::ConflictUnverified);
    } else {
      add(LineChangeKind::Deleted, alone);
    }
  };
  const bool deletedA = sa == LineState::Deleted, deletedB = sb == LineState::Deleted;
  const bool movedA = sa == LineState::Moved, movedB = sb == LineState::Moved;
  if (deletedA && deletedB) {
    add(LineChangeKind::Deleted, ThreeWayClass::Same);
  } else if ((deletedA && movedB) || (movedA && deletedB)) {
    // Deleted on one side and moved on the other gives two entries with the same sides, one for
    // each kind, both conflicts.
    add(LineChangeKind::Deleted, ThreeWayClass::Conflict);
    add(LineChangeKind::Moved, ThreeWayClass::Conflict);
  } else if (movedA && movedB) {
    add(LineChangeKind::Moved,
        axisA.MovedAfterO(o) == axisB.MovedAfterO(o) ? ThreeWayClass::Same : ThreeWayClass::Conflict);
  } else if (movedA) {
    add(LineChangeKind::Moved, ThreeWayClass::A);
  } else if (movedB) {
    add(LineChangeKind::Moved, ThreeWayClass::B);
  } else if (deletedA) {
    deletion(bs, changed.ChangedB, changed.UnknownB, ThreeWayClass::A);
  } else if (deletedB) {
    deletion(as, changed.ChangedA, changed.UnknownA, ThreeWayClass::B);
  }
}

// Additions of both sides in one origin gap.
void ComposeAddedLines(int anchor, std::span<const int> as, std::span<const int> bs, const ThreeWayAxis& axisA,
                       const ThreeWayAxis& axisB, const ThreeWaySheetComparator::ContentOf& contentA,
                       const ThreeWaySheetComparator::ContentOf& contentB, std::vector<ThreeWayLineChange>& out) {
  // An added line has no origin line, so the origin side is the gap identified by the anchor.
  const ThreeWayLineSide os{LineState::Absent, LinePlace::Gap(anchor)};
  const auto pairs = ThreeWaySheetComparator::MatchEqual(as, bs, contentA, contentB);
  // The side's line after which an unpaired addition of the other side is shown. It starts just
  // before the side's first addition here, or, when the side added nothing in this gap, at the
  // line the axis gives before origin line anchor + 1.
  int lastA = as.empty() ? axisA.XBeforeO(anchor + 1) : as[0] - 1;
  int lastB = bs.empty() ? axisB.XBeforeO(anchor + 1) : bs[0] - 1;
  std::size_t nextA = 0, nextB = 0;
  const auto oneSided = [&](std::size_t untilA, std::size_t untilB) {
    for (; nextA < untilA; ++nextA) {
      const int x = as[nextA];
      out.push_back({LineChangeKind::Added,
                     ThreeWayClass::A,
                     os,
                     {LineState::Added, LinePlace::Line(x)},
                     {LineState::Absent, LinePlace::Gap(lastB)}});
      lastA = x;
    }
    for (; nextB < untilB; ++nextB) {
      const int y = bs[nextB];
      out.push_back({LineChangeKind::Added,
                     ThreeWayClass::B,
                     os,
                     {LineState::Absent, LinePlace::Gap(lastA)},
                     {LineState::Added, LinePlace::Line(y)}});
      lastB = y;
    }
  };
  for (const auto& p : pairs) {
    oneSided(static_cast<std::size_t>(p.A), static_cast<std::size_t>(p.B));
    // p.A and p.B are indexes into the two lists; the line numbers have to be looked up.
    const int x = as[static_cast<std::size_t>(p.A)], y = bs[static_cast<std::size_t>(p.B)];
    out.push_back({LineChangeKind::Added,
                   p.Unverified ? ThreeWayClass::ConflictUnverified : ThreeWayClass::Same,
                   os,
                   {LineState::Added, LinePlace::Line(x)},
                   {LineState::Added, LinePlace::Line(y)}});
    lastA = x, lastB = y;
    nextA = static_cast<std::size_t>(p.A) + 1, nextB = static_cast<std::size_t>(p.B) + 1;
  }
  // Whatever follows the last pair, or everything when there are no pairs.
  oneSided(as.size(), bs.size());
}

}  // namespace

// The order of the tests decides the state: deletion first, then a move, then the plain mapping.
// An origin line with none of these still counts as Unchanged, but is placed in a gap because the
// side has no line to point at.
ThreeWayLineSide ThreeWaySheetComparator::SideOf(const ThreeWayAxis& axis, int o) {
  if (axis.IsDeleted(o)) return {LineState::Deleted, LinePlace::Gap(axis.XBeforeO(o))};
  if (const int moved = axis.MovedOToX(o); moved >= 0) return {LineState::Moved, LinePlace::Line(moved)};
  if (const int x = axis.OToX(o); x >= 0) return {LineState::Unchanged, LinePlace::Line(x)};
  return {LineState::Unchanged, LinePlace::Gap(axis.XBeforeO(o))};
}

std::vector<ThreeWayLineChange> ThreeWaySheetComparator::ComposeAxis(const ThreeWayAxis& a, const ThreeWayAxis& b,
                                                                     const ChangedLines& changed,
                                                                     const ContentOf& contentA,
                                                                     const ContentOf& contentB) {
  std::vector<ThreeWayLineChange> out;
  for (const int o : DeletedOrMoved(a, b)) ComposeOriginLine(o, a, b, changed, out);

  // Gathers both sides' additions under the origin gap they share, so that equal ones can be
  // paired; additions in different gaps are never compared with each other.
  std::map<int, std::pair<std::vector<int>, std::vector<int>>> byAnchor;
  for (const auto& [x, anchor] : a.AddedX()) byAnchor[anchor].first.push_back(x);
  for (const auto& [y, anchor] : b.AddedX()) byAnchor[anchor].second.push_back(y);
  for (const auto& [anchor, lines] : byAnchor)
    ComposeAddedLines(anchor, lines.first, lines.second, a, b, contentA, contentB, out);

  // Entries for origin lines and for gaps were produced in separate passes; this merges them by
  // place in the origin, then by kind, then by the places in A and B. Full ties keep the order in
  // which they were produced.
  std::stable_sort(out.begin(), out.end(), [](const ThreeWayLineChange& x, const ThreeWayLineChange& y) {
    return std::tuple(x.O.Place.Key(), static_cast<int>(x.Kind), x.A.Place.Key(), x.B.Place.Key()) <
           std::tuple(y.O.Place.Key(), static_cast<int>(y.Kind), y.A.Place.Key(), y.B.Place.Key());
  });
  return out;
}

// With strikes not known on both sides the field is written as absent for every cell, so strikes
// cannot make two lines differ.
std::string ThreeWaySheetComparator::CellToken(const Model::Cell& cell, bool byFormula, bool strikesKnown) {
  std::string token;
  AppendField(token, CellMatch::Key(cell, byFormula));
  AppendField(token, cell.Comment());
  AppendField(token, strikesKnown ? cell.Strikes() : std::nullopt);
  AppendField(token, cell.Link());
  AppendField(token, cell.LinkTooltip());
  token += ';';
  return token;
}

// Describes a line by its cells' positions in the origin rather than in its own sheet, which makes
// lines of A and B comparable. A cell in column 5 of A and one in column 4 of B that both map to
// origin column 3 each get the key "o3".
ThreeWaySheetComparator::LineContent ThreeWaySheetComparator::LineContentOf(const CellRange& cells,
                                                                            std::span<const int> unknownCross,
                                                                            bool isRow, const ThreeWayAxis& crossAxis,
                                                                            bool byFormula, bool strikesKnown) {
  // Position -> cell, or null for a cell of unknown value.
  std::map<int, const Model::Cell*> inOrigin, extra;
  const auto put = [&](int cross, const Model::Cell* cell) {
    const int o = crossAxis.XToO(cross);
    (o >= 0 ? inOrigin[o] : extra[cross]) = cell;
  };
  for (const Model::Cell& cell : cells) put(isRow ? cell.Column() : cell.Row(), &cell);
  // Has to run after the cells: at a position that has both, the null replaces the cell, so its
  // value counts as unknown.
  for (const int cross : unknownCross) put(cross, nullptr);

  LineContent content;
  const auto append = [&](std::string key, const Model::Cell* cell) {
    content.Text += key;
    content.Text += ':';
    if (cell) {
      std::string token = CellToken(*cell, byFormula, strikesKnown);
      content.Text += token;
      // Key and token are moved only here, after both have been appended to Text.
      content.Tokens.emplace(std::move(key), std::move(token));
    } else {
      content.Text += "?;";
      content.UnknownKeys.insert(std::move(key));
    }
  };
  // The map yields ascending origin positions, so the text does not depend on the order in which
  // cells were put.
  for (const auto& [o, cell] : inOrigin) append("o" + std::to_string(o), cell);
  content.Text += '|';
  int k = 0;
  // Positions without an origin counterpart are numbered by rank, because their own numbers mean
  // nothing on the other side: extras at 7 and 9 become "x0" and "x1".
  for (const auto& entry : extra) append("x" + std::to_string(k++), entry.second);
  return content;
}

// An unknown cell matches anything at its key, even no cell at all, while a known cell needs an
// equal token or an unknown one opposite. The relation is therefore not transitive: a line unknown
// at "o1" equals one with token p there and one with token q, though those two differ.
bool ThreeWaySheetComparator::LineContent::SameAs(const LineContent& y) const {
  const LineContent& x = *this;
  for (const auto& [key, token] : x.Tokens) {
    if (y.UnknownKeys.count(key)) continue;
    const auto it = y.Tokens.find(key);
    if (it == y.Tokens.end() || it->second != token) return false;
  }
  // The first loop covered the keys x knows; what is left are cells that y has and x neither knows
  // nor lists as unknown.
  for (const auto& entry : y.Tokens)
    if (!x.Tokens.count(entry.first) && !x.UnknownKeys.count(entry.first) && !y.UnknownKeys.count(entry.first))
      return false;
  return true;
}

// Returns index pairs that ascend in both lists, which ComposeAddedLines relies on when it walks
// the two lists forward once.
std::vector<ThreeWaySheetComparator::EqualLines> ThreeWaySheetComparator::MatchEqual(std::span<const int> as,
                                                                                     std::span<const int> bs,
                                                                                     const ContentOf& contentA,
                                                                                     const ContentOf& contentB) {
  std::vector<EqualLines> out;
  if (as.empty() || bs.empty()) return out;
  const std::size_t n = as.size(), m = bs.size();
  std::vector<Content> ca, cb;
  ca.reserve(n), cb.reserve(m);
  for (const int x : as) ca.push_back(contentA(x));
  for (const int y : bs) cb.push_back(contentB(y));
  // Equal texts share an id, in order of first appearance, A's lines first.
  std::unordered_map<std::string, int> ids;
  std::vector<int> idA(n), idB(m);
  for (std::size_t i = 0; i < n; ++i) idA[i] = ids.try_emplace(ca[i].Text, static_cast<int>(ids.size())).first->second;
  for (std::size_t j = 0; j < m; ++j) idB[j] = ids.try_emplace(cb[j].Text, static_cast<int>(ids.size())).first->second;
  const auto unknown = [&](const Content& c) { return !c.UnknownKeys.empty(); };
  const auto equal = [&](std::size_t i, std::size_t j) {
    // Ids stand for exact texts, so they decide only between fully known lines. A line with
    // unknown cells can equal lines of different ids and has to be compared key by key.
    if (!unknown(ca[i]) && !unknown(cb[j])) return idA[i] == idB[j];
    return ca[i].SameAs(cb[j]);
  };
  const auto emit = [&](std::size_t i, std::size_t j) {
    out.push_back({static_cast<int>(i), static_cast<int>(j), unknown(ca[i]) || unknown(cb[j])});
  };

  // The table would need about n * m entries; the product is taken in 64 bits so that it cannot
  // overflow int. Above the limit only lines at the same index are compared: {p, q} against {q, r}
  // then gives no pair, although q is in both.
  if (static_cast<long long>(n) * static_cast<long long>(m) > MatchTableLimit) {
    for (std::size_t i = 0; i < std::min(n, m); ++i)
      if (equal(i, i)) emit(i, i);
    return out;
  }
  // L[i][j]: the longest common subsequence of the lists from i and from j.
  const std::size_t width = m + 1;
  // One row and one column more than the lists, left at zero, serve as the empty tails. Each entry
  // reads those at i + 1 and j + 1, so the loops below must run downwards.
  std::vector<int> table((n + 1) * width, 0);
  const auto at = [&](std::size_t i, std::size_t j) -> int& { return table[i * width + j]; };
  for (std::size_t i = n; i-- > 0;)
    for (std::size_t j = m; j-- > 0;)
      at(i, j) = equal(i, j) ? at(i + 1, j + 1) + 1 : std::max(at(i, j + 1), at(i + 1, j));
  // Reads one longest subsequence off the table from the front. On a tie A's line is skipped: {p,
  // q} against {q, p} has length 1 either way, and q is paired as (1, 0), leaving both p lines
  // one-sided.
  for (std::size_t i = 0, j = 0; i < n && j < m;) {
    if (equal(i, j)) {
      emit(i, j);
      ++i, ++j;
    } else if (at(i + 1, j) >= at(i, j + 1)) {
      ++i;
    } else {
      ++j;
    }
  }
  return out;
}

}  // namespace Ruvex::Core::Comparison::ThreeWay
