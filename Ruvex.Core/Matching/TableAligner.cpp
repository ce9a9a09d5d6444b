#include "Ruvex.Core/Matching/TableAligner.h"

#include "Ruvex.Core/Common/RunCancellation.h"
#include "Ruvex.Core/Matching/AlignmentCosts.h"

#include <algorithm>
#include <atomic>
#include <bit>
#include <cstddef>
#include <cstring>
#include <functional>
#include <limits>
#include <new>
#include <type_traits>
#include <utility>

#include <tbb/parallel_for.h>
#include <tbb/task_group.h>

#include "Ruvex.Core/Common/Assert.h"
#include "Ruvex.Core/Common/RunContext.h"
#include "Ruvex.Core/Matching/AlignmentKernel.h"
#include "Ruvex.Core/Matching/TableCapacityExceededException.h"

namespace Ruvex::Core::Matching {

namespace {

// A score's matches (low half) and exact matches (high half) as one word,
// as they lie in memory: both stay below 2^31, so adding to one never
// reaches the other.
static_assert(std::endian::native == std::endian::little);
static_assert(offsetof(AlignmentScore, Exact) == offsetof(AlignmentScore, Matches) + sizeof(std::int32_t));
[[gnu::always_inline]] inline std::uint64_t ScoreTally(const AlignmentScore& score) {
  std::uint64_t tally;
  std::memcpy(&tally, reinterpret_cast<const unsigned char*>(&score) + offsetof(AlignmentScore, Matches), sizeof tally);
  return tally;
}

// A score with its matches and exact matches in one word, which the band's
// inner cells move as one and compare only when two costs tie.
struct TallyScore {
  double Cost;
  std::uint64_t Tally;
  std::int64_t Position;
};

[[gnu::always_inline]] inline bool Better(const TallyScore& x, const TallyScore& y) {
  if (x.Cost < y.Cost) return true;
  if (x.Cost > y.Cost || (x.Cost == y.Cost && x.Cost == Infinity)) return false;
  return AlignmentRules::Better(x.Cost, static_cast<std::int32_t>(x.Tally), static_cast<std::int32_t>(x.Tally >> 32),
                                x.Position, y.Cost, static_cast<std::int32_t>(y.Tally),
                                static_cast<std::int32_t>(y.Tally >> 32), y.Position);
}

// RecurrenceStep for the band's inner cells, in the same order with the same
// result; the cells to the left and diagonally above come as TallyScores, and
// the cell made goes back as the next one's left.
[[gnu::always_inline]] inline std::uint8_t BandStep(const TallyScore& diagFrom, double matchCost,
                                                    std::int64_t matchPosition, const TallyScore& upFrom, double gapA,
                                                    TallyScore& left, double gapB, std::int64_t leftPosition,
                                                    AlignmentScore& out) {
  // The diagonal's other keys are made only where they may count: where it
  // is not beaten on cost by the cell above.
  const double diagCost = diagFrom.Cost + matchCost;
  auto diagonal = [&]() __attribute__((always_inline)) {
    return TallyScore{diagCost, diagFrom.Tally + 1 + (matchCost == 0.0 ? std::uint64_t{1} << 32 : 0),
                      diagFrom.Position + matchPosition};
  };
  const TallyScore up{upFrom.Cost + gapA, upFrom.Tally, upFrom.Position};
  const TallyScore fromLeft{left.Cost + gapB, left.Tally, left.Position + leftPosition};
  TallyScore best;
  std::uint8_t code;
  if (up.Cost < diagCost) {
    best = up, code = OnlyAStep;
  } else {
    best = diagonal(), code = MatchStep;
    if (Better(up, best)) best = up, code = OnlyAStep;
  }
  if (Better(fromLeft, best)) best = fromLeft, code = OnlyBStep;
  left = best;
  out.Cost = best.Cost;
  std::memcpy(reinterpret_cast<unsigned char*>(&out) + offsetof(AlignmentScore, Matches), &best.Tally,
              sizeof best.Tally);
  out.Position = best.Position;
  return code;
}

std::vector<double> PrefixSums(const std::vector<double>& values) {
  std::vector<double> sums(values.size() + 1, 0.0);
  for (std::size_t k = 0; k < values.size(); ++k) sums[k + 1] = sums[k] + values[k];
  return sums;
}

// Walks the step codes back from (n, m); stepAt(i, j) gives the code of cell (i, j) for i, j >= 1.
template <typename StepAt>
std::vector<Correspondence> TraceSteps(int n, int m, StepAt stepAt) {
  std::vector<Correspondence> path;
  path.reserve(static_cast<std::size_t>(std::max(n, m)));
  int i = n, j = m;
  while (i >= 1 || j >= 1) {
    if (i == 0) {
      path.push_back(Correspondence::OnlyB(--j));
    } else if (j == 0) {
      path.push_back(Correspondence::OnlyA(--i));
    } else {
      const int code = stepAt(i, j);
      if (code == MatchStep) {
        path.push_back(Correspondence::Matched(i - 1, j - 1));
        --i, --j;
      } else if (code == OnlyAStep) {
        path.push_back(Correspondence::OnlyA(--i));
      } else {
        path.push_back(Correspondence::OnlyB(--j));
      }
    }
  }
  std::reverse(path.begin(), path.end());
  return path;
}
}  // namespace

TableAligner::TableAligner(const AlignmentCosts& costs, int processorCount, Common::IProgress* progress)
    : costs_(costs), processors_(std::max(1, processorCount)), progress_(progress), n_(costs.N), m_(costs.M) {}

void TableAligner::PrepareFullTable() {
  // Made once, for the first full table: a band fill does without them.
  if (!leftPosition_.empty()) return;
  aIndex_.resize(static_cast<std::size_t>(n_));
  matchPosition_.resize(static_cast<std::size_t>(n_));
  leftPosition_.resize(static_cast<std::size_t>(n_) + 1);
  const std::int64_t n = n_;
  leftPosition_[0] = 2 * n;
  for (int r = 1; r <= n_; ++r) {
    aIndex_[static_cast<std::size_t>(r - 1)] = r - 1;
    matchPosition_[static_cast<std::size_t>(r - 1)] = 2 * (n - (r - 1)) - 1;
    leftPosition_[static_cast<std::size_t>(r)] = 2 * (n - r);
  }
  bIndex_.resize(static_cast<std::size_t>(m_));
  for (int c = 0; c < m_; ++c) bIndex_[static_cast<std::size_t>(c)] = c;
}

void TableAligner::ReportRow(int i) const {
  if (!progress_) return;
  const int every = std::max(1, n_ / 200);
  if (i % every == 0) progress_->Report(static_cast<double>(i) / n_);
}

// ---- banded solve ---------------------------------------------------------

double TableAligner::DiagonalPathCost() {
  if (diagonalCost_) return *diagonalCost_;
  // Items paired in order, the surplus of the longer list left alone at the end.
  double cost = 0;
  const int paired = std::min(n_, m_);
  for (int i = 0; i < paired && cost != Infinity; ++i) cost += costs_.MatchCost(i, i);
  for (int i = paired; i < n_; ++i) cost += costs_.GapA[static_cast<std::size_t>(i)];
  for (int j = paired; j < m_; ++j) cost += costs_.GapB[static_cast<std::size_t>(j)];
  diagonalCost_ = cost;
  return cost;
}

double TableAligner::EscapeBound(long long w) {
  const long long lo = std::min(m_ - n_, 0), hi = std::max(m_ - n_, 0);
  const long long shift = static_cast<long long>(m_) - n_;
  const double up = cheapestB_.Sum(hi + w + 1) + cheapestA_.Sum(std::max(hi + w + 1 - shift, 0LL));
  const double down = cheapestA_.Sum(w - lo + 1) + cheapestB_.Sum(std::max(w - lo + 1 + shift, 0LL));
  return std::min(up, down);
}

long long TableAligner::RequiredHalfWidth(double cost, long long w, long long d) {
  if (!(cost < EscapeBound(d))) return d + 1;
  long long low = w + 1, high = d;
  while (low < high) {
    const long long middle = low + (high - low) / 2;
    if (cost < EscapeBound(middle))
      high = middle;
    else
      low = middle + 1;
  }
  return low;
}

bool TableAligner::FullFillIsCheaper(long long w) const {
  const long long speedUp =
      processors_ <= 1 || (n_ <= RowMajorLimit && m_ <= RowMajorLimit) ? 1 : std::max(1, processors_ / 2);
  const double band = static_cast<double>(n_) * static_cast<double>(std::min<long long>(2 * w + 1, m_ + 1LL)) *
                      static_cast<double>(speedUp);
  return band >= static_cast<double>(n_) * static_cast<double>(m_);
}

TableAligner::Attempt TableAligner::TryHalfWidth(long long w, const FloorProvider* floors, long long limit) {
  // A cancelled run stops between the band's widenings (and between its blocks of rows below).
  Common::RunCancellation::ThrowIfRequested();
  const int lo = std::min(m_ - n_, 0), hi = std::max(m_ - n_, 0);
  const long long kLo = lo - w, kHi = hi + w;
  const long long stride = (kHi - kLo + 4) / 4;
  if (kLo <= -n_ && kHi >= m_) return {};
  if (FullFillIsCheaper(w)) return {};
  const long long bytes = (n_ + 1LL) * stride;
  if (bytes > limit) return {};

  const double escape = EscapeBound(w);
  auto table = Common::ArrayPool::Rent(static_cast<std::size_t>(bytes));
  // When a path inside the band already costs less than any path that
  // leaves it (the escape bound), the band is sure to be accepted and the
  // floors, which only sharpen that proof, need not be computed.
  const bool sureByEscape = DiagonalPathCost() < escape;
  std::optional<OutOfBandFloors> bandFloors;
  BandResult result{};
  auto attempt = [&](bool withFloors) {
    if (withFloors) {
      bandFloors = (*floors)(static_cast<int>(kLo), static_cast<int>(kHi));
      // The key index behind the floors also answers whole rows of pairing costs.
      if (costs_.MakeRowDiff && !rowDiff_) rowDiff_ = costs_.MakeRowDiff();
    }
    result =
        FillBand(static_cast<int>(kLo), static_cast<int>(kHi), bandFloors ? &*bandFloors : nullptr, table.Data(),
                 static_cast<std::size_t>(stride), ChooseBandTiling(static_cast<int>(kHi - kLo + 1), n_, processors_));
    return result.Cost < result.FloorBound || result.Cost < escape ||
           (result.Cost == escape && result.Matches >= std::min(n_, m_) - w);
  };
  const bool withFloors = floors && *floors;
  bool accepted = attempt(withFloors && !sureByEscape);
  if (!accepted && withFloors && !bandFloors) accepted = attempt(true);  // rounding defeated the shortcut
  Attempt outcome;
  outcome.Tried = true;
  outcome.Cost = result.Cost;
  outcome.HadFloors = bandFloors.has_value();
  if (accepted) outcome.Path = TraceBand(static_cast<int>(kLo), table.Data(), static_cast<std::size_t>(stride));
  return outcome;
}

std::optional<std::vector<Correspondence>> TableAligner::SolveBanded(const FloorProvider* floors, long long budgetBytes,
                                                                     long long guessedHalfWidth) {
  // On this thread: a worker's heap would keep these after the run.
  cheapestA_ = CheapestGapSums(costs_.GapA), cheapestB_ = CheapestGapSums(costs_.GapB);
  const long long d = std::max(n_, m_);
  const long long limit = std::min<long long>(budgetBytes, TableLimit);

  // An accepted band is proven to hold the one best path, so a good guess of
  // the width saves the narrower attempts and cannot change the answer. A
  // guess that is not accepted leaves the usual widening to answer as if it
  // had never been made.
  // Memory the guess could not get is no reason to give up the narrower bands.
  if (guessedHalfWidth > FirstHalfWidth && guessedHalfWidth <= d) {
    try {
      Attempt guessed = TryHalfWidth(guessedHalfWidth, floors, limit);
      if (guessed.Path) return std::move(guessed.Path);
    } catch (const std::bad_alloc&) {
    }
  }

  for (long long w = FirstHalfWidth; w <= d;) {
    Attempt attempt = TryHalfWidth(w, floors, limit);
    if (!attempt.Tried) return std::nullopt;
    if (attempt.Path) return std::move(attempt.Path);

    // With floors the band grows at most fourfold per attempt, also while the
    // gap to the floor bound does not shrink: a stretch shifted further than
    // the band reaches (a moved block) keeps the gap wide until the band
    // covers it, and jumping to the width the escape bounds require would
    // mean the full table, or the linear-memory aligner, for a sheet the band
    // answers a few attempts later.
    long long next = RequiredHalfWidth(attempt.Cost, w, d);
    if (attempt.HadFloors) next = std::min({next, 4 * w, d + 1});
    w = next;
  }
  return std::nullopt;
}

// What every cell of a band fill reads, and the running bounds of paths that
// left the band. Cells jFirst..jLast of one row form a segment: the row walk
// takes a whole row at once, a tile its share of it.
struct TableAligner::BandCells {
  const double* GapA = nullptr;
  const double* GapB = nullptr;
  std::int64_t N = 0;
  int M = 0;
  int KLo = 0;
  int KHi = 0;
  bool Bounded = false;
  std::vector<double> Ru, Su, Rd, Sd;  // prefix sums of the floors
  std::vector<AlignmentScore> Top;     // row 0, columns 0..Last(0)
  // A path that left the band re-enters at an edge cell; h keeps the best cost
  // of leaving so far, net of the floors up to the leaving cell.
  double HUp = Infinity;
  double HDown = Infinity;

