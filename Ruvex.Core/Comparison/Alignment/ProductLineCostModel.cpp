#include "Ruvex.Core/Comparison/Alignment/ProductLineCostModel.h"

#include <tbb/blocked_range.h>
#include <tbb/global_control.h>
#include <tbb/parallel_for.h>
#include <tbb/parallel_invoke.h>
#include <tbb/task_arena.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <cmath>
#include <unordered_set>
#include <utility>

#include "Ruvex.Core/Common/Platform/HugePageAllocator.h"
#include "Ruvex.Core/Common/ProcessorCount.h"
#include "Ruvex.Core/Common/RunCancellation.h"
#include "Ruvex.Core/Common/RunContext.h"
#include "Ruvex.Core/Comparison/Alignment/CrossAxisMap.h"
#include "Ruvex.Core/Comparison/Alignment/LineBuilder.h"
#include "Ruvex.Core/Comparison/Alignment/LineKeyIndex.h"
#include "Ruvex.Core/Comparison/Alignment/Quantum.h"
#include "Ruvex.Core/Comparison/Alignment/RarityTable.h"
#include "Ruvex.Core/Comparison/Alignment/TextInterner.h"
#include "Ruvex.Core/Comparison/Sheets/CellMatch.h"
#include "Ruvex.Core/Text/Utf8.h"

namespace Ruvex::Core::Comparison {

namespace {

constexpr double AsciiNats = 4.543;  // ln 94: the printable ASCII characters

// The key indexes of the two line lists of the segment being aligned, kept
// while the same lists come back (every band attempt asks again), and joined
// both ways. Immutable once built: row evaluators on several threads share it.
struct IndexedLists {
  std::shared_ptr<const LineKeyIndex> a, b;
};

// The keys of a line, joined with the other side's index, lead to its places:
// each read lands at a place no earlier read predicts. Fetching a run of keys
// stage by stage (the offsets, then the places) lets their waits for memory
// overlap instead of following one another.
constexpr std::size_t JoinedKeysAhead = 64;
// A function that only fetches ahead looks free of effects to the compiler,
// which drops the calls to it unless it is inlined first.
[[gnu::always_inline]] inline void FetchJoinedAhead(std::span<const std::int32_t> joined, std::size_t from,
                                                    const LineKeyIndex& other) noexcept {
  const std::size_t count = std::min(joined.size() - from, JoinedKeysAhead);
  const std::int32_t* there = joined.data() + from;
  for (std::size_t q = 0; q < count; ++q)
    if (there[q] >= 0) other.FetchOffsetsAhead(there[q]);
  for (std::size_t q = 0; q < count; ++q)
    if (there[q] >= 0) other.FetchPlacesAhead(there[q]);
}

std::span<const std::int32_t> FirstRunOfKeys(const LineKeyIndex& own, std::size_t line) noexcept {
  const auto joined = own.JoinedOfLine(line);
  return joined.first(std::min(joined.size(), JoinedKeysAhead));
}

// Lines are walked in order, so the key lookups of the lines ahead are
// started while this one is summed: the places of line i + Ahead's keys
// (their first and last), whose offsets were asked for Ahead lines earlier,
// and the offsets of line i + 2 x Ahead's. A long line's keys are fetched as
// it is walked; only its first run is fetched this early.
template <std::size_t Ahead>
[[gnu::always_inline]] inline void FetchLinesAhead(const LineKeyIndex& own, const LineKeyIndex& other, std::size_t i,
                                                   std::size_t lines) noexcept {
  if (i + 2 * Ahead < lines)
    for (const std::int32_t there : FirstRunOfKeys(own, i + 2 * Ahead))
      if (there >= 0) other.FetchOffsetsAhead(there);
  if (i + Ahead < lines)
    for (const std::int32_t there : FirstRunOfKeys(own, i + Ahead))
      if (there >= 0) other.FetchPlacesAhead(there);
}

// Floors of one side against the other. Keyed by position, a token's
// comment or link can agree where its content does not, so each part is
// judged by its own key. (Keying the whole token by position and content
// would count comment and link weights that a pairing recovers, and let the
// band accept a costlier path than the full table.)
// Both floors of one side at once (above the band and below it), in one walk
// over the lines' keys; each is summed in the order a walk of its own would.
struct FloorEdge {
  long long offset;  // the edge of line i is i + offset
  bool upper;        // keys reach beyond it when their last line lies above it
};
std::pair<std::vector<double>, std::vector<double>> Floors(std::span<const LineRef> lines, const LineKeyIndex& own,
                                                           const LineKeyIndex& other, FloorEdge first,
                                                           FloorEdge second) {
  std::vector<double> floorsFirst(lines.size()), floorsSecond(lines.size());
  auto beyond = [&other](std::int32_t there, long long limit, bool upper) {
    return upper ? other.LastLineOfJoined(there) > limit : other.FirstLineOfJoined(there) < limit;
  };
  // Every line's floors are its own sums: lines are walked in ranges side by side.
  auto floorsOf = [&](std::size_t from, std::size_t to) {
    for (std::size_t i = from; i < to; ++i) {
      const Line& line = *lines[i];
      const long long limitFirst = static_cast<long long>(i) + first.offset;
      const long long limitSecond = static_cast<long long>(i) + second.offset;
      // A line's floors take less time than two fetches from memory.
      FetchLinesAhead<2>(own, other, i, lines.size());
      const auto joined = own.JoinedOfLine(i);
      const auto tokens = own.TokensOfLine(i);
      const auto parts = own.PartsOfLine(i);
      double reachableFirst = 0, reachableSecond = 0;
      for (std::size_t p = 0; p < joined.size(); ++p) {
        if (p % JoinedKeysAhead == 0) FetchJoinedAhead(joined, p, other);
        const std::int32_t there = joined[p];
        if (there < 0) continue;
        const bool inFirst = beyond(there, limitFirst, first.upper),
                   inSecond = beyond(there, limitSecond, second.upper);
        if (!inFirst && !inSecond) continue;
        const double weight = LineKeyIndex::PartWeight(line, tokens[p], parts[p]);
        if (inFirst) reachableFirst += weight;
        if (inSecond) reachableSecond += weight;
      }
      floorsFirst[i] = line.Weight() - reachableFirst;
      floorsSecond[i] = line.Weight() - reachableSecond;
    }
  };
  constexpr std::size_t LinesPerRange = 4096;
  if (Common::ProcessorCount::Get() > 1 && lines.size() >= 2 * LinesPerRange)
    tbb::parallel_for(
        tbb::blocked_range<std::size_t>(0, lines.size(), LinesPerRange),
        Common::RunContext::Wrap([&](const tbb::blocked_range<std::size_t>& r) { floorsOf(r.begin(), r.end()); }));
  else
    floorsOf(0, lines.size());
  return {std::move(floorsFirst), std::move(floorsSecond)};
}

// Up to this many places, a key's places are walked from the first.
constexpr std::size_t WalkedPlaces = 8;

// Where a line lies among `lines` lines, as a fraction of 2^32: the
// search for a key's first place on that line or after starts where an even
// spread of its places over the lines would put it. Worked out once per
// window, where a division per key would cost more than a fetch.
std::uint64_t LineFraction(std::uint32_t line, std::size_t lines) noexcept {
  return (std::uint64_t{line} << 32) / std::max<std::uint64_t>(lines, 1);
}
// The place of n (more than WalkedPlaces) to start from.
std::size_t GuessedPlace(std::size_t n, std::uint64_t fraction) noexcept {
  // n is below 2^32 and the fraction at most 2^32: their product fits.
  return std::min<std::size_t>(n - 1, (static_cast<std::uint64_t>(n) * fraction) >> 32);
}

// The first of the places (in line order) on line `from` or after, which
// lies at `fraction` of the lines (LineFraction). Places of a key spread over
// the lines about evenly, so the search starts where an even spread would put
// that line and widens from there.
[[gnu::always_inline]] inline std::size_t FirstPlaceFrom(LineKeyIndex::PlaceRun places, std::uint32_t from,
                                                         std::uint64_t fraction) {
  const std::size_t n = places.size();
  if (n <= WalkedPlaces) {
    std::size_t k = 0;
    while (k < n && places.LineAt(k) < from) ++k;
    return k;
  }
  const std::size_t guess = GuessedPlace(n, fraction);
  // Every place before lo lies before `from`, every place from hi on does not.
  std::size_t lo, hi;
  if (places.LineAt(guess) < from) {
    lo = hi = guess + 1;
    for (std::size_t step = 1; hi < n && places.LineAt(hi) < from; step <<= 1) lo = hi + 1, hi += step;
    hi = std::min(hi, n);
  } else {
    lo = hi = guess;
    for (std::size_t step = 1; lo > 0 && places.LineAt(lo - 1) >= from; step <<= 1)
      hi = lo - 1, lo = lo - 1 >= step ? lo - 1 - step : 0;
  }
  // The first of [lo, hi) on `from` or after.
  while (lo < hi) {
    const std::size_t mid = lo + (hi - lo) / 2;
    if (places.LineAt(mid) < from)
      lo = mid + 1;
    else
      hi = mid;
  }
  return lo;
}

// For line `line`'s first run of keys, the places where the search for its
// window (whose first line lies at `fraction`) will look first: a key's first
// places when they are walked, else the cache lines around the guess. A key
// with many places spread over many lines (a value recurring in a tall sheet)
// has them over several cache lines, and its first and last place would miss
// the one the search reads.
[[gnu::always_inline]] inline void FetchWindows(const LineKeyIndex& own, const LineKeyIndex& other, std::size_t line,
                                                std::uint64_t fraction) noexcept {
  for (const std::int32_t& there : FirstRunOfKeys(own, line)) {
    if (there < 0) continue;
    const auto places = other.PlacesOfJoined(there);
    const std::size_t n = places.size();
    if (n <= WalkedPlaces) {
      __builtin_prefetch(places.At(0));
      __builtin_prefetch(places.At(n - 1));
      continue;
    }
    const std::size_t guess = GuessedPlace(n, fraction);
    const std::size_t half = places.PerCacheLine() / 2;
    __builtin_prefetch(places.At(guess));
    __builtin_prefetch(places.At(guess >= half ? guess - half : 0));
    __builtin_prefetch(places.At(std::min(n - 1, guess + half)));
  }
}

// The band asks for its rows in order, each window a line further on: the
// offsets of line row + 2's keys are fetched, and the places of line row + 1's
// for its window, from `nextFrom`.
[[gnu::always_inline]] inline void FetchWindowsAhead(const LineKeyIndex& own, const LineKeyIndex& other,
                                                     std::size_t row, std::size_t rows, std::uint32_t nextFrom,
                                                     std::size_t linesB) noexcept {
  if (row + 2 < rows)
    for (const std::int32_t there : FirstRunOfKeys(own, row + 2))
      if (there >= 0) other.FetchOffsetsAhead(there);
  if (row + 1 < rows) FetchWindows(own, other, row + 1, LineFraction(nextFrom, linesB));
}

// What a band row reads of the B lines, laid out side by side once per pair
// of lists: a hit then loads its line's content weights from one array
// instead of following the line's reference to its header and arrays.
struct BandLinesB {
  std::span<const LineRef> lines;
  std::vector<double> weights;
  std::vector<const void*> contentWeights;  // the low bits of counts of quanta where `highs` has some, else doubles
  std::vector<const std::uint8_t*> highs;   // the counts' high bits; null for doubles

