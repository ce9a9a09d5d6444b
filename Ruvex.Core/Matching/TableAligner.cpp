#include "Ruvex.Core/Matching/TableAligner.h"

#include "Ruvex.Core/Matching/AlignmentCosts.h"

#include <algorithm>
#include <cstring>
#include <limits>
#include <new>

#include <tbb/parallel_for.h>
#include <tbb/parallel_invoke.h>
#include <tbb/task_group.h>

#include "Ruvex.Core/Common/Assert.h"
#include "Ruvex.Core/Common/RunContext.h"
#include "Ruvex.Core/Matching/AlignmentKernel.h"
#include "Ruvex.Core/Matching/TableCapacityExceededException.h"

namespace Ruvex::Core::Matching {

namespace {

std::vector<double> CheapestGapPrefixSums(std::vector<double> gaps) {
  std::sort(gaps.begin(), gaps.end());
  std::vector<double> sums(gaps.size() + 1, 0.0);
  for (std::size_t k = 0; k < gaps.size(); ++k) sums[k + 1] = sums[k] + gaps[k];
  return sums;
}

double Bound(const std::vector<double>& sums, long long index) {
  return index < static_cast<long long>(sums.size()) ? sums[static_cast<std::size_t>(index)] : Infinity;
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
    : costs_(costs), processors_(std::max(1, processorCount)), progress_(progress), n_(costs.N), m_(costs.M) {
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

double TableAligner::EscapeBound(long long w) const {
  const long long lo = std::min(m_ - n_, 0), hi = std::max(m_ - n_, 0);
  const long long shift = static_cast<long long>(m_) - n_;
  const double up = Bound(cheapestB_, hi + w + 1) + Bound(cheapestA_, std::max(hi + w + 1 - shift, 0LL));
  const double down = Bound(cheapestA_, w - lo + 1) + Bound(cheapestB_, std::max(w - lo + 1 + shift, 0LL));
  return std::min(up, down);
}

long long TableAligner::RequiredHalfWidth(double cost, long long w, long long d) const {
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
    result = FillBand(static_cast<int>(kLo), static_cast<int>(kHi), bandFloors ? &*bandFloors : nullptr, table.Data(),
                      static_cast<std::size_t>(stride));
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
  cheapestA_ = CheapestGapPrefixSums(costs_.GapA), cheapestB_ = CheapestGapPrefixSums(costs_.GapB);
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

TableAligner::BandResult TableAligner::FillBand(int kLo, int kHi, const OutOfBandFloors* floors, std::uint8_t* table,
                                                std::size_t stride) {
  const std::size_t width = static_cast<std::size_t>(m_) + 1;
  std::vector<AlignmentScore> prev(width, AlignmentScore::Unreachable()), cur(width, AlignmentScore::Unreachable());
  const bool bounded = floors != nullptr;
  std::vector<double> escapePrev, escapeCur;
  std::vector<double> ru, su, rd, sd;
  double hUp = Infinity, hDown = Infinity;
  const std::int64_t n = n_;

  prev[0] = AlignmentScore{};
  for (int j = 1; j <= std::min(kHi, m_); ++j) {
    const AlignmentScore& before = prev[static_cast<std::size_t>(j - 1)];
    prev[static_cast<std::size_t>(j)] = {before.Cost + costs_.GapB[static_cast<std::size_t>(j - 1)], before.Matches,
                                         before.Exact, before.Position + 2 * n};
  }
  if (bounded) {
    escapePrev.assign(width, Infinity);
    escapeCur.assign(width, Infinity);
    ru = PrefixSums(*floors->RhoUp);
    su = PrefixSums(*floors->SigmaUp);
    rd = PrefixSums(*floors->RhoDown);
    sd = PrefixSums(*floors->SigmaDown);
    if (kHi <= m_) hUp = prev[static_cast<std::size_t>(kHi)].Cost - su[static_cast<std::size_t>(kHi)];
    if (kLo == 0) hDown = 0;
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
    double* out =
        blockData(blockStart) + static_cast<std::size_t>(i - blockStart) * static_cast<std::size_t>(bandWidth);
    const int first = std::max(i + kLo, 1), last = std::min(i + kHi, m_);
    if (rowDiff_ && first <= last) {
      rowDiff_(i - 1, first - 1, last - 1, out + (first - i - kLo));
      costs_.MatchCostsFrom(i - 1, first - 1, last - 1, out + (first - i - kLo));
      return;
    }
    for (int j = first; j <= last; ++j) out[j - i - kLo] = costs_.MatchCost(i - 1, j - 1);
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
    const int jLo = std::max(i + kLo, 0), jHi = std::min(i + kHi, m_);
    // Every cell of [jLo, jHi] is written below; the one on each side of the
    // band is read as out of reach, by this row and the next.
    for (const int j : {jLo - 1, jHi + 1}) {
      if (j < 0 || j > m_) continue;
      cur[static_cast<std::size_t>(j)] = AlignmentScore::Unreachable();
      if (bounded) escapeCur[static_cast<std::size_t>(j)] = Infinity;
    }
    const double gapA = costs_.GapA[static_cast<std::size_t>(i - 1)];
    const std::int64_t matchPosition = 2 * (n - (i - 1)) - 1;
    const std::int64_t leftPosition = 2 * (n - i);
    std::uint8_t* row = table + static_cast<std::size_t>(i) * stride;
    std::uint8_t packed = 0;
    auto pack = [&](int j, std::uint8_t code) {
      const int offset = j - i - kLo;
      RUVEX_ASSERT(offset >= 0 && offset < bandWidth && j >= jLo && j <= jHi);
      packed |= static_cast<std::uint8_t>(code << (2 * (offset % 4)));
      if (offset % 4 == 3 || j == jHi) {
        row[offset / 4] = packed;
        packed = 0;
      }
    };
    // One cell of the row: its score, its escape cost and its step.
    auto cell = [&](int j) {
      const auto uj = static_cast<std::size_t>(j);
      std::uint8_t code;
      if (j == 0) {
        const AlignmentScore& above = prev[0];
        cur[0] = {above.Cost + gapA, above.Matches, above.Exact, above.Position};
        code = OnlyAStep;
        if (bounded) escapeCur[0] = escapePrev[0] + gapA;
      } else {
        RUVEX_ASSERT(j - i - kLo >= 0 && j - i - kLo < bandWidth && j <= m_);
        const double matchCost = rowCosts[j - i - kLo];
        const double gapB = costs_.GapB[uj - 1];
        code = RecurrenceStep(prev[uj - 1], matchCost, matchPosition, prev[uj], gapA, cur[uj - 1], gapB, leftPosition,
                              cur[uj]);
        if (bounded)
          escapeCur[uj] = std::min({escapePrev[uj - 1] + matchCost, escapePrev[uj] + gapA, escapeCur[uj - 1] + gapB});
      }
      if (bounded) {
        // A path that left the band re-enters at an edge cell; h keeps the best
        // cost of leaving so far, net of the floors up to the leaving cell.
        const auto ui = static_cast<std::size_t>(i);
        if (j == i + kHi) {
          escapeCur[uj] = std::min(escapeCur[uj], ru[ui] + hUp + su[uj]);
          hUp = std::min(hUp, std::min(cur[uj].Cost, escapeCur[uj]) - ru[ui] - su[uj]);
        } else if (j == i + kLo) {
          escapeCur[uj] = std::min(escapeCur[uj], rd[ui] + hDown + sd[uj]);
          hDown = std::min(hDown, std::min(cur[uj].Cost, escapeCur[uj]) - rd[ui] - sd[uj]);
        }
      }
      pack(j, code);
    };
    // The first and the last cell may lie in column 0 or on an edge of the
    // band; the cells between them are neither and take the plain step.
    if (jLo <= jHi) cell(jLo);
    if (jHi > jLo) {
      // Everything the inner cells read is held here, by value: the step
      // codes are written as bytes, which may alias anything in memory, and
      // would make the loop reload what it reads through references.
      const double* gapsB = costs_.GapB.data();
      AlignmentScore* out = cur.data();
      const AlignmentScore* above = prev.data();
      const int base = i + kLo;
      std::uint8_t* const codes = row;
      std::uint8_t bits = packed;
      const std::int64_t matchAt = matchPosition, leftAt = leftPosition;
      const double gap = gapA;
      const double* const matchCosts = rowCosts;
      if (bounded) {
        double* escape = escapeCur.data();
        const double* escapeAbove = escapePrev.data();
        for (int j = jLo + 1; j < jHi; ++j) {
          const auto uj = static_cast<std::size_t>(j);
          const auto offset = static_cast<unsigned>(j - base);
          const double matchCost = matchCosts[offset];
          const double gapB = gapsB[uj - 1];
          const std::uint8_t code =
              RecurrenceStep(above[uj - 1], matchCost, matchAt, above[uj], gap, out[uj - 1], gapB, leftAt, out[uj]);
          bits |= static_cast<std::uint8_t>(code << (2 * (offset % 4)));
          if (offset % 4 == 3) codes[offset / 4] = bits, bits = 0;
          escape[uj] = std::min({escapeAbove[uj - 1] + matchCost, escapeAbove[uj] + gap, escape[uj - 1] + gapB});
        }
      } else {
        for (int j = jLo + 1; j < jHi; ++j) {
          const auto uj = static_cast<std::size_t>(j);
          const auto offset = static_cast<unsigned>(j - base);
          const std::uint8_t code = RecurrenceStep(above[uj - 1], matchCosts[offset], matchAt, above[uj], gap,
                                                   out[uj - 1], gapsB[uj - 1], leftAt, out[uj]);
          bits |= static_cast<std::uint8_t>(code << (2 * (offset % 4)));
          if (offset % 4 == 3) codes[offset / 4] = bits, bits = 0;
        }
      }
      packed = bits;
      cell(jHi);
    }
    std::swap(prev, cur);
    if (bounded) std::swap(escapePrev, escapeCur);
  }
  const AlignmentScore& end = prev[static_cast<std::size_t>(m_)];
  return {end.Cost, end.Matches, bounded ? escapePrev[static_cast<std::size_t>(m_)] : -Infinity};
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