  int First(int i) const { return std::max(i + KLo, 0); }
  int Last(int i) const { return std::min(i + KHi, M); }

  // above[t] and escapeAbove[t] hold cell (i - 1, jFirst - 1 + t), out[t] and
  // escape[t] cell (i, jFirst - 1 + t), out[0] and escape[0] the left
  // neighbour on entry; the escape arrays only when bounded. rowCosts[o] is
  // the pairing cost at offset o = j - i - kLo, codes the row's step codes,
  // four to a byte by offset: a segment starts on a byte or starts the row.
  void Segment(int i, int jFirst, int jLast, const double* rowCosts, const AlignmentScore* above, AlignmentScore* out,
               const double* escapeAbove, double* escape, std::uint8_t* codes);
};

void TableAligner::BandCells::Segment(int i, int jFirst, int jLast, const double* rowCosts, const AlignmentScore* above,
                                      AlignmentScore* out, const double* escapeAbove, double* escape,
                                      std::uint8_t* codes) {
  RUVEX_ASSERT(jFirst <= jLast && jFirst >= First(i) && jLast <= Last(i));
  const double gapA = GapA[i - 1];
  const std::int64_t matchPosition = 2 * (N - (i - 1)) - 1;
  const std::int64_t leftPosition = 2 * (N - i);
  const int base = i + KLo;
  std::uint8_t packed = 0;
  auto pack = [&](int j, std::uint8_t code) {
    const int offset = j - base;
    RUVEX_ASSERT(offset >= 0 && offset <= KHi - KLo && j >= jFirst && j <= jLast);
    packed |= static_cast<std::uint8_t>(code << (2 * (offset % 4)));
    if (offset % 4 == 3 || j == jLast) {
      codes[offset / 4] = packed;
      packed = 0;
    }
  };
  // One cell of the row: its score, its escape cost and its step.
  auto cell = [&](int j) {
    const auto t = static_cast<std::size_t>(j - jFirst + 1);
    std::uint8_t code;
    if (j == 0) {
      const AlignmentScore& up = above[t];
      out[t] = {up.Cost + gapA, up.Matches, up.Exact, up.Position};
      code = OnlyAStep;
      if (Bounded) escape[t] = escapeAbove[t] + gapA;
    } else {
      const double matchCost = rowCosts[j - base];
      const double gapB = GapB[j - 1];
      code = RecurrenceStep(above[t - 1], matchCost, matchPosition, above[t], gapA, out[t - 1], gapB, leftPosition,
                            out[t]);
      if (Bounded) escape[t] = std::min({escapeAbove[t - 1] + matchCost, escapeAbove[t] + gapA, escape[t - 1] + gapB});
    }
    if (Bounded) {
      const auto ui = static_cast<std::size_t>(i), uj = static_cast<std::size_t>(j);
      if (j == i + KHi) {
        escape[t] = std::min(escape[t], Ru[ui] + HUp + Su[uj]);
        HUp = std::min(HUp, std::min(out[t].Cost, escape[t]) - Ru[ui] - Su[uj]);
      } else if (j == i + KLo) {
        escape[t] = std::min(escape[t], Rd[ui] + HDown + Sd[uj]);
        HDown = std::min(HDown, std::min(out[t].Cost, escape[t]) - Rd[ui] - Sd[uj]);
      }
    }
    pack(j, code);
  };
  // The first and the last cell may lie in column 0 or on an edge of the
  // band; the cells between them are neither and take the plain step.
  cell(jFirst);
  if (jLast == jFirst) return;
  {
    // Everything the inner cells read is held here, by value: the step codes
    // are written as bytes, which may alias anything in memory, and would
    // make the loop reload what it reads through references. No two of the
    // arrays overlap either, so a cell's stores need not make the compiler
    // reload what it has read.
    const double* __restrict const gapsB = GapB;
    const double* __restrict const matchCosts = rowCosts;
    const AlignmentScore* __restrict const from = above;
    AlignmentScore* __restrict const to = out;
    std::uint8_t* __restrict const bytes = codes;
    std::uint8_t bits = packed;
    const std::int64_t matchAt = matchPosition, leftAt = leftPosition;
    const double gap = gapA;
    // Cell t is column jFirst - 1 + t: its offset is first + t and its gap
    // gapsB[gapAt + t], counted modulo their types (both may start below 0).
    const auto first = static_cast<unsigned>(jFirst - 1 - base);
    const auto gapAt = static_cast<std::size_t>(jFirst) - 2;
    const auto end = static_cast<std::size_t>(jLast - jFirst + 1);
    // The cell to the left is carried in registers: read back from memory, it
    // would put a store and a load on the row's chain of dependent cells.
    TallyScore left{to[1].Cost, ScoreTally(to[1]), to[1].Position};
    // The diagonal neighbour is carried too: it was the cell before's up.
    TallyScore diagonal{from[1].Cost, ScoreTally(from[1]), from[1].Position};
    double escapeLeft = Bounded ? escape[1] : 0;
    double* __restrict const escapeTo = escape;
    const double* __restrict const escapeFrom = escapeAbove;
    // Cells t of the row, t in [2, end); the step code of each is returned.
    auto inner = [&](auto bounded, std::size_t t) __attribute__((always_inline)) {
      const auto offset = first + static_cast<unsigned>(t);
      const double matchCost = matchCosts[offset];
      const double gapB = gapsB[gapAt + t];
      const TallyScore up{from[t].Cost, ScoreTally(from[t]), from[t].Position};
      const std::uint8_t code = BandStep(diagonal, matchCost, matchAt, up, gap, left, gapB, leftAt, to[t]);
      diagonal = up;
      if constexpr (decltype(bounded)::value) {
        escapeLeft = std::min({escapeFrom[t - 1] + matchCost, escapeFrom[t] + gap, escapeLeft + gapB});
        escapeTo[t] = escapeLeft;
      }
      return static_cast<unsigned>(code);
    };
    // One at a time up to a byte of codes, then four cells to a byte, whose
    // codes take fixed places, then the rest one at a time.
    auto walk = [&](auto bounded) __attribute__((always_inline)) {
      std::size_t t = 2;
      for (; t < end && (first + static_cast<unsigned>(t)) % 4 != 0; ++t) {
        const auto offset = first + static_cast<unsigned>(t);
        bits |= static_cast<std::uint8_t>(inner(bounded, t) << (2 * (offset % 4)));
        if (offset % 4 == 3) bytes[offset / 4] = bits, bits = 0;
      }
      for (; t + 4 <= end; t += 4) {
        unsigned byte = inner(bounded, t);
        byte |= inner(bounded, t + 1) << 2;
        byte |= inner(bounded, t + 2) << 4;
        byte |= inner(bounded, t + 3) << 6;
        bytes[(first + static_cast<unsigned>(t)) / 4] = static_cast<std::uint8_t>(byte);
      }
      for (; t < end; ++t) {
        const auto offset = first + static_cast<unsigned>(t);
        bits |= static_cast<std::uint8_t>(inner(bounded, t) << (2 * (offset % 4)));
      }
    };
    if (Bounded)
      walk(std::true_type{});
    else
      walk(std::false_type{});
    packed = bits;
  }
  cell(jLast);
}

TableAligner::BandTiling TableAligner::ChooseBandTiling(int bandWidth, int rows, int processorCount) {
  // A tile costs about twice the row walk per cell (its edges come from other
  // threads), and with the pairing costs evaluated ahead the row walk keeps
  // pace up to bands of some thousand cells: tiles pay on wide bands only.
  if (processorCount < 4 || bandWidth < MinTiledBandWidth || rows < 4096) return {};
  const int width = std::clamp(bandWidth / 8 / 4 * 4, 64, 256);
  return {std::max(8, width / 8), width};
}

void TableAligner::BandRowCosts(int i, int kLo, int kHi, double* out) const {
  const int first = std::max(i + kLo, 1), last = std::min(i + kHi, m_);
  if (rowDiff_ && first <= last) {
    rowDiff_(i - 1, first - 1, last - 1, out + (first - i - kLo));
    costs_.MatchCostsFrom(i - 1, first - 1, last - 1, out + (first - i - kLo));
    return;
  }
  for (int j = first; j <= last; ++j) out[j - i - kLo] = costs_.MatchCost(i - 1, j - 1);
}

TableAligner::BandResult TableAligner::FillBand(int kLo, int kHi, const OutOfBandFloors* floors, std::uint8_t* table,
                                                std::size_t stride, BandTiling tiling) {
  BandCells cells;
  cells.GapA = costs_.GapA.data();
  cells.GapB = costs_.GapB.data();
  cells.N = n_;
  cells.M = m_;
  cells.KLo = kLo;
  cells.KHi = kHi;
  cells.Bounded = floors != nullptr;
  cells.Top.resize(static_cast<std::size_t>(cells.Last(0)) + 1);
  for (int j = 1; j <= cells.Last(0); ++j) {
    const AlignmentScore& before = cells.Top[static_cast<std::size_t>(j - 1)];
    cells.Top[static_cast<std::size_t>(j)] = {before.Cost + costs_.GapB[static_cast<std::size_t>(j - 1)],
                                              before.Matches, before.Exact, before.Position + 2 * cells.N};
  }
  if (cells.Bounded) {
    cells.Ru = PrefixSums(*floors->RhoUp);
    cells.Su = PrefixSums(*floors->SigmaUp);
    cells.Rd = PrefixSums(*floors->RhoDown);
    cells.Sd = PrefixSums(*floors->SigmaDown);
    if (kHi <= m_) cells.HUp = cells.Top[static_cast<std::size_t>(kHi)].Cost - cells.Su[static_cast<std::size_t>(kHi)];
    if (kLo == 0) cells.HDown = 0;
  }
  return tiling.Rows > 0 ? FillBandTiles(cells, tiling, table, stride) : FillBandRows(cells, table, stride);
}

TableAligner::BandResult TableAligner::FillBandRows(BandCells& cells, std::uint8_t* table, std::size_t stride) {
  const int kLo = cells.KLo, kHi = cells.KHi;
  // Scores and escape costs of one row's band and the cell out of reach on
  // each side, place 0 holding the column left of the band's first (prevBase
  // for the row above). A row reads only the row above's band, which starts
  // no later and ends at most one column earlier: two rows as wide as the
  // band serve, where rows as wide as the table took 64 bytes a line.
  const std::size_t width = static_cast<std::size_t>(std::min<long long>(m_, 0LL + kHi - kLo)) + 3;
  std::vector<AlignmentScore> prev(width, AlignmentScore::Unreachable()), cur(width, AlignmentScore::Unreachable());
  int prevBase = -1;
  const bool bounded = cells.Bounded;
  std::vector<double> escapePrev, escapeCur;
  std::copy(cells.Top.begin(), cells.Top.end(), prev.begin() + 1);
  if (bounded) {
    escapePrev.assign(width, Infinity);
    escapeCur.assign(width, Infinity);
  }

  // The pairing costs of a block of rows are evaluated first, on several
  // threads when there are, and the recurrence then reads them in order. With
  // several threads the next block is evaluated while the recurrence walks
  // this one, in the other of two buffers.
  const int bandWidth = kHi - kLo + 1;
  const int blockRows = std::clamp(BandBlockCells / bandWidth, 1, n_);
  const std::size_t blockCells = static_cast<std::size_t>(blockRows) * static_cast<std::size_t>(bandWidth);
  std::vector<double> blockCosts(2 * blockCells);
  auto blockData = [&](int blockStart) {
    return blockCosts.data() + static_cast<std::size_t>((blockStart - 1) / blockRows % 2) * blockCells;
  };
  auto costsOfRow = [&](int i, int blockStart) {
    BandRowCosts(
        i, kLo, kHi,
        blockData(blockStart) + static_cast<std::size_t>(i - blockStart) * static_cast<std::size_t>(bandWidth));
  };
  auto fillBlock = [&](int blockStart) {
    const int blockEnd = std::min(n_, blockStart + blockRows - 1);
    if (processors_ > 1 && blockEnd > blockStart)
      tbb::parallel_for(blockStart, blockEnd + 1,
                        Common::RunContext::Wrap([&](int row) { costsOfRow(row, blockStart); }));
    else
      for (int row = blockStart; row <= blockEnd; ++row) costsOfRow(row, blockStart);
  };
  tbb::task_group ahead;
  bool pending = false;
  // Never leave with a block still being evaluated: it reads this frame.
  struct Drain {
    tbb::task_group& group;
    bool& pending;
    ~Drain() {
      if (!pending) return;
      group.cancel();
      try {
        group.wait();
      } catch (...) {
      }
    }
  } drain{ahead, pending};

  for (int i = 1; i <= n_; ++i) {
    const int blockStart = 1 + (i - 1) / blockRows * blockRows;
    if (i == blockStart) {
      Common::RunCancellation::ThrowIfRequested();
      if (pending)
        pending = false, ahead.wait();
      else
        fillBlock(blockStart);
      const int next = blockStart + blockRows;
      if (processors_ > 1 && next <= n_) {
        ahead.run(Common::RunContext::Wrap([&fillBlock, next] { fillBlock(next); }));
        pending = true;
      }
    }
    const double* rowCosts =
        blockData(blockStart) + static_cast<std::size_t>(i - blockStart) * static_cast<std::size_t>(bandWidth);
    ReportRow(i);
    const int jLo = cells.First(i), jHi = cells.Last(i);
    // Every cell of [jLo, jHi] is written below; the one on each side of the
    // band is read as out of reach, by this row and the next.
    for (const auto x : {std::size_t{0}, static_cast<std::size_t>(jHi - jLo) + 2}) {
      cur[x] = AlignmentScore::Unreachable();
      if (bounded) escapeCur[x] = Infinity;
    }
    const auto above = static_cast<std::size_t>(jLo - 1 - prevBase);
    cells.Segment(i, jLo, jHi, rowCosts, prev.data() + above, cur.data(), bounded ? escapePrev.data() + above : nullptr,
                  bounded ? escapeCur.data() : nullptr, table + static_cast<std::size_t>(i) * stride);
    std::swap(prev, cur);
    if (bounded) std::swap(escapePrev, escapeCur);
    prevBase = jLo - 1;
  }
  const auto last = static_cast<std::size_t>(m_ - prevBase);
  const AlignmentScore& end = prev[last];
  return {end.Cost, end.Matches, bounded ? escapePrev[last] : -Infinity};
}

TableAligner::BandResult TableAligner::FillBandTiles(BandCells& cells, BandTiling tiling, std::uint8_t* table,
                                                     std::size_t stride) {
  // Cell (i, j) sits at v = 3i + j - kLo, its offset in the band row plus 4i:
  // it reads v - 4 and v - 3 of the row above and v - 1 of its own row. A
  // tile is a block of rows by a range of v, so it reads only tiles to its
  // left and above, and every tile starts a byte of step codes. Tiles of a
  // block run left to right; a block's tile runs after the one above it.
  const int rows = tiling.Rows, tileWidth = tiling.Width;
  RUVEX_ASSERT(rows > 0 && tileWidth >= 4 && tileWidth % 4 == 0);
  const int kLo = cells.KLo, kHi = cells.KHi;
  const int bandWidth = kHi - kLo + 1;
  const bool bounded = cells.Bounded;
  auto vOf = [&](long long i, long long j) { return 3 * i + j - kLo; };
  const int blocks = (n_ + rows - 1) / rows;
  auto firstRow = [&](int r) { return 1 + r * rows; };
  auto lastRow = [&](int r) { return std::min(n_, (r + 1) * rows); };
  std::vector<int> sMin(static_cast<std::size_t>(blocks)), sMax(static_cast<std::size_t>(blocks));
  std::vector<int> tileBase(static_cast<std::size_t>(blocks) + 1);
  for (int r = 0; r < blocks; ++r) {
    sMin[r] = static_cast<int>(vOf(firstRow(r), cells.First(firstRow(r))) / tileWidth);
    sMax[r] = static_cast<int>(vOf(lastRow(r), cells.Last(lastRow(r))) / tileWidth);
  }
  // Every block reaches the first tile of the next, so that any tile follows
  // every tile above and to the left of it.
  for (int r = blocks - 2; r >= 0; --r) sMax[r] = std::max(sMax[r], sMin[r + 1]);
  for (int r = 0; r < blocks; ++r) tileBase[r + 1] = tileBase[r] + sMax[r] - sMin[r] + 1;

  // Block r's last row is kept in ring place (r + 1) % ring (row 0 in place
  // 0) until block r + 1 has read it; the place is written again by block
  // r + ring, which must follow the last tile of block r + 1.
  int ring = 2;
  for (int q = 0, p = 0; q < blocks; ++q) {
    while (p < blocks && sMin[p] < sMax[q]) ++p;
    if (p == blocks) break;
    ring = std::max(ring, p - q + 1);
  }
  ring = std::min(ring, blocks + 1);
  const auto uWidth = static_cast<std::size_t>(bandWidth);
  std::vector<AlignmentScore> edge(static_cast<std::size_t>(ring) * uWidth);
  std::vector<double> edgeEscape(bounded ? edge.size() : 0);
  // The last four cells of each row of a tile, for the tile to its right.
  std::vector<AlignmentScore> halo(static_cast<std::size_t>(ring) * static_cast<std::size_t>(rows) * 4);
  std::vector<double> haloEscape(bounded ? halo.size() : 0);
  auto edgeOf = [&](int r) { return static_cast<std::size_t>((r + 1) % ring) * uWidth; };
  for (int j = 0; j <= cells.Last(0); ++j) {
    edge[static_cast<std::size_t>(j - kLo)] = cells.Top[static_cast<std::size_t>(j)];
    if (bounded) edgeEscape[static_cast<std::size_t>(j - kLo)] = Infinity;
  }

  // Pairing costs by groups of blocks, in a ring deep enough for the blocks
  // that run at once and the group evaluated ahead of them.
  const int groupBlocks = std::max(1, BandBlockCells / bandWidth / rows);
  const int groupRows = groupBlocks * rows;
  const int groups = (blocks + groupBlocks - 1) / groupBlocks;
  const int costRing = std::min(groups, 2 + (ring * rows + groupRows - 1) / groupRows);
  const std::size_t groupCells = static_cast<std::size_t>(groupRows) * uWidth;
  std::vector<double> costs(static_cast<std::size_t>(costRing) * groupCells);
  auto costRow = [&](int i) {
    return costs.data() + static_cast<std::size_t>((i - 1) / groupRows % costRing) * groupCells +
           static_cast<std::size_t>((i - 1) % groupRows) * uWidth;
  };

  // What each tile waits for: the tile to its left, the one above, and the
  // costs of its group for a group's first tile; a group of costs waits for
  // the last tile of the group that held its place in the ring.
  std::vector<std::atomic<int>> waiting(static_cast<std::size_t>(tileBase[blocks]));
  for (int r = 0; r < blocks; ++r)
    for (int s = sMin[r]; s <= sMax[r]; ++s)
      waiting[static_cast<std::size_t>(tileBase[r] + s - sMin[r])].store(
          (s > sMin[r] ? 1 : 0) + (r > 0 && s <= sMax[r - 1] ? 1 : 0) + (r % groupBlocks == 0 && s == sMin[r] ? 1 : 0),
          std::memory_order_relaxed);
  std::vector<std::atomic<int>> groupWaiting(static_cast<std::size_t>(groups));
  for (int g = 0; g < groups; ++g) groupWaiting[static_cast<std::size_t>(g)].store(g >= costRing ? 1 : 0);
  auto ready = [&](int r, int s) {
    return waiting[static_cast<std::size_t>(tileBase[r] + s - sMin[r])].fetch_sub(1, std::memory_order_acq_rel) == 1;
  };

  auto fillTile = [&](int r, int s) {
    thread_local std::vector<AlignmentScore> scores;
    thread_local std::vector<double> escapes;
    const auto span = static_cast<std::size_t>(tileWidth) + 4;
    if (scores.size() < 2 * span) scores.resize(2 * span), escapes.resize(2 * span);
    AlignmentScore *up = scores.data(), *cur = scores.data() + span;
    double *escapeUp = escapes.data(), *escapeCur = escapes.data() + span;
    const long long v0 = static_cast<long long>(s) * tileWidth;  // place 4 of the arrays
    const int i0 = firstRow(r), i1 = lastRow(r);
    {
      const int p = i0 - 1;
      const long long lo = vOf(p, cells.First(p)), hi = vOf(p, cells.Last(p));
      const AlignmentScore* from = edge.data() + edgeOf(r - 1);
      const double* escapeFrom = bounded ? edgeEscape.data() + edgeOf(r - 1) : nullptr;
      // Places xA..xB of the arrays hold the row's cells; the rest are out of reach.
      const auto xA = static_cast<std::size_t>(std::clamp<long long>(lo - (v0 - 4), 0, static_cast<long long>(span)));
      const auto xB =
          static_cast<std::size_t>(std::clamp<long long>(hi - (v0 - 4) + 1, 0, static_cast<long long>(span)));
      std::fill(up, up + span, AlignmentScore::Unreachable());
      std::fill(escapeUp, escapeUp + span, Infinity);
      if (xA < xB) {
        const auto o = static_cast<std::size_t>(v0 - 4 + static_cast<long long>(xA) - 4LL * p);
        std::copy(from + o, from + o + (xB - xA), up + xA);
        if (bounded) std::copy(escapeFrom + o, escapeFrom + o + (xB - xA), escapeUp + xA);
      }
    }
    const bool fromLeft = s > sMin[r], toRight = s < sMax[r];
    for (int i = i0; i <= i1; ++i) {
      const std::size_t h =
          (static_cast<std::size_t>(r % ring) * static_cast<std::size_t>(rows) + static_cast<std::size_t>(i - i0)) * 4;
      for (std::size_t k = 0; k < 4; ++k) {
        cur[k] = fromLeft ? halo[h + k] : AlignmentScore::Unreachable();
        escapeCur[k] = fromLeft && bounded ? haloEscape[h + k] : Infinity;
      }
      const long long base = 3LL * i - kLo - v0 + 4;  // place of column j: base + j
      const int jA = static_cast<int>(std::max<long long>(cells.First(i), 4 - base));
      const int jB = static_cast<int>(std::min<long long>(cells.Last(i), static_cast<long long>(span) - 1 - base));
      const auto xA = jA <= jB ? static_cast<std::size_t>(base + jA) : span;
      const auto xB = jA <= jB ? static_cast<std::size_t>(base + jB) : span - 1;
      for (std::size_t x = 4; x < xA; ++x) cur[x] = AlignmentScore::Unreachable(), escapeCur[x] = Infinity;
      for (std::size_t x = xB + 1; x < span; ++x) cur[x] = AlignmentScore::Unreachable(), escapeCur[x] = Infinity;
      if (jA <= jB) {
        cells.Segment(i, jA, jB, costRow(i), up + (xA - 4), cur + (xA - 1), escapeUp + (xA - 4), escapeCur + (xA - 1),
                      table + static_cast<std::size_t>(i) * stride);
        if (i == i1) {
          const std::size_t at = edgeOf(r);
          for (int j = jA; j <= jB; ++j) {
            const auto o = static_cast<std::size_t>(j - i - kLo), x = static_cast<std::size_t>(base + j);
            edge[at + o] = cur[x];
            if (bounded) edgeEscape[at + o] = escapeCur[x];
          }
        }
      }
      if (toRight) {
        std::copy(cur + tileWidth, cur + span, halo.begin() + static_cast<std::ptrdiff_t>(h));
        if (bounded)
          std::copy(escapeCur + tileWidth, escapeCur + span, haloEscape.begin() + static_cast<std::ptrdiff_t>(h));
      }
      std::swap(up, cur);
      std::swap(escapeUp, escapeCur);
    }
  };

  tbb::task_group group;
  std::function<void(int, int)> runTile;
  auto runCosts = [&](int g) {
    const int from = 1 + g * groupRows, to = std::min(n_, (g + 1) * groupRows);
    tbb::parallel_for(from, to + 1, Common::RunContext::Wrap([&](int i) { BandRowCosts(i, kLo, kHi, costRow(i)); }));
    const int r = g * groupBlocks;
    if (ready(r, sMin[r])) runTile(r, sMin[r]);
  };
  runTile = [&](int r, int s) {
    for (;;) {
      fillTile(r, s);
      const bool right = s < sMax[r] && ready(r, s + 1);
      if (r + 1 < blocks && s >= sMin[r + 1] && ready(r + 1, s))
        group.run(Common::RunContext::Wrap([&runTile, r, s] { runTile(r + 1, s); }));
      if (s == sMax[r]) {
        // The block is done: the rows it filled are reported, and the costs
        // of its group may give their place to a later group.
        for (int i = firstRow(r); i <= lastRow(r); ++i) ReportRow(i);
        const int g = r / groupBlocks;
        if ((r + 1 == blocks || (r + 1) % groupBlocks == 0) && g + costRing < groups &&
            groupWaiting[static_cast<std::size_t>(g + costRing)].fetch_sub(1, std::memory_order_acq_rel) == 1)
          group.run(Common::RunContext::Wrap([&runCosts, next = g + costRing] { runCosts(next); }));
      }
      if (!right) return;
      ++s;
    }
  };
  for (int g = 0; g < costRing; ++g) group.run(Common::RunContext::Wrap([&runCosts, g] { runCosts(g); }));
  group.wait();

  const std::size_t end = edgeOf(blocks - 1) + static_cast<std::size_t>(m_ - n_ - kLo);
  return {edge[end].Cost, edge[end].Matches, bounded ? edgeEscape[end] : -Infinity};
}

std::vector<Correspondence> TableAligner::TraceBand(int kLo, const std::uint8_t* table, std::size_t stride) const {
  return TraceSteps(n_, m_, [&](int i, int j) {
    const int offset = j - i - kLo;
    return (table[static_cast<std::size_t>(i) * stride + static_cast<std::size_t>(offset / 4)] >> (2 * (offset % 4))) &
           3;
  });
}

// ---- full table -----------------------------------------------------------

Common::ArrayPool::Rental TableAligner::RentFullTable() const {
  const long long cells = (n_ + 1LL) * (m_ + 1LL);
  if (cells > TableLimit) throw TableCapacityExceededException(n_, m_);
  return Common::ArrayPool::Rent(static_cast<std::size_t>(cells));
}

std::vector<Correspondence> TableAligner::SolveFull(Common::ArrayPool::Rental& table) {
  PrepareFullTable();
  if (n_ > RowMajorLimit || m_ > RowMajorLimit)
    FillTiled(table.Data(), ChooseTileSize(n_, m_, processors_), processors_ > 1);
  else
    FillRowMajor(table.Data());
  return Trace(table.Data());
}

void TableAligner::FillRowMajor(std::uint8_t* table) {
  const std::size_t width = static_cast<std::size_t>(m_) + 1;
  const AlignmentRectangle rect{&costs_,
                                n_,
                                m_,
                                aIndex_.data(),
                                costs_.GapA.data(),
                                matchPosition_.data(),
                                leftPosition_.data(),
                                bIndex_.data(),
                                costs_.GapB.data()};
  // With several processors the pairing costs, which may be long line walks
  // (columns of a tall sheet), are evaluated first, row by row in parallel.
  std::vector<double> matchCosts;
  if (processors_ > 1 && n_ > 1 && m_ > 0) {
    const std::size_t columns = static_cast<std::size_t>(m_);
    matchCosts.resize(static_cast<std::size_t>(n_) * columns);
    tbb::parallel_for(0, n_, Common::RunContext::Wrap([&](int i) {
                        double* out = matchCosts.data() + static_cast<std::size_t>(i) * columns;
                        for (int j = 0; j < m_; ++j) out[j] = costs_.MatchCost(i, j);
                      }));
  }
  std::vector<AlignmentScore> prev(width), cur(width);
  FillTopBoundary(rect, AlignmentScore{}, prev.data());
  std::memset(table + 1, OnlyBStep, static_cast<std::size_t>(m_));
  for (int i = 1; i <= n_; ++i) {
    ReportRow(i);
    const AlignmentScore& above = prev[0];
    const double gapA = costs_.GapA[static_cast<std::size_t>(i - 1)];
    cur[0] = {above.Cost + gapA, above.Matches, above.Exact, above.Position};
    std::uint8_t* row = table + static_cast<std::size_t>(i) * width;
    row[0] = OnlyAStep;
    if (matchCosts.empty()) {
      ComputeRowSegment(rect, i, 0, m_, prev.data(), cur.data(), row + 1);
    } else {
      const double* rowCosts = matchCosts.data() + static_cast<std::size_t>(i - 1) * static_cast<std::size_t>(m_);
      const std::int64_t matchPosition = matchPosition_[static_cast<std::size_t>(i - 1)];
      const std::int64_t leftPosition = leftPosition_[static_cast<std::size_t>(i)];
      for (int j = 1; j <= m_; ++j)
        row[j] = RecurrenceStep(prev[static_cast<std::size_t>(j - 1)], rowCosts[j - 1], matchPosition,
                                prev[static_cast<std::size_t>(j)], gapA, cur[static_cast<std::size_t>(j - 1)],
                                costs_.GapB[static_cast<std::size_t>(j - 1)], leftPosition,
                                cur[static_cast<std::size_t>(j)]);
    }
    std::swap(prev, cur);
  }
}

void TableAligner::FillTiled(std::uint8_t* table, int tileSize, bool parallel) {
  const std::size_t width = static_cast<std::size_t>(m_) + 1;
  const AlignmentRectangle rect{&costs_,
                                n_,
                                m_,
                                aIndex_.data(),
                                costs_.GapA.data(),
                                matchPosition_.data(),
                                leftPosition_.data(),
                                bIndex_.data(),
                                costs_.GapB.data()};
  std::vector<AlignmentScore> top(width), left(static_cast<std::size_t>(n_) + 1);
  FillTopBoundary(rect, AlignmentScore{}, top.data());
  FillLeftBoundary(rect, AlignmentScore{}, left.data());
  std::memset(table + 1, OnlyBStep, static_cast<std::size_t>(m_));
  for (int i = 1; i <= n_; ++i) table[static_cast<std::size_t>(i) * width] = OnlyAStep;
  TileCallbacks callbacks;
  if (progress_)
    callbacks.BeforeWavefront = [this](int w, int last) {
      progress_->Report(static_cast<double>(w) / std::max(1, last));
    };
  FillTiles(rect, tileSize, parallel, top.data(), left.data(), table, width, callbacks);
}

std::vector<Correspondence> TableAligner::Trace(const std::uint8_t* table) const {
  const std::size_t width = static_cast<std::size_t>(m_) + 1;
  return TraceSteps(n_, m_, [&](int i, int j) {
    return static_cast<int>(table[static_cast<std::size_t>(i) * width + static_cast<std::size_t>(j)]);
  });
}

}  // namespace Ruvex::Core::Matching