  explicit BandLinesB(std::span<const LineRef> b)
      : lines(b), weights(b.size()), contentWeights(b.size()), highs(b.size()) {
    for (std::size_t j = 0; j < b.size(); ++j) {
      const Line::WeightView content = b[j]->ContentWeights();
      weights[j] = b[j]->Weight();
      contentWeights[j] = content.InQuanta() ? static_cast<const void*>(content.Quanta().Low) : content.Doubles();
      highs[j] = content.InQuanta() ? content.Quanta().High : nullptr;
    }
  }
  double ContentWeight(std::uint32_t j, std::size_t l) const noexcept {
    if (!highs[j]) return static_cast<const double*>(contentWeights[j])[l];
    const Line::QuantaCounts counts{static_cast<const std::uint32_t*>(contentWeights[j]), highs[j]};
    return Line::WeightView::FromQuanta(counts[l]);
  }
};

// The agreement of A line i with every B line of [from, to], added in the
// order the token walk of a pairing adds it.
void AgreementRow(std::span<const LineRef> linesA, const BandLinesB& linesB, const IndexedLists& lists, int i, int from,
                  int to, double* agreed) {
  const auto row = static_cast<std::size_t>(i);
  const Line& line = *linesA[row];
  const LineKeyIndex& own = *lists.a;
  const LineKeyIndex& other = *lists.b;
  const std::size_t width = static_cast<std::size_t>(to - from + 1);
  const auto first = static_cast<std::uint32_t>(from), last = static_cast<std::uint32_t>(to);
  // A thread that asked for the row before this one has fetched this row's
  // first run of keys already, for this window; its first row is fetched here.
  thread_local const LineKeyIndex* fetchedIndex = nullptr;
  thread_local std::size_t fetchedRow = 0;
  const std::uint64_t fraction = LineFraction(first, linesB.lines.size());
  if (fetchedIndex != &own || fetchedRow != row) FetchWindows(own, other, row, fraction);
  FetchWindowsAhead(own, other, row, linesA.size(), first + 1, linesB.lines.size());
  fetchedIndex = &own, fetchedRow = row + 1;
  const auto joined = own.JoinedOfLine(row);
  const auto tokens = own.TokensOfLine(row);
  const auto parts = own.PartsOfLine(row);
  const Line::WeightView ownWeights = line.ContentWeights();
  std::fill(agreed, agreed + width, 0.0);
  // Inlined: a call per key cost more than the search it makes.
  // `there` is read where the line holds it: it may hold the key's one place.
  auto window = [&](const std::int32_t& there) __attribute__((always_inline)) {
    const auto places = other.PlacesOfJoined(there);
    return places.subspan(FirstPlaceFrom(places, first, fraction));
  };

  if (own.ContentKeyed()) {
    // Equal contents pair in order: the r-th token of a content in A with the
    // r-th token of that content in B. The copies of a content lie side by
    // side in both lines, so one walk over its places pairs them all, and
    // each B line still gets its pairs in token order.
    // Keys joined to B's are equal where the keys are (where B has them at all).
    const bool extras = line.HasExtras();
    std::size_t fetchedTo = JoinedKeysAhead;
    for (std::size_t p = 0; p < joined.size();) {
      if (p >= fetchedTo) FetchJoinedAhead(joined, p, other), fetchedTo = p + JoinedKeysAhead;
      const std::int32_t there = joined[p];
      std::size_t copies = 1;
      while (p + copies < joined.size() && joined[p + copies] == there) ++copies;
      if (there < 0) {
        p += copies;
        continue;
      }
      const auto hits = window(joined[p]);
      for (std::size_t h = 0; h < hits.size() && hits[h].Line <= last;) {
        const std::uint32_t j = hits[h].Line;
        std::size_t end = h + 1;
        while (end < hits.size() && hits[end].Line == j) ++end;
        const std::size_t pairs = std::min(copies, end - h);
        for (std::size_t r = 0; r < pairs; ++r) {
          const std::size_t k = tokens[p + r], l = hits[h + r].Token;
          double pair = ownWeights[k] + linesB.ContentWeight(j, l);
          if (extras) {
            const Line& lineB = *linesB.lines[j];
            if (lineB.HasExtras()) {
              const int comment = line.CommentIds()[k];
              if (comment >= 0 && comment == lineB.CommentIds()[l])
                pair += line.CommentWeights()[k] + lineB.CommentWeights()[l];
              const int link = line.LinkIds()[k];
              if (link >= 0 && link == lineB.LinkIds()[l]) pair += line.LinkWeights()[k] + lineB.LinkWeights()[l];
            }
          }
          agreed[j - first] += pair;
        }
        h = end;
      }
      p += copies;
    }
    return;
  }

  // Keyed by position: each part of a token agrees on its own; the parts of
  // one token are summed before they join the line's total.
  if (!line.HasExtras()) {
    // One part per token, its content: each adds to its lines at once.
    for (std::size_t p = 0; p < joined.size(); ++p) {
      if (p % JoinedKeysAhead == 0 && p > 0) FetchJoinedAhead(joined, p, other);
      const std::int32_t there = joined[p];
      if (there < 0) continue;
      const double ownWeight = ownWeights[tokens[p]];
      for (const auto& hit : window(joined[p])) {
        if (hit.Line > last) break;
        agreed[hit.Line - first] += ownWeight + linesB.ContentWeight(hit.Line, hit.Token);
      }
    }
    return;
  }
  std::vector<double> pairSum(width, 0.0);
  std::vector<char> isTouched(width, 0);
  std::vector<std::uint32_t> touched;
  std::size_t fetchedTo = JoinedKeysAhead;
  for (std::size_t p = 0; p < joined.size();) {
    if (p >= fetchedTo) FetchJoinedAhead(joined, p, other), fetchedTo = p + JoinedKeysAhead;
    std::size_t end = p + 1;
    while (end < joined.size() && tokens[end] == tokens[p]) ++end;  // the parts of one token
    for (std::size_t q = p; q < end; ++q) {
      const std::int32_t there = joined[q];
      if (there < 0) continue;
      const double own_part = LineKeyIndex::PartWeight(line, tokens[q], parts[q]);
      for (const auto& hit : window(joined[q])) {
        if (hit.Line > last) break;
        const double both = own_part + LineKeyIndex::PartWeight(*linesB.lines[hit.Line], hit.Token, parts[q]);
        const std::size_t at = hit.Line - first;
        if (!isTouched[at]) isTouched[at] = 1, touched.push_back(static_cast<std::uint32_t>(at));
        pairSum[at] += both;
      }
    }
    for (const std::uint32_t at : touched) agreed[at] += pairSum[at], pairSum[at] = 0.0, isTouched[at] = 0;
    touched.clear();
    p = end;
  }
}

std::shared_ptr<const std::vector<double>> Share(std::vector<double> values) {
  return std::make_shared<const std::vector<double>>(std::move(values));
}

// What makes a cell's weight: the weights of its row and column, the user's
// factors, and the rarity of its texts.
struct WeightTables {
  std::vector<double> rowWeights, columnWeights;
  WeightFactorMap rowFactors, columnFactors;
  bool useRarity = false;

  static double LineWeight(const std::vector<double>& weights, int index) {
    return static_cast<std::size_t>(index) < weights.size() ? weights[static_cast<std::size_t>(index)] : 1.0;
  }
  double U(const Model::Cell& cell) const {
    return (LineWeight(rowWeights, cell.Row()) * rowFactors.FactorOf(cell.Row())) *
           (LineWeight(columnWeights, cell.Column()) * columnFactors.FactorOf(cell.Column()));
  }
  // rarityOf(text) is only asked for texts of the cell.
  template <class RarityOf>
  CellWeight Weigh(const Model::Cell& cell, bool byFormula, RarityOf rarityOf) const {
    return WeighParts(U(cell), !CellMatch::Key(cell, byFormula).empty(), static_cast<bool>(cell.Comment()),
                      static_cast<bool>(cell.Link()), rarityOf);
  }
  // The same from the line product u and which texts the cell has.
  template <class RarityOf>
  CellWeight WeighParts(double u, bool content, bool comment, bool link, RarityOf rarityOf) const {
    CellWeight w;
    w.RarityContent = !content ? 0.0 : useRarity ? rarityOf(0) : 1.0;
    w.RarityComment = useRarity && comment ? rarityOf(1) : 0.0;
    w.RarityLink = useRarity && link ? rarityOf(2) : 0.0;
    w.Content = Quantum::Round(u * w.RarityContent);
    w.Comment = Quantum::Round(u * w.RarityComment);
    w.Link = Quantum::Round(u * w.RarityLink);
    return w;
  }
};

struct CellIds {
  int content, comment, link;
};

// The interned ids of a sheet's cells, indexed like its cell list. Comments
// and links are rare: their ids are kept only for the cells that have one
// (sorted by cell), so a cell costs the 4 bytes of its content id.
class CellIdList {
 public:
  struct Extra {
    std::uint32_t cell;
    int comment, link;
  };

