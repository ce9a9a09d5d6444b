#include "Ruvex.Core/Comparison/Alignment/BandWidthGuess.h"

#include <tbb/blocked_range.h>
#include <tbb/parallel_for.h>
#include <tbb/parallel_invoke.h>
#include <tbb/parallel_sort.h>

#include <algorithm>
#include <cstdint>
#include <utility>
#include <vector>

#include "Ruvex.Core/Common/HashSort.h"
#include "Ruvex.Core/Common/ProcessorCount.h"
#include "Ruvex.Core/Common/RunContext.h"
#include "Ruvex.Core/Matching/TableAligner.h"

namespace Ruvex::Core::Comparison {

namespace {

// The guess sits on every large solve's path before the band starts: lists
// of this many lines and more are hashed and sorted on the pool. Each line's
// hashes and the sorted lists are the same either way.
constexpr std::size_t kParallelLines = 16'384;
constexpr std::size_t kLinesPerRange = 4'096;

// Anchors fewer than one per this many lines of the shorter side say too
// little about the lines between them to bound the path.
constexpr long long kLinesPerAnchor = 20;
// The path strays a little further between the anchors than at them, and the
// floors need room beyond it to prove the band: this many lines more, and an
// eighth of the reach (kStrayShare).
constexpr long long kStrayMargin = 8;
constexpr long long kStrayShare = 8;

bool InParallel(std::size_t lines) { return lines >= kParallelLines && Common::ProcessorCount::Get() > 1; }

std::uint64_t MixGuessHash(std::uint64_t hash, std::uint64_t value) {
  hash ^= value + 0x9E3779B97F4A7C15ull + (hash << 6) + (hash >> 2);
  hash ^= hash >> 31;
  return hash * 0xBF58476D1CE4E5B9ull;
}

// Adds the tokens of one line to its slice hashes `own` (`count` slices).
void HashLine(const Line& line, std::uint64_t* own, std::size_t count) {
  const auto cross = line.CrossIndexes();
  const auto content = line.ContentIds();
  for (std::size_t k = 0; k < line.Size(); ++k) {
    std::uint64_t& hash = own[static_cast<std::size_t>(cross[k]) % count];
    if (hash == 0) hash = 1;
    hash = MixGuessHash(hash, (static_cast<std::uint64_t>(static_cast<std::uint32_t>(cross[k])) << 32) |
                                  static_cast<std::uint32_t>(content[k]));
    if (line.HasExtras())
      hash = MixGuessHash(hash, (static_cast<std::uint64_t>(static_cast<std::uint32_t>(line.CommentIds()[k])) << 32) |
                                    static_cast<std::uint32_t>(line.LinkIds()[k]));
  }
  for (std::size_t s = 0; s < count; ++s)
    if (own[s] != 0) own[s] |= 1;
}

// Per slice of the cross axis (the tokens whose cross index is s modulo
// `slices`), a hash of what the line holds there; 0 for an empty slice.
// Slot i * slices + s of `hashes` (all 0, lines * slices long) belongs to
// line i. One slice is the whole line.
void SliceHashes(std::span<const LineRef> lines, int slices, std::vector<std::uint64_t>& hashes) {
  const auto count = static_cast<std::size_t>(slices);
  auto hashRange = [&](std::size_t from, std::size_t to) {
    for (std::size_t i = from; i < to; ++i) HashLine(*lines[i], hashes.data() + i * count, count);
  };
  if (InParallel(lines.size()))
    tbb::parallel_for(
        tbb::blocked_range<std::size_t>(0, lines.size(), kLinesPerRange),
        Common::RunContext::Wrap([&](const tbb::blocked_range<std::size_t>& r) { hashRange(r.begin(), r.end()); }));
  else
    hashRange(0, lines.size());
}

// Runs the work of side A and of side B, side by side when asked.
template <typename A, typename B>
void BothSides(bool sideBySide, A&& forA, B&& forB) {
  if (sideBySide)
    tbb::parallel_invoke(Common::RunContext::Wrap(forA), Common::RunContext::Wrap(forB));
  else
    forA(), forB();
}

using HashedLine = std::pair<std::uint64_t, int>;

// (hash, index) of the lines whose hash in slice s no other line of the list
// has there, by hash, into `unique`, which comes with room for every line, as
// `spare` does: no task of the pool allocates a buffer, since a worker's heap
// would keep the memory after the run.
void UniqueLines(const std::vector<std::uint64_t>& hashes, int slices, int s, std::vector<HashedLine>& unique,
                 std::vector<HashedLine>& spare) {
  const std::size_t lines = hashes.size() / static_cast<std::size_t>(slices);
  unique.clear();
  for (std::size_t i = 0; i < lines; ++i)
    if (const std::uint64_t hash = hashes[i * static_cast<std::size_t>(slices) + static_cast<std::size_t>(s)])
      unique.emplace_back(hash, static_cast<int>(i));
  // Every pair holds its own index: any sort gives the one order.
  Common::SortByMixedHash(unique, spare, [](const HashedLine& line) { return line.first; });
  // The lone hashes move to the front, in order.
  std::size_t kept = 0;
  for (std::size_t k = 0; k < unique.size();) {
    std::size_t end = k + 1;
    while (end < unique.size() && unique[end].first == unique[k].first) ++end;
    if (end == k + 1) unique[kept++] = unique[k];
    k = end;
  }
  unique.resize(kept);
}

// The pairs of lines whose hash in some slice occurs once on each side and
// is the same there, sorted.
std::vector<std::pair<int, int>> Anchors(std::span<const LineRef> a, std::span<const LineRef> b, int slices) {
  const auto count = static_cast<std::size_t>(slices);
  std::vector<std::uint64_t> hashesA(a.size() * count, 0), hashesB(b.size() * count, 0);
  const bool sideBySide = InParallel(a.size() + b.size());
  BothSides(
      sideBySide, [&] { SliceHashes(a, slices, hashesA); }, [&] { SliceHashes(b, slices, hashesB); });
  std::vector<HashedLine> uniqueA, uniqueB, spareA, spareB;
  uniqueA.reserve(a.size()), uniqueB.reserve(b.size()), spareA.reserve(a.size()), spareB.reserve(b.size());
  std::vector<std::pair<int, int>> anchors;
  for (int s = 0; s < slices; ++s) {
    BothSides(
        sideBySide, [&] { UniqueLines(hashesA, slices, s, uniqueA, spareA); },
        [&] { UniqueLines(hashesB, slices, s, uniqueB, spareB); });
    for (std::size_t x = 0, y = 0; x < uniqueA.size() && y < uniqueB.size();) {
      if (uniqueA[x].first < uniqueB[y].first)
        ++x;
      else if (uniqueB[y].first < uniqueA[x].first)
        ++y;
      else
        anchors.emplace_back(uniqueA[x++].second, uniqueB[y++].second);
    }
  }
  if (slices == 1) {
    // Each line of A is unique at most once: the anchors go in A's order by place.
    std::vector<int> partner(a.size(), -1);
    for (const auto& [x, y] : anchors) partner[static_cast<std::size_t>(x)] = y;
    anchors.clear();
    for (std::size_t x = 0; x < partner.size(); ++x)
      if (partner[x] >= 0) anchors.emplace_back(static_cast<int>(x), partner[x]);
    return anchors;
  }
  if (InParallel(anchors.size()))
    tbb::parallel_sort(anchors.begin(), anchors.end());
  else
    std::sort(anchors.begin(), anchors.end());
  anchors.erase(std::unique(anchors.begin(), anchors.end()), anchors.end());
  return anchors;
}

// The longest chain of anchors increasing on both sides (anchors come sorted by A).
std::vector<std::pair<int, int>> LongestChain(const std::vector<std::pair<int, int>>& anchors) {
  std::vector<int> tails, previous(anchors.size(), -1);
  for (std::size_t k = 0; k < anchors.size(); ++k) {
    const auto at = std::lower_bound(tails.begin(), tails.end(), anchors[k].second,
                                     [&](int t, int b) { return anchors[static_cast<std::size_t>(t)].second < b; });
    if (at != tails.begin()) previous[k] = *(at - 1);
    if (at == tails.end())
      tails.push_back(static_cast<int>(k));
    else
      *at = static_cast<int>(k);
  }
  std::vector<std::pair<int, int>> chain;
  for (int k = tails.empty() ? -1 : tails.back(); k >= 0; k = previous[static_cast<std::size_t>(k)])
    chain.push_back(anchors[static_cast<std::size_t>(k)]);
  std::reverse(chain.begin(), chain.end());
  return chain;
}

}  // namespace

long long BandWidthGuess::For(std::span<const LineRef> a, std::span<const LineRef> b) {
  const long long n = static_cast<long long>(a.size()), m = static_cast<long long>(b.size());
  if (std::min(n, m) < LeastLines) return 0;
  auto chain = LongestChain(Anchors(a, b, 1));
  auto tooFew = [&] { return static_cast<long long>(chain.size()) * kLinesPerAnchor < std::min(n, m); };
  if (tooFew()) {
    // Wide lines seldom come through edits whole (one cell in a hundred
    // changed leaves few rows of a thousand cells alike), but most of their
    // slices do: slices of some SliceTokens tokens anchor them instead.
    std::size_t tokens = 0;
    for (const LineRef& line : a) tokens += line->Size();
    const long long slices = std::min<long long>(MaxSlices, static_cast<long long>(tokens) / n / SliceTokens);
    if (slices < 2) return 0;
    chain = LongestChain(Anchors(a, b, static_cast<int>(slices)));
    if (tooFew()) return 0;
  }

  const long long lo = std::min(m - n, 0LL), hi = std::max(m - n, 0LL);
  long long reach = 0;
  for (const auto& [i, j] : chain) reach = std::max({reach, lo - (j - i), (j - i) - hi});
  const long long guess = reach + kStrayMargin + reach / kStrayShare;
  return guess > Matching::TableAligner::FirstHalfWidth ? guess : 0;
}

}  // namespace Ruvex::Core::Comparison