  std::size_t size() const noexcept { return content_.size(); }
  void Resize(std::size_t cells) { content_.resize(cells); }
  int Content(std::size_t k) const noexcept { return content_[k]; }
  int& Content(std::size_t k) noexcept { return content_[k]; }
  const int* Contents() const noexcept { return content_.data(); }
  // All three ids; `mayHaveExtras` false skips the look-up of a cell without comment and link.
  CellIds At(std::size_t k, bool mayHaveExtras = true) const noexcept {
    CellIds ids{content_[k], -1, -1};
    if (mayHaveExtras && !extras_.empty()) {
      const auto it = std::lower_bound(extras_.begin(), extras_.end(), k,
                                       [](const Extra& e, std::size_t cell) { return e.cell < cell; });
      if (it != extras_.end() && it->cell == k) ids.comment = it->comment, ids.link = it->link;
    }
    return ids;
  }
  const std::vector<Extra>& Extras() const noexcept { return extras_; }
  std::vector<Extra>& Extras() noexcept { return extras_; }

 private:
  Common::Platform::HugePageVector<int> content_;
  std::vector<Extra> extras_;
};

// Sheets of at least this many cells are read in pieces side by side.
constexpr std::size_t CellsPerPiece = std::size_t{1} << 14;

// The pieces [Bound(p), Bound(p + 1)) of `count` cells split `pieces` ways.
std::size_t PieceBound(std::size_t count, std::size_t pieces, std::size_t p) noexcept { return count * p / pieces; }

// A sheet is split no further than the threads.
std::size_t PiecesFor(std::size_t cells) {
  const std::size_t threads = std::min(static_cast<std::size_t>(Common::ProcessorCount::Get()),
                                       tbb::global_control::active_value(tbb::global_control::max_allowed_parallelism));
  return std::max<std::size_t>(1, std::min<std::size_t>(threads, cells / CellsPerPiece));
}

// Whether the two sheets hold the same texts at the same places, cell for
// cell: then everything read from their texts is the same for both.
bool SameCellTexts(const Model::Sheet& a, const Model::Sheet& b, bool byFormula) {
  const auto& x = a.Cells();
  const auto& y = b.Cells();
  if (x.size() != y.size()) return false;
  std::atomic<bool> same = true;
  auto compare = [&](std::size_t from, std::size_t to) {
    for (std::size_t k = from; k < to && same.load(std::memory_order_relaxed); ++k)
      if (x[k].Row() != y[k].Row() || x[k].Column() != y[k].Column() ||
          CellMatch::Key(x[k], byFormula) != CellMatch::Key(y[k], byFormula) || x[k].Comment() != y[k].Comment() ||
          x[k].Link() != y[k].Link())
        same = false;
  };
  const std::size_t pieces = PiecesFor(x.size());
  if (pieces == 1) {
    compare(0, x.size());
  } else {
    tbb::parallel_for(std::size_t{0}, pieces, Common::RunContext::Wrap([&](std::size_t p) {
                        compare(PieceBound(x.size(), pieces, p), PieceBound(x.size(), pieces, p + 1));
                      }));
  }
  return same;
}

// Builds, per pair of lists, the indexes that the floors and the band rows read.
struct ListIndexer {
  explicit ListIndexer(bool keyed) : contentKeyed(keyed) {}
  bool contentKeyed;
  const LineRef* listA = nullptr;
  std::size_t sizeA = 0;
  const LineRef* listB = nullptr;
  std::size_t sizeB = 0;
  std::shared_ptr<const IndexedLists> current;

  std::shared_ptr<const IndexedLists> For(std::span<const LineRef> a, std::span<const LineRef> b) {
    const bool sameA = current && a.data() == listA && a.size() == sizeA;
    const bool sameB = current && b.data() == listB && b.size() == sizeB;
    if (sameA && sameB) return current;
    // Keys of both lists are made alike, of as few bits as their ids and positions take.
    auto largestOf = [](std::span<const LineRef> list) {
      std::pair<int, int> largest{0, 0};  // id, position
      for (const LineRef& line : list)
        for (std::size_t k = 0; k < line->Size(); ++k) {
          largest.first = std::max({largest.first, line->ContentIds()[k], line->HasExtras() ? line->CommentIds()[k] : 0,
                                    line->HasExtras() ? line->LinkIds()[k] : 0});
          largest.second = std::max(largest.second, line->CrossIndexes()[k]);
        }
      return largest;
    };
    std::pair<int, int> largestA, largestB;
    if (Common::ProcessorCount::Get() > 1)
      tbb::parallel_invoke(Common::RunContext::Wrap([&] { largestA = largestOf(a); }),
                           Common::RunContext::Wrap([&] { largestB = largestOf(b); }));
    else
      largestA = largestOf(a), largestB = largestOf(b);
    const int largestId = std::max(largestA.first, largestB.first);
    const int largestCross = std::max(largestA.second, largestB.second);
    const int idBits = LineKeyIndex::BitsFor(largestId), crossBits = LineKeyIndex::BitsFor(largestCross);
    if (!sameA || !sameB) current.reset();
    auto lists = std::make_shared<IndexedLists>();
    // One after the other, sharing their working memory: building an index
    // takes several times the memory it keeps. A band row walks the places
    // of B's keys from an A line; of A's keys, the floors need only the
    // first and the last line.
    LineKeyIndex::SortBuffers buffers;
    auto indexA = std::make_shared<LineKeyIndex>(a, contentKeyed, idBits, crossBits, &buffers,
                                                 LineKeyIndex::Kept::FirstAndLastLines);
    indexA->GiveKeysBack();
    auto indexB = std::make_shared<LineKeyIndex>(b, contentKeyed, idBits, crossBits, &buffers);
    buffers = {};
    indexA->TakeKeysBack(a);
    LineKeyIndex::JoinBoth(*indexA, *indexB);
    lists->a = std::move(indexA), lists->b = std::move(indexB);
    listA = a.data(), sizeA = a.size(), listB = b.data(), sizeB = b.size();
    current = std::move(lists);
    return current;
  }
};

LineMatchingProblem::FloorFunction FloorProvider(std::shared_ptr<ListIndexer> indexer) {
  return [indexer](std::span<const LineRef> a, std::span<const LineRef> b, int kLo, int kHi) {
    const auto lists = indexer->For(a, b);
    const long long lo = kLo, hi = kHi;
    Matching::OutOfBandFloors floors;
    auto sideA = [&] {
      auto [up, down] = Floors(a, *lists->a, *lists->b, {hi, true}, {lo, false});
      floors.RhoUp = Share(std::move(up));
      floors.RhoDown = Share(std::move(down));
    };
    auto sideB = [&] {
      auto [up, down] = Floors(b, *lists->b, *lists->a, {-hi, false}, {-lo, true});
      floors.SigmaUp = Share(std::move(up));
      floors.SigmaDown = Share(std::move(down));
    };
    if (Common::ProcessorCount::Get() > 1)
      tbb::parallel_invoke(Common::RunContext::Wrap(sideA), Common::RunContext::Wrap(sideB));
    else
      sideA(), sideB();
    return floors;
  };
}

}  // namespace

// One sheet's cells interned in the model's table, and what its cell weights
// are computed from. Texts are not copied: the table keeps where they lie in
// the sheet. The ids are those that interning the cells one by one, in order
// (content, then comment, then link), gives, whichever way they are read.
struct ProductLineCostModel::SheetTexts {
  CellIdList ids;  // model-wide ids, indexed like the sheet's cells
  std::vector<double> rowWeights, columnWeights;
  RarityTable rarityById;  // by model-wide id; empty without rarity

  // `roomAfter`: the cells of a sheet to be interned next, which the list
  // of texts keeps room for.
  void InternCells(const std::vector<Model::Cell>& cells, bool byFormula, TextInterner& table, std::size_t roomAfter) {
    ids.Resize(cells.size());
    // Interns the cells at(0), at(1), ... in that order. The lookups of a
    // run of cells are hashed and fetched ahead, so that their table and
    // text reads overlap instead of waiting one by one.
    constexpr std::size_t Run = 16;
    auto internInOrder = [&](std::size_t count, auto at) {
      std::uint64_t hashes[Run];
      for (std::size_t first = 0; first < count; first += Run) {
        const std::size_t n = std::min(Run, count - first);
        for (std::size_t r = 0; r < n; ++r) {
          hashes[r] = TextInterner::Hash(CellMatch::Key(cells[at(first + r)], byFormula));
          table.PrefetchSlot(hashes[r]);
        }
        for (std::size_t r = 0; r < n; ++r) table.PrefetchText(hashes[r]);
        for (std::size_t r = 0; r < n; ++r) {
          const std::size_t k = at(first + r);
          const Model::Cell& cell = cells[k];
          ids.Content(k) = table.Intern(CellMatch::Key(cell, byFormula), hashes[r]);
          if (!cell.Comment() && !cell.Link()) continue;
          const int comment = cell.Comment() ? table.Intern(*cell.Comment()) : -1;
          ids.Extras().push_back(
              {static_cast<std::uint32_t>(k), comment, cell.Link() ? table.Intern(*cell.Link()) : -1});
        }
      }
    };
    table.RestoreLookup();
    if (table.Size() == 0) return InternFirstSheet(cells, byFormula, table, roomAfter, internInOrder);
    // A sheet compared with one already in the table holds mostly its texts:
    // they are looked up first (side by side: lookups only read the table),
    // and then the cells that may bring new texts are interned in order.
    // Cells found first hold texts interned before the sheet, so they get
    // the ids they would in order.
    const std::size_t pieces = PiecesFor(cells.size());
    std::vector<std::vector<std::uint32_t>> later(pieces);
    auto lookUp = [&](std::size_t p) {
      const std::size_t to = PieceBound(cells.size(), pieces, p + 1);
      std::uint64_t hashes[Run];
      for (std::size_t first = PieceBound(cells.size(), pieces, p); first < to; first += Run) {
        const std::size_t n = std::min(Run, to - first);
        for (std::size_t r = 0; r < n; ++r) {
          hashes[r] = TextInterner::Hash(CellMatch::Key(cells[first + r], byFormula));
          table.PrefetchSlot(hashes[r]);
        }
        for (std::size_t r = 0; r < n; ++r) table.PrefetchText(hashes[r]);
        for (std::size_t r = 0; r < n; ++r) {
          const std::size_t k = first + r;
          const Model::Cell& cell = cells[k];
          const int id = table.Find(CellMatch::Key(cell, byFormula), hashes[r]);
          ids.Content(k) = id;
          if (id < 0 || cell.Comment() || cell.Link()) later[p].push_back(static_cast<std::uint32_t>(k));
        }
      }
    };
    if (pieces == 1)
      lookUp(0);
    else
      tbb::parallel_for(std::size_t{0}, pieces, Common::RunContext::Wrap(lookUp));
    std::size_t count = 0;
    for (const auto& piece : later) count += piece.size();
    table.ReserveTexts(table.Size() + count, roomAfter);
    for (const auto& piece : later) internInOrder(piece.size(), [&piece](std::size_t q) { return piece[q]; });
  }

  // The first sheet of an empty table. A large one is read in pieces side by
  // side, each into a table of its own (the first piece's is the model's: its
  // ids are final); the pieces' tables then join on all processors, giving
  // every text the id that one reading in order would.
  template <class InternInOrder>
  void InternFirstSheet(const std::vector<Model::Cell>& cells, bool byFormula, TextInterner& table,
                        std::size_t roomAfter, InternInOrder& internInOrder) {
    const std::size_t pieces = PiecesFor(cells.size());
    auto bound = [&](std::size_t p) { return PieceBound(cells.size(), pieces, p); };
    // Room for a text per cell, so the list never moves as it grows; the
    // pages of room no text takes are never touched.
    table.ReserveTexts(bound(1), pieces == 1 ? roomAfter : 0);
    if (pieces == 1) return internInOrder(cells.size(), [](std::size_t k) { return k; });
    std::vector<TextInterner> local;
    local.reserve(pieces);
    for (std::size_t p = 0; p < pieces; ++p) local.emplace_back(TextInterner::Keeping::Borrowed);
    std::vector<SheetTexts> parts(pieces);
    tbb::parallel_for(std::size_t{0}, pieces, Common::RunContext::Wrap([&](std::size_t p) {
                        if (p == 0) return internInOrder(bound(1), [](std::size_t k) { return k; });
                        TextInterner& into = local[p];
                        into.ReserveTexts(bound(p + 1) - bound(p));
                        parts[p].InternRange(cells, byFormula, into, bound(p), bound(p + 1), ids);
                      }));
    local.erase(local.begin());
    const std::vector<std::vector<int>> toSheet = table.InternAllInOrder(local, roomAfter);
    tbb::parallel_for(std::size_t{1}, pieces, Common::RunContext::Wrap([&](std::size_t p) {
                        const std::vector<int>& to = toSheet[p - 1];
                        for (std::size_t k = bound(p); k < bound(p + 1); ++k)
                          ids.Content(k) = to[static_cast<std::size_t>(ids.Content(k))];
                        for (CellIdList::Extra& extra : parts[p].ids.Extras()) {
                          if (extra.comment >= 0) extra.comment = to[static_cast<std::size_t>(extra.comment)];
                          if (extra.link >= 0) extra.link = to[static_cast<std::size_t>(extra.link)];
                        }
                      }));
    // The pieces' extras in piece order: sorted by cell, as one reading makes them.
    std::size_t extraCount = ids.Extras().size();
    for (std::size_t p = 1; p < pieces; ++p) extraCount += parts[p].ids.Extras().size();
    ids.Extras().reserve(extraCount);
    for (std::size_t p = 1; p < pieces; ++p) {
      auto& extras = parts[p].ids.Extras();
      ids.Extras().insert(ids.Extras().end(), extras.begin(), extras.end());
      extras = std::vector<CellIdList::Extra>();
    }
  }

  // Cells [from, to) interned into `into` in order: their content ids into
  // `contents` (the sheet's list), their comments and links into this list's extras.
  void InternRange(const std::vector<Model::Cell>& cells, bool byFormula, TextInterner& into, std::size_t from,
                   std::size_t to, CellIdList& contents) {
    constexpr std::size_t Run = 16;
    std::uint64_t hashes[Run];
    for (std::size_t first = from; first < to; first += Run) {
      const std::size_t n = std::min(Run, to - first);
      for (std::size_t r = 0; r < n; ++r) {
        hashes[r] = TextInterner::Hash(CellMatch::Key(cells[first + r], byFormula));
        into.PrefetchSlot(hashes[r]);
      }
      for (std::size_t r = 0; r < n; ++r) into.PrefetchText(hashes[r]);
      for (std::size_t r = 0; r < n; ++r) {
        const std::size_t k = first + r;
        const Model::Cell& cell = cells[k];
        contents.Content(k) = into.Intern(CellMatch::Key(cell, byFormula), hashes[r]);
        if (!cell.Comment() && !cell.Link()) continue;
        const int comment = cell.Comment() ? into.Intern(*cell.Comment()) : -1;
        ids.Extras().push_back({static_cast<std::uint32_t>(k), comment, cell.Link() ? into.Intern(*cell.Link()) : -1});
      }
    }
  }

  // The line weights and rarities, from the ids and the information of every
  // text of the table (`nats`, by id); `emptyId`: the id of the empty key, or -1.
  void Weigh(const SheetGrid& grid, const std::vector<double>& nats, int emptyId, bool useRarity, double cap) {
    auto rows = [&] { rowWeights = LineWeightsOf(grid, Axis::Row, nats, emptyId); };
    auto columns = [&] { columnWeights = LineWeightsOf(grid, Axis::Column, nats, emptyId); };
    auto rarity = [&] {
      if (useRarity) rarityById = Rarity(cap, nats, emptyId);
    };
    if (Common::ProcessorCount::Get() > 1)
      tbb::parallel_invoke(Common::RunContext::Wrap(rows), Common::RunContext::Wrap(columns),
                           Common::RunContext::Wrap(rarity));
    else
      rows(), columns(), rarity();
  }

  // As ProductLineCostModel::LineWeights, by id instead of by text.
  std::vector<double> LineWeightsOf(const SheetGrid& grid, Axis axis, const std::vector<double>& nats,
                                    int emptyId) const {
    const std::vector<int>& indexes = axis == Axis::Row ? grid.RowIndexes() : grid.ColumnIndexes();
    const int extent = indexes.empty() ? 0 : indexes.back() + 1;
    std::vector<double> weights(static_cast<std::size_t>(extent), 1.0);
    // A short line finds a key it counted already among its own earlier
    // cells; the longer ones mark the keys they counted, a bit per text of
    // the table (made only when one comes), and clear their marks after.
    constexpr std::size_t ShortLine = 64;
    auto cellsOf = [&](int line) { return axis == Axis::Row ? grid.Row(line) : grid.Column(line); };
    auto weighShort = [&](int line, const CellRange& cells) {
      int seen[ShortLine];
      double sum = 0;
      bool any = false;
      for (std::size_t k = 0; k < cells.size(); ++k) {
        const int content = ids.Content(cells.Index(k));
        seen[k] = content;
        if (content == emptyId || std::find(seen, seen + k, content) != seen + k) continue;
        sum += nats[static_cast<std::size_t>(content)] / AsciiNats;
        any = true;
      }
      if (any) weights[static_cast<std::size_t>(line)] = std::max(1.0, std::sqrt(sum));
    };
    // Many short lines (a tall sheet's rows) are weighed side by side, each on its own.
    constexpr std::size_t ManyLines = std::size_t{1} << 15;
    if (indexes.size() >= 2 * ManyLines && Common::ProcessorCount::Get() > 1 &&
        std::all_of(indexes.begin(), indexes.end(), [&](int line) { return cellsOf(line).size() <= ShortLine; })) {
      tbb::this_task_arena::isolate([&] {
        tbb::parallel_for(tbb::blocked_range<std::size_t>(0, indexes.size(), ManyLines),
                          Common::RunContext::Wrap([&](const tbb::blocked_range<std::size_t>& r) {
                            for (std::size_t p = r.begin(); p < r.end(); ++p)
                              weighShort(indexes[p], cellsOf(indexes[p]));
                          }));
      });
      return weights;
    }
    std::vector<std::uint64_t> counted;
    for (const int line : indexes) {
      const CellRange cells = cellsOf(line);
      double sum = 0;
      bool any = false;
      if (cells.size() <= ShortLine) {
        weighShort(line, cells);
        continue;
      }
      if (counted.empty()) counted.assign((nats.size() + 63) / 64, 0);
      for (std::size_t k = 0; k < cells.size(); ++k) {
        const int content = ids.Content(cells.Index(k));
        const auto id = static_cast<std::size_t>(content);
        const std::uint64_t bit = std::uint64_t{1} << (id % 64);
        if (content == emptyId || (counted[id / 64] & bit)) continue;
        counted[id / 64] |= bit;
        sum += nats[id] / AsciiNats;
        any = true;
      }
      // Only this line's marks are set, whole words of them.
      for (std::size_t k = 0; k < cells.size(); ++k)
        counted[static_cast<std::size_t>(ids.Content(cells.Index(k))) / 64] = 0;
      if (any) weights[static_cast<std::size_t>(line)] = std::max(1.0, std::sqrt(sum));
    }
    return weights;
  }

  // As ProductLineCostModel::BuildRarity, by id.
  RarityTable Rarity(double cap, const std::vector<double>& nats, int emptyId) const {
    std::vector<std::uint32_t> counts(nats.size(), 0);
    long long total = 0;
    // A text occurs in a sheet fewer than 2^32 times: a cell list's positions take 32 bits.
    for (std::size_t k = 0; k < ids.size(); ++k)
      if (const int content = ids.Content(k); content != emptyId) ++counts[static_cast<std::size_t>(content)], ++total;
    for (const CellIdList::Extra& extra : ids.Extras()) {
      if (extra.comment >= 0) ++counts[static_cast<std::size_t>(extra.comment)], ++total;
      if (extra.link >= 0) ++counts[static_cast<std::size_t>(extra.link)], ++total;
    }
    // Most texts occur only a few times: their frequency's part is taken
    // once per count, not once per text.
    constexpr std::uint32_t FewTimes = 64;
    const auto ofCount = [total](std::uint32_t count) {
      return 1.0 + std::log(static_cast<double>(total) / static_cast<double>(count));
    };
    std::array<double, FewTimes> ofFew{};
    for (std::uint32_t count = 1; count < FewTimes; ++count) ofFew[count] = ofCount(count);
    return RarityTable::Of(counts.size(), [&](std::size_t id) {
      const std::uint32_t count = counts[id];
      if (count == 0) return 0.0;
      double r = count < FewTimes ? ofFew[count] : ofCount(count);
      if (cap > 0) r = std::min(r, 1.0 + cap * nats[id]);
      return r;
    });
  }
};

// Per sheet and side: the interned ids of every cell and the small tables its
// weight is computed from, so that a line build costs no lookup by text.
struct ProductLineCostModel::GridEntry {
  std::shared_ptr<const Model::Sheet> sheet;  // identity, and kept alive so the address is never reused
  bool isA = false;
  std::shared_ptr<const CellIdList> ids;  // model-wide ids, indexed like the sheet's cells; shared by equal sheets
  RarityTable rarityById;                 // by model-wide id, for the texts of this sheet
  WeightTables tables;
  std::unique_ptr<std::vector<CellWeight>> weights;  // built only when asked for

  CellWeight WeightOf(std::size_t k, bool byFormula) const {
    const Model::Cell& cell = sheet->Cells()[k];
    const CellIds id = ids->At(k, cell.Comment() || cell.Link());
    return tables.Weigh(cell, byFormula, [&](int part) {
      return rarityById[static_cast<std::size_t>(part == 0 ? id.content : part == 1 ? id.comment : id.link)];
    });
  }

  // The token of cell k as WeightOf weighs it, from its ids alone: the line
  // factors are multiplied once per line, and an empty key is known by its
  // id, so the cell's texts are not read again for every line build.
  std::vector<double> rowU, columnU;  // line weight x factor, by index
  int emptyId = -1;                   // the id of the empty key, as of the last preparation
  bool prepared = false;
  void PrepareTokens(int emptyKeyId) {
    // Builds after the first only read the entry, so that two may run at once.
    if (prepared && emptyId == emptyKeyId && rowU.size() == tables.rowWeights.size() &&
        columnU.size() == tables.columnWeights.size())
      return;
    emptyId = emptyKeyId;
    auto factored = [](const std::vector<double>& lineWeights, const WeightFactorMap& factors) {
      std::vector<double> u(lineWeights.size());
      for (std::size_t i = 0; i < u.size(); ++i)
        u[i] = WeightTables::LineWeight(lineWeights, static_cast<int>(i)) * factors.FactorOf(static_cast<int>(i));
      return u;
    };
    if (rowU.size() != tables.rowWeights.size()) rowU = factored(tables.rowWeights, tables.rowFactors);
    if (columnU.size() != tables.columnWeights.size()) columnU = factored(tables.columnWeights, tables.columnFactors);
    prepared = true;
  }
  // As WeightOf, once prepared.
  CellWeight PreparedWeightOf(std::size_t k, const Model::Cell& cell, bool byFormula) const {
    return PreparedWeightAt(k, cell.Row(), cell.Column(), byFormula, ids->At(k, cell.Comment() || cell.Link()));
  }
  // The same for cell k at (row, column) with these ids.
  CellWeight PreparedWeightAt(std::size_t k, int cellRow, int cellColumn, bool byFormula, const CellIds& id) const {
    const auto row = static_cast<std::size_t>(cellRow), column = static_cast<std::size_t>(cellColumn);
    if (row >= rowU.size() || column >= columnU.size()) return WeightOf(k, byFormula);
    return tables.WeighParts(
        rowU[row] * columnU[column], id.content != emptyId, id.comment >= 0, id.link >= 0, [&](int part) {
          return rarityById[static_cast<std::size_t>(part == 0 ? id.content : part == 1 ? id.comment : id.link)];
        });
  }
  // The token of cell k at (row, column). In a sheet without comments and
  // links, the cell itself is not read.
  LineToken TokenAt(std::size_t k, int row, int column, bool byFormula) const {
    auto mayHaveExtras = [&] {
      const Model::Cell& cell = sheet->Cells()[k];
      return cell.Comment() || cell.Link();
    };
    const CellIds id = ids->At(k, !ids->Extras().empty() && mayHaveExtras());
    const CellWeight w = PreparedWeightAt(k, row, column, byFormula, id);
    return LineToken{0, id.content, id.comment, id.link, w.Content, w.Comment, w.Link};
  }
};

ProductLineCostModel::ProductLineCostModel(ComparisonOptions options, bool useCrossPairing)
    : options_(std::move(options)), byFormula_(options_.CompareByFormula), useCrossPairing_(useCrossPairing) {}

ProductLineCostModel::~ProductLineCostModel() = default;

int ProductLineCostModel::InternId(std::string_view text) {
  RestoreTable();
  if (const int id = ids_.Find(text); id >= 0) return id;
  // The table borrows the texts of the sheets the model holds; another text is kept here.
  auto& own = ownTexts_.emplace_back(static_cast<int>(ids_.Size()), std::string(text));
  const int id = ids_.Intern(own.second);
  if (text.empty()) emptyId_ = id;
  return id;
}

void ProductLineCostModel::RestoreTable() {
  if (!tableReleased_) return;
  // Every id was handed out to a text of an entry's cells or to one of ownTexts_.
  std::vector<std::string_view> texts(tableSize_);
  for (const auto& entry : grids_) {
    const auto& cells = entry->sheet->Cells();
    const CellIdList& ids = *entry->ids;
    for (std::size_t k = 0; k < ids.size(); ++k)
      texts[static_cast<std::size_t>(ids.Content(k))] = CellMatch::Key(cells[k], byFormula_);
    for (const CellIdList::Extra& extra : ids.Extras()) {
      const Model::Cell& cell = cells[extra.cell];
      if (extra.comment >= 0) texts[static_cast<std::size_t>(extra.comment)] = *cell.Comment();
      if (extra.link >= 0) texts[static_cast<std::size_t>(extra.link)] = *cell.Link();
    }
  }
  for (const auto& [id, text] : ownTexts_) texts[static_cast<std::size_t>(id)] = text;
  ids_ = TextInterner::Borrowing(std::move(texts));
  tableReleased_ = false;
}

ProductLineCostModel::GridEntry* ProductLineCostModel::FindEntry(const SheetGrid& grid, bool isA) const {
  for (const auto& entry : grids_)
    if (entry->sheet == grid.Sheet() && entry->isA == isA) return entry.get();
  return nullptr;
}

ProductLineCostModel::GridEntry& ProductLineCostModel::EntryOf(const SheetGrid& grid, bool isA) {
  if (GridEntry* entry = FindEntry(grid, isA)) return *entry;
  EnsureEntries(grid, isA, nullptr, false);
  return *FindEntry(grid, isA);
}

void ProductLineCostModel::EnsureEntries(const SheetGrid& first, bool firstIsA, const SheetGrid* second,
                                         bool secondIsA) {
  const bool needFirst = !FindEntry(first, firstIsA);
  const bool needSecond = second && !FindEntry(*second, secondIsA);
  if (!needFirst && !needSecond) return;
  // Sheets with the same texts at the same places are read once.
  const bool same = needFirst && needSecond && SameCellTexts(*first.Sheet(), *second->Sheet(), byFormula_);
  std::vector<std::pair<const SheetGrid*, bool>> read;
  if (needFirst) read.emplace_back(&first, firstIsA);
  if (needSecond && !same) read.emplace_back(second, secondIsA);
  // Into the model's table in turn, first sheet first.
  RestoreTable();
  std::vector<SheetTexts> texts(read.size());
  // Reading a large sheet's texts takes a while: a cancelled run stops between its steps.
  for (std::size_t s = 0; s < read.size(); ++s) {
    Common::RunCancellation::ThrowIfRequested();
    const std::size_t roomAfter = s + 1 < read.size() ? read[s + 1].first->Sheet()->Cells().size() : 0;
    texts[s].InternCells(read[s].first->Sheet()->Cells(), byFormula_, ids_, roomAfter);
  }
  Common::RunCancellation::ThrowIfRequested();
  emptyId_ = ids_.Find("");
  // With both sides in, nothing asks the table again (a text of another
  // sheet would bring it back from the cells): the weights are computed
  // from the ids and the texts' information alone, so its lookups are given
  // back before the information is taken, and its texts after.
  bool a = false, b = false;
  for (const auto& entry : grids_) (entry->isA ? a : b) = true;
  for (const auto& [grid, isA] : read) (isA ? a : b) = true;
  if (same) (secondIsA ? a : b) = true;
  const bool bothSides = a && b;
  if (bothSides) ids_.ReleaseLookup();
  // The information of every text, then both sheets' weights side by side.
  std::vector<double> nats(ids_.Size());
  auto natsOf = [&](std::size_t from, std::size_t to) {
    for (std::size_t id = from; id < to; ++id) nats[id] = DescriptionNats(ids_.Text(static_cast<int>(id)));
  };
  if (Common::ProcessorCount::Get() > 1)
    tbb::parallel_for(
        tbb::blocked_range<std::size_t>(0, nats.size(), 4096),
        Common::RunContext::Wrap([&](const tbb::blocked_range<std::size_t>& r) { natsOf(r.begin(), r.end()); }));
  else
    natsOf(0, nats.size());
  if (bothSides) {
    tableSize_ = ids_.Size();
    ids_ = TextInterner(TextInterner::Keeping::Borrowed);
    tableReleased_ = true;
  }
  Common::RunCancellation::ThrowIfRequested();
  auto weigh = [&](std::size_t s) {
    texts[s].Weigh(*read[s].first, nats, emptyId_, options_.UseRarityWeight, options_.RarityLengthCap);
  };
  if (read.size() == 2 && Common::ProcessorCount::Get() > 1)
    tbb::parallel_invoke(Common::RunContext::Wrap([&] { weigh(0); }), Common::RunContext::Wrap([&] { weigh(1); }));
  else
    for (std::size_t s = 0; s < read.size(); ++s) weigh(s);
  nats = std::vector<double>();
  for (std::size_t s = 0; s < read.size(); ++s) AddEntry(*read[s].first, read[s].second, texts[s]);
  if (same) AddEntryLike(*second, secondIsA, *FindEntry(first, firstIsA));
}

void ProductLineCostModel::AddEntry(const SheetGrid& grid, bool isA, SheetTexts& local) {
  auto entry = std::make_unique<GridEntry>();
  entry->sheet = grid.Sheet();
  entry->isA = isA;
  entry->ids = std::make_shared<const CellIdList>(std::move(local.ids));
  entry->rarityById = std::move(local.rarityById);
  WeightTables& tables = entry->tables;
  tables.rowWeights = std::move(local.rowWeights);
  tables.columnWeights = std::move(local.columnWeights);
  tables.rowFactors = isA ? options_.RowWeightFactorsA : options_.RowWeightFactorsB;
  tables.columnFactors = isA ? options_.ColumnWeightFactorsA : options_.ColumnWeightFactorsB;
  tables.useRarity = options_.UseRarityWeight;
  grids_.push_back(std::move(entry));
}

void ProductLineCostModel::AddEntryLike(const SheetGrid& grid, bool isA, const GridEntry& same) {
  // Reading the sheet would intern nothing new and find what `same` holds.
  auto entry = std::make_unique<GridEntry>();
  entry->sheet = grid.Sheet();
  entry->isA = isA;
  entry->ids = same.ids;
  entry->rarityById = same.rarityById;
  WeightTables& tables = entry->tables;
  tables.rowWeights = same.tables.rowWeights;
  tables.columnWeights = same.tables.columnWeights;
  tables.rowFactors = isA ? options_.RowWeightFactorsA : options_.RowWeightFactorsB;
  tables.columnFactors = isA ? options_.ColumnWeightFactorsA : options_.ColumnWeightFactorsB;
  tables.useRarity = options_.UseRarityWeight;
  grids_.push_back(std::move(entry));
}

const std::vector<CellWeight>& ProductLineCostModel::CellWeights(const SheetGrid& grid, bool isA) {
  GridEntry& entry = EntryOf(grid, isA);
  if (!entry.weights) {
    auto weights = std::make_unique<std::vector<CellWeight>>(entry.ids->size());
    for (std::size_t k = 0; k < entry.ids->size(); ++k) (*weights)[k] = entry.WeightOf(k, byFormula_);
    entry.weights = std::move(weights);
  }
  return *entry.weights;
}

CellWeight ProductLineCostModel::CellWeightOf(const SheetGrid& grid, bool isA, std::size_t cellIndex) {
  const GridEntry& entry = EntryOf(grid, isA);
  // Callers weigh the cells of a row one after another, and the rarity of a
  // cell is read at a place no earlier read predicts: that of a cell a little
  // ahead is fetched now.
  constexpr std::size_t Ahead = 8;
  if (!entry.rarityById.empty() && cellIndex + Ahead < entry.ids->size())
    entry.rarityById.Prefetch(static_cast<std::size_t>(entry.ids->Content(cellIndex + Ahead)));
  // A line build prepared the entry: its line products answer without the factor lookups.
  return entry.prepared ? entry.PreparedWeightOf(cellIndex, grid.Sheet()->Cells()[cellIndex], byFormula_)
                        : entry.WeightOf(cellIndex, byFormula_);
}

bool ProductLineCostModel::PrepareConcurrentBuilds(const SheetGrid& gridA, const SheetGrid& gridB) {
  EnsureEntries(gridA, true, &gridB, false);
  EntryOf(gridA, true).PrepareTokens(emptyId_);
  EntryOf(gridB, false).PrepareTokens(emptyId_);
  return true;
}

LineMatchingProblem ProductLineCostModel::Build(Axis axis, const SheetGrid& gridA, const SheetGrid& gridB,
                                                const Matching::Pairing* crossPairing) {
  const CrossAxisMap cross = CrossAxisMap::Of(crossPairing);
  const bool mapCross = useCrossPairing_ && crossPairing != nullptr;
  // Tokens compare by position when their cross positions are mapped through a
  // pairing or the cross axis has no gaps, by content otherwise.
  const bool contentKeyed =
      mapCross ? false : (axis == Axis::Column ? options_.ConsiderRowGaps : options_.ConsiderColumnGaps);
  EnsureEntries(gridA, true, &gridB, false);
  Common::RunCancellation::ThrowIfRequested();
  GridEntry& a = EntryOf(gridA, true);
  GridEntry& b = EntryOf(gridB, false);

  LineMatchingProblem problem;
  // Only the cells of an empty key have its id.
  a.PrepareTokens(emptyId_);
  b.PrepareTokens(emptyId_);
  auto build = [&](const SheetGrid& grid, const GridEntry& entry, const CrossAxisMap::Side& side) {
    const CellIdList& ids = *entry.ids;
    const RarityTable* rarity = entry.rarityById.empty() ? nullptr : &entry.rarityById;
    return LineBuilder::BuildWith(
        axis, grid, side, contentKeyed, mapCross,
        [&](std::size_t k, int row, int column) { return entry.TokenAt(k, row, column, byFormula_); },
        [&](std::uint32_t k) {
          // The rarity of a content is read at a place no earlier read predicts.
          if (rarity) rarity->Prefetch(static_cast<std::size_t>(ids.Content(k)));
        },
        // A row's tokens carry its cells' content ids: the lines read them from the entry.
        LineBuilder::CellContentIds{ids.Contents(), ids.size(), entry.ids});
  };
  if (Common::ProcessorCount::Get() > 1) {
    tbb::parallel_invoke(Common::RunContext::Wrap([&] { problem.LinesA = build(gridA, a, cross.A()); }),
                         Common::RunContext::Wrap([&] { problem.LinesB = build(gridB, b, cross.B()); }));
  } else {
    problem.LinesA = build(gridA, a, cross.A());
    problem.LinesB = build(gridB, b, cross.B());
  }
  const int crossExtent = crossExtents_ ? (axis == Axis::Row ? crossExtents_->second : crossExtents_->first)
                                        : std::max(CrossExtent(gridA, axis), CrossExtent(gridB, axis));
  problem.GapA = [](const LineRef& line) { return line->Weight(); };
  problem.GapB = [](const LineRef& line) { return line->Weight(); };
  problem.Diff = [contentKeyed](const LineRef& x, const LineRef& y) { return DiffCost(*x, *y, contentKeyed, true); };
  // A pair gains nothing and is still allowed only when each of its lines
  // fills at most half of the cross extent. Where every line of a side fills
  // more (dense sheets), no pair is, and the aligner need not ask pair by pair.
  auto anyHalfEmpty = [crossExtent](const LineList& lines) {
    return std::any_of(lines.begin(), lines.end(), [crossExtent](const LineRef& line) {
      return 2 * static_cast<long long>(line->Size()) <= crossExtent;
    });
  };
  if (anyHalfEmpty(problem.LinesA) && anyHalfEmpty(problem.LinesB))
    problem.AllowGainlessMatch = [contentKeyed, crossExtent](const LineRef& x, const LineRef& y) {
      return AllowGainlessMatch(*x, *y, contentKeyed, crossExtent);
    };
  auto indexer = std::make_shared<ListIndexer>(contentKeyed);
  problem.OutFloors = FloorProvider(indexer);
  problem.DiffRows = [indexer](std::span<const LineRef> rowsA, std::span<const LineRef> rowsB) {
    const auto lists = indexer->For(rowsA, rowsB);
    auto linesB = std::make_shared<const BandLinesB>(rowsB);
    return LineMatchingProblem::RowDiffFunction([lists, rowsA, linesB](int i, int from, int to, double* out) {
      AgreementRow(rowsA, *linesB, *lists, i, from, to, out);
      const double weightA = rowsA[static_cast<std::size_t>(i)]->Weight();
      const double* weightB = linesB->weights.data();
      for (int j = from; j <= to; ++j) out[j - from] = weightA + weightB[j] - out[j - from];
    });
  };
  return problem;
}

// Whether every weight of the sheet is a number not below 0 and every row and
// column weighs less than 2^36. Such sums are exact in any order, so the
// sheet is read in pieces side by side and their partial sums joined.
bool ProductLineCostModel::WeighsExactly(const SheetGrid& grid, const GridEntry& entry) const {
  const auto& cells = grid.Sheet()->Cells();
  auto extent = [](const std::vector<int>& indexes) { return indexes.empty() ? 0 : indexes.back() + 1; };
  const auto rows = static_cast<std::size_t>(extent(grid.RowIndexes()));
  const auto columns = static_cast<std::size_t>(extent(grid.ColumnIndexes()));
  const std::size_t pieces = PiecesFor(cells.size());
  std::vector<std::vector<double>> rowWeight(pieces), columnWeight(pieces);
  std::atomic<bool> exact = true;
  auto weigh = [&](std::size_t p) {
    std::vector<double>& row = rowWeight[p];
    std::vector<double>& column = columnWeight[p];
    row.assign(rows, 0.0), column.assign(columns, 0.0);
    const std::size_t to = PieceBound(cells.size(), pieces, p + 1);
    for (std::size_t k = PieceBound(cells.size(), pieces, p); k < to; ++k) {
      const CellWeight w = entry.WeightOf(k, byFormula_);
      if (!(w.Content >= 0 && w.Comment >= 0 && w.Link >= 0)) return exact.store(false);
      const double total = w.Content + w.Comment + w.Link;
      row[static_cast<std::size_t>(cells[k].Row())] += total;
      column[static_cast<std::size_t>(cells[k].Column())] += total;
    }
  };
  if (pieces == 1)
    weigh(0);
  else
    tbb::parallel_for(std::size_t{0}, pieces, Common::RunContext::Wrap(weigh));
  if (!exact) return false;
  auto below = [&](std::vector<std::vector<double>>& sums, std::size_t lines) {
    for (std::size_t l = 0; l < lines; ++l) {
      double sum = 0;
      for (const auto& piece : sums) sum += piece[l];
      if (!(sum < Quantum::ExactSumLimit)) return false;
    }
    return true;
  };
  return below(rowWeight, rows) && below(columnWeight, columns);
}

bool ProductLineCostModel::SidesAreEqualAndExact(const SheetGrid& gridA, const SheetGrid& gridB) {
  const Model::Sheet& sheetA = *gridA.Sheet();
  const Model::Sheet& sheetB = *gridB.Sheet();
  if (sheetA.RowCount() != sheetB.RowCount() || sheetA.ColumnCount() != sheetB.ColumnCount() ||
      sheetA.Cells().size() != sheetB.Cells().size())
    return false;
  EnsureEntries(gridA, true, &gridB, false);
  const GridEntry& a = EntryOf(gridA, true);
  const GridEntry& b = EntryOf(gridB, false);
  // Equal ids at equal places with equal weights make equal tokens. Weights
  // are multiples of 1/65536; while every row and every column weighs less
  // than 2^36, every sum a pairing cost takes is exact, so no cost drops below 0.
  // Sides read as one (same places, same ids) weigh alike when their factors agree.
  const bool sameSides = a.ids == b.ids && *a.tables.rowFactors == *b.tables.rowFactors &&
                         *a.tables.columnFactors == *b.tables.columnFactors;
  if (sameSides) return WeighsExactly(gridA, a);
  auto extent = [](const std::vector<int>& indexes) { return indexes.empty() ? 0 : indexes.back() + 1; };
  std::vector<double> rowWeight(static_cast<std::size_t>(extent(gridA.RowIndexes())), 0.0);
  std::vector<double> columnWeight(static_cast<std::size_t>(extent(gridA.ColumnIndexes())), 0.0);
  const CellIdList& idsA = *a.ids;
  const CellIdList& idsB = *b.ids;
  for (std::size_t k = 0; k < idsA.size(); ++k) {
    const Model::Cell& x = sheetA.Cells()[k];
    const Model::Cell& y = sheetB.Cells()[k];
    if (x.Row() != y.Row() || x.Column() != y.Column() || idsA.Content(k) != idsB.Content(k)) return false;
    const CellIds extraA = idsA.At(k, x.Comment() || x.Link()), extraB = idsB.At(k, y.Comment() || y.Link());
    if (extraA.comment != extraB.comment || extraA.link != extraB.link) return false;
    const CellWeight wa = a.WeightOf(k, byFormula_), wb = b.WeightOf(k, byFormula_);
    if (wa.Content != wb.Content || wa.Comment != wb.Comment || wa.Link != wb.Link) return false;
    if (!(wa.Content >= 0 && wa.Comment >= 0 && wa.Link >= 0)) return false;
    double& row = rowWeight[static_cast<std::size_t>(x.Row())];
    double& column = columnWeight[static_cast<std::size_t>(x.Column())];
    row += wa.Content + wa.Comment + wa.Link;
    column += wa.Content + wa.Comment + wa.Link;
    if (!(row < Quantum::ExactSumLimit && column < Quantum::ExactSumLimit)) return false;
  }
  return true;
}

// ---- pairing costs ---------------------------------------------------------

std::uint64_t ProductLineCostModel::TokenKey(const LineToken& token, bool contentKeyed) noexcept {
  if (contentKeyed) return static_cast<std::uint32_t>(token.ContentId);
  return (static_cast<std::uint64_t>(static_cast<std::uint32_t>(token.CrossIndex)) << 32) |
         static_cast<std::uint32_t>(token.ContentId);
}

double ProductLineCostModel::AgreedWeight(const LineToken& a, const LineToken& b) noexcept {
  double agreed = 0;
  if (a.ContentId == b.ContentId) agreed += a.WContent + b.WContent;
  if (a.CommentId >= 0 && a.CommentId == b.CommentId) agreed += a.WComment + b.WComment;
  if (a.LinkId >= 0 && a.LinkId == b.LinkId) agreed += a.WLink + b.WLink;
  return agreed;
}

namespace {

// What tokens k of x and l of y, aligned by key, agree on.
template <bool Extras>
double PairAgreement(const Line& x, std::size_t k, const Line& y, std::size_t l) noexcept {
  double agreed = 0;
  if (x.ContentIds()[k] == y.ContentIds()[l]) agreed += x.ContentWeights()[k] + y.ContentWeights()[l];
  if constexpr (Extras) {
    const int comment = x.CommentIds()[k];
    if (comment >= 0 && comment == y.CommentIds()[l]) agreed += x.CommentWeights()[k] + y.CommentWeights()[l];
    const int link = x.LinkIds()[k];
    if (link >= 0 && link == y.LinkIds()[l]) agreed += x.LinkWeights()[k] + y.LinkWeights()[l];
  }
  return agreed;
}

// Lines keyed by position whose cross indexes are the same unbroken run
// align token by token.
bool Lockstep(const Line& x, const Line& y, bool contentKeyed) noexcept {
  return !contentKeyed && x.Size() == y.Size() && x.ContiguousCrossStart() >= 0 &&
         x.ContiguousCrossStart() == y.ContiguousCrossStart();
}

// Walks the two sorted key arrays together; onPair(k, l) for equal keys.
template <class Keys, class OnPair>
void WalkKeys(const Keys& keysX, const Keys& keysY, OnPair& onPair) {
  std::size_t i = 0, j = 0;
  while (i < keysX.size() && j < keysY.size()) {
    const int kx = keysX[i], ky = keysY[j];
    if (kx == ky)
      onPair(i++, j++);
    else if (kx < ky)
      ++i;
    else
      ++j;
  }
}

template <class OnPair>
void WalkAligned(const Line& x, const Line& y, bool contentKeyed, OnPair onPair) {
  if (contentKeyed)
    WalkKeys(x.ContentIds(), y.ContentIds(), onPair);
  else
    WalkKeys(x.CrossIndexes(), y.CrossIndexes(), onPair);
}

// A content weight as stored: a double, or a count of quanta.
[[gnu::always_inline]] inline double WeightAt(const double* w, std::size_t k) noexcept { return w[k]; }
[[gnu::always_inline]] inline double WeightAt(const Line::QuantaCounts& w, std::size_t k) noexcept {
  return Line::WeightView::FromQuanta(w[k]);
}

// body(wx, wy) with the two lines' content weights as stored.
template <class Body>
[[gnu::always_inline]] inline double WithWeights(const Line& x, const Line& y, Body body) noexcept {
  const Line::WeightView wx = x.ContentWeights(), wy = y.ContentWeights();
  if (wx.InQuanta()) return wy.InQuanta() ? body(wx.Quanta(), wy.Quanta()) : body(wx.Quanta(), wy.Doubles());
  return wy.InQuanta() ? body(wx.Doubles(), wy.Quanta()) : body(wx.Doubles(), wy.Doubles());
}

// A merge of two content-keyed lines without comments and links, stepped
// without branches on the keys, which are in no predictable order. Adding 0
// for unequal keys leaves the sum as the walk makes it.
template <class WX, class WY>
struct ContentMerge {
  const int* kx;
  const int* ky;
  WX wx;
  WY wy;
  std::size_t i = 0, j = 0;
  double agreed = 0;
  [[gnu::always_inline]] void Step() noexcept {
    const int a = kx[i], b = ky[j];
    const double both = WeightAt(wx, i) + WeightAt(wy, j);
    agreed += a == b ? both : 0.0;
    i += a <= b;
    j += b <= a;
  }
};

// The first position of keys[from, size) whose key is not below `key`,
// searched from `from` outwards: a run of small keys is passed in few steps.
std::size_t GallopTo(const int* keys, std::size_t from, std::size_t size, int key) noexcept {
  std::size_t lo = from, step = 1;
  while (lo + step < size && keys[lo + step] < key) lo += step, step <<= 1;
  return static_cast<std::size_t>(std::lower_bound(keys + lo, keys + std::min(size, lo + step + 1), key) - keys);
}

// The merge of two content-keyed lines. Keys of one side below the other's
// next key pair with nothing: where a burst of them lies ahead (a long run of
// one content, or a line of small ids against one of large ones), they are
// passed by a search instead of step by step.
template <class WX, class WY>
double ContentAgreement(const Line& x, const Line& y, WX wx, WY wy) noexcept {
  constexpr std::size_t Burst = 8;
  const std::size_t nx = x.Size(), ny = y.Size();
  ContentMerge<WX, WY> merge{x.ContentIds().data(), y.ContentIds().data(), wx, wy};
  const int* kx = merge.kx;
  const int* ky = merge.ky;
  while (merge.i + Burst <= nx && merge.j + Burst <= ny) {
    if (kx[merge.i + Burst - 1] < ky[merge.j]) {
      merge.i = GallopTo(kx, merge.i + Burst - 1, nx, ky[merge.j]);
    } else if (ky[merge.j + Burst - 1] < kx[merge.i]) {
      merge.j = GallopTo(ky, merge.j + Burst - 1, ny, kx[merge.i]);
    } else {
      // Each step moves each side by at most one.
      for (std::size_t s = 0; s < Burst; ++s) merge.Step();
    }
  }
  while (merge.i < nx && merge.j < ny) merge.Step();
  return merge.agreed;
}

// The model's weights are whole quanta of 1/65536, not below 0. While two
// lines weigh less than 2^36 together, every sum of their weights is exact,
// so their agreement is the same whatever order it is summed in: a walk can
// then run as several independent chains instead of one long one.
bool SumsExactly(const Line& x, const Line& y) noexcept { return x.Weight() + y.Weight() < Quantum::ExactSumLimit; }

// The lock-step walk for lines that sum exactly, in four chains.
template <class WX, class WY>
double LockstepAgreementExact(const Line& x, const Line& y, WX wx, WY wy) noexcept {
  const int* idsX = x.ContentIds().data();
  const int* idsY = y.ContentIds().data();
  const std::size_t n = x.Size();
  double agreed[4] = {};
  std::size_t k = 0;
  for (; k + 4 <= n; k += 4)
    for (std::size_t c = 0; c < 4; ++c)
      agreed[c] += idsX[k + c] == idsY[k + c] ? WeightAt(wx, k + c) + WeightAt(wy, k + c) : 0.0;
  for (; k < n; ++k) agreed[0] += idsX[k] == idsY[k] ? WeightAt(wx, k) + WeightAt(wy, k) : 0.0;
  return (agreed[0] + agreed[1]) + (agreed[2] + agreed[3]);
}

template <bool Extras>
double Agreement(const Line& x, const Line& y, bool contentKeyed) noexcept {
  double agreed = 0;
  if (Lockstep(x, y, contentKeyed)) {
    if constexpr (Extras) {
      for (std::size_t k = 0; k < x.Size(); ++k) agreed += PairAgreement<Extras>(x, k, y, k);
    } else {
      // PairAgreement<false> token by token, with the arrays looked up once.
      const auto idsX = x.ContentIds(), idsY = y.ContentIds();
      agreed = WithWeights(x, y, [&](auto wx, auto wy) {
        double sum = 0;
        for (std::size_t k = 0; k < x.Size(); ++k)
          sum += idsX[k] == idsY[k] ? 0.0 + (WeightAt(wx, k) + WeightAt(wy, k)) : 0.0;
        return sum;
      });
    }
  } else if (!Extras && contentKeyed) {
    agreed = WithWeights(x, y, [&](auto wx, auto wy) { return ContentAgreement(x, y, wx, wy); });
  } else {
    WalkAligned(x, y, contentKeyed, [&](std::size_t k, std::size_t l) { agreed += PairAgreement<Extras>(x, k, y, l); });
  }
  return agreed;
}

}  // namespace

double ProductLineCostModel::DiffCost(const Line& a, const Line& b, bool contentKeyed, bool wholeQuanta) noexcept {
  // Only contents agree unless both lines have comments or links.
  if (wholeQuanta && !(a.HasExtras() && b.HasExtras()) && Lockstep(a, b, contentKeyed) && SumsExactly(a, b))
    return a.Weight() + b.Weight() -
           WithWeights(a, b, [&](auto wx, auto wy) { return LockstepAgreementExact(a, b, wx, wy); });
  const double agreed =
      a.HasExtras() && b.HasExtras() ? Agreement<true>(a, b, contentKeyed) : Agreement<false>(a, b, contentKeyed);
  return a.Weight() + b.Weight() - agreed;
}

int ProductLineCostModel::AlignedPairCount(const Line& a, const Line& b, bool contentKeyed) noexcept {
  if (Lockstep(a, b, contentKeyed)) return static_cast<int>(a.Size());
  int count = 0;
  WalkAligned(a, b, contentKeyed, [&](std::size_t, std::size_t) { ++count; });
  return count;
}

bool ProductLineCostModel::AllowGainlessMatch(const Line& a, const Line& b, bool contentKeyed,
                                              int crossExtent) noexcept {
  const long long sizeA = static_cast<long long>(a.Size()), sizeB = static_cast<long long>(b.Size());
  // At most min(sizeA, sizeB) pairs align, so the lines occupy at least the larger size.
  if (crossExtent < 2 * std::max(sizeA, sizeB)) return false;
  return crossExtent >= 2 * (sizeA + sizeB - AlignedPairCount(a, b, contentKeyed));
}

LineMatchingProblem::FloorFunction ProductLineCostModel::MakeOutFloorProvider(bool contentKeyed) {
  return FloorProvider(std::make_shared<ListIndexer>(contentKeyed));
}

// ---- weights ---------------------------------------------------------------

// What one character of a class tells, in nats: about the log of how many
// characters of its class are in common use.
namespace {
constexpr double DigitNats = 2.303;         // ln 10
constexpr double KanaNats = 4.382;          // ln 80: kana, full or half width
constexpr double OtherNats = 4.605;         // ln 100: symbols, Latin beyond ASCII, everything else
constexpr double CjkIdeographNats = 8.006;  // ln 3000: the unified ideographs and extension A
}  // namespace

double ProductLineCostModel::ClassNats(char32_t cp) noexcept {
  if (cp >= U'0' && cp <= U'9') return DigitNats;
  if (cp <= 0x7F) return AsciiNats;
  if (cp <= 0x303F) return OtherNats;
  if (cp <= 0x30FF) return KanaNats;  // hiragana and katakana
  if (cp <= 0x33FF) return OtherNats;
  if (cp <= 0x4DBF) return CjkIdeographNats;  // extension A
  if (cp <= 0x4DFF) return OtherNats;
  if (cp <= 0x9FFF) return CjkIdeographNats;
  if (cp <= 0xFF0F) return OtherNats;
  if (cp <= 0xFF19) return DigitNats;  // full-width digits
  if (cp <= 0xFF65) return OtherNats;
  if (cp <= 0xFF9F) return KanaNats;  // half-width katakana
  return OtherNats;
}

double ProductLineCostModel::DescriptionNats(std::string_view text) {
  // Distinct code points, summed in order of first appearance. A text of
  // ASCII alone (most cells) is its own code points: the ones seen are bits
  // of two words. Any other byte starts the general walk over.
  {
    std::uint64_t seen[2] = {0, 0};
    double nats = 0;
    std::size_t k = 0;
    for (; k < text.size(); ++k) {
      const auto c = static_cast<unsigned char>(text[k]);
      if (c >= 0x80) break;
      const std::uint64_t bit = std::uint64_t{1} << (c & 63);
      if (seen[c >> 6] & bit) continue;
      seen[c >> 6] |= bit;
      nats += ClassNats(c);
    }
    if (k == text.size()) return nats;
  }
  // The first ones are kept on the stack: this runs for every distinct text
  // on all threads at once, where growing a vector meant a few trips to the heap.
  double nats = 0;
  constexpr std::size_t Few = 64;
  std::array<char32_t, Few> seen;
  std::size_t seenCount = 0;
  std::unordered_set<char32_t> seenMany;
  Text::ForEachCodePoint(text, [&](char32_t cp) {
    if (seenCount < Few) {
      const auto seenEnd = seen.begin() + static_cast<std::ptrdiff_t>(seenCount);
      if (std::find(seen.begin(), seenEnd, cp) != seenEnd) return;
      seen[seenCount++] = cp;
      if (seenCount == Few) seenMany.insert(seen.begin(), seen.end());
    } else if (!seenMany.insert(cp).second) {
      return;
    }
    nats += ClassNats(cp);
  });
  return nats;
}

std::vector<double> ProductLineCostModel::LineWeights(const SheetGrid& grid, Axis axis, bool byFormula) {
  const std::vector<int>& indexes = axis == Axis::Row ? grid.RowIndexes() : grid.ColumnIndexes();
  const int extent = indexes.empty() ? 0 : indexes.back() + 1;
  std::vector<double> weights(static_cast<std::size_t>(extent), 1.0);
  std::unordered_map<std::string_view, std::pair<double, int>> nats;  // text -> (nats, line last counted)
  for (const int line : indexes) {
    double sum = 0;
    bool any = false;
    for (const Model::Cell& cell : axis == Axis::Row ? grid.Row(line) : grid.Column(line)) {
      const std::string_view key = CellMatch::Key(cell, byFormula);
      if (key.empty()) continue;
      auto [it, added] = nats.try_emplace(key, 0.0, -1);
      if (added) it->second.first = DescriptionNats(key);
      if (it->second.second == line) continue;  // counted once per line
      it->second.second = line;
      sum += it->second.first / AsciiNats;
      any = true;
    }
    if (any) weights[static_cast<std::size_t>(line)] = std::max(1.0, std::sqrt(sum));
  }
  return weights;
}

std::unordered_map<std::string_view, double> ProductLineCostModel::BuildRarity(const SheetGrid& grid, bool byFormula,
                                                                               double cap) {
  std::unordered_map<std::string_view, long long> counts;
  long long total = 0;
  for (const Model::Cell& cell : grid.Sheet()->Cells()) {
    const std::string_view key = CellMatch::Key(cell, byFormula);
    if (!key.empty()) ++counts[key], ++total;
    if (cell.Comment()) ++counts[*cell.Comment()], ++total;
    if (cell.Link()) ++counts[*cell.Link()], ++total;
  }
  std::unordered_map<std::string_view, double> rarity;
  rarity.reserve(counts.size());
  for (const auto& [text, count] : counts) {
    double r = 1.0 + std::log(static_cast<double>(total) / static_cast<double>(count));
    if (cap > 0) r = std::min(r, 1.0 + cap * DescriptionNats(text));
    rarity.emplace(text, r);
  }
  return rarity;
}

std::vector<CellWeight> ProductLineCostModel::ComputeCellWeights(const SheetGrid& grid, bool useRarity, bool byFormula,
                                                                 const WeightFactorMap& rowFactors,
                                                                 const WeightFactorMap& columnFactors, double cap) {
  WeightTables tables;
  tables.rowWeights = LineWeights(grid, Axis::Row, byFormula);
  tables.columnWeights = LineWeights(grid, Axis::Column, byFormula);
  tables.rowFactors = rowFactors;
  tables.columnFactors = columnFactors;
  tables.useRarity = useRarity;
  std::unordered_map<std::string_view, double> rarity;
  if (useRarity) rarity = BuildRarity(grid, byFormula, cap);

  const auto& cells = grid.Sheet()->Cells();
  std::vector<CellWeight> result(cells.size());
  for (std::size_t k = 0; k < cells.size(); ++k) {
    const Model::Cell& cell = cells[k];
    result[k] = tables.Weigh(cell, byFormula, [&](int part) {
      return rarity.at(part == 0   ? std::string_view(CellMatch::Key(cell, byFormula))
                       : part == 1 ? std::string_view(*cell.Comment())
                                   : std::string_view(*cell.Link()));
    });
  }
  return result;
}

int ProductLineCostModel::CrossExtent(const SheetGrid& grid, Axis axis) noexcept {
  return axis == Axis::Row ? grid.Sheet()->ColumnCount() : grid.Sheet()->RowCount();
}

}  // namespace Ruvex::Core::Comparison
