#include "Ruvex.Core/Comparison/Alignment/BandWidthGuess.h"

#include <algorithm>
#include <cstdint>
#include <utility>
#include <vector>

#include "Ruvex.Core/Matching/TableAligner.h"

namespace Ruvex::Core::Comparison {

namespace {

std::uint64_t MixGuessHash(std::uint64_t hash, std::uint64_t value) {
  hash ^= value + 0x9E3779B97F4A7C15ull + (hash << 6) + (hash >> 2);
  hash ^= hash >> 31;
  return hash * 0xBF58476D1CE4E5B9ull;
}

// A hash of everything a line holds; 0 for an empty line, which anchors nothing.
std::uint64_t LineHash(const Line& line) {
  if (line.Size() == 0) return 0;
  std::uint64_t hash = line.Size();
  const auto cross = line.CrossIndexes(), content = line.ContentIds();
  for (std::size_t k = 0; k < line.Size(); ++k) {
    hash = MixGuessHash(hash, (static_cast<std::uint64_t>(static_cast<std::uint32_t>(cross[k])) << 32) |
                                  static_cast<std::uint32_t>(content[k]));
    if (line.HasExtras())
      hash = MixGuessHash(hash, (static_cast<std::uint64_t>(static_cast<std::uint32_t>(line.CommentIds()[k])) << 32) |
                                    static_cast<std::uint32_t>(line.LinkIds()[k]));
  }
  return hash | 1;
}

// (hash, index) of the lines whose hash no other line of the list has, by hash.
std::vector<std::pair<std::uint64_t, int>> UniqueLines(std::span<const LineRef> lines) {
  std::vector<std::pair<std::uint64_t, int>> hashed;
  hashed.reserve(lines.size());
  for (std::size_t i = 0; i < lines.size(); ++i)
    if (const std::uint64_t hash = LineHash(*lines[i])) hashed.emplace_back(hash, static_cast<int>(i));
  std::sort(hashed.begin(), hashed.end());
  std::vector<std::pair<std::uint64_t, int>> unique;
  for (std::size_t k = 0; k < hashed.size();) {
    std::size_t end = k + 1;
    while (end < hashed.size() && hashed[end].first == hashed[k].first) ++end;
    if (end == k + 1) unique.push_back(hashed[k]);
    k = end;
  }
  return unique;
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
  const auto uniqueA = UniqueLines(a), uniqueB = UniqueLines(b);
  std::vector<std::pair<int, int>> anchors;
  for (std::size_t x = 0, y = 0; x < uniqueA.size() && y < uniqueB.size();) {
    if (uniqueA[x].first < uniqueB[y].first)
      ++x;
    else if (uniqueB[y].first < uniqueA[x].first)
      ++y;
    else
      anchors.emplace_back(uniqueA[x++].second, uniqueB[y++].second);
  }
  std::sort(anchors.begin(), anchors.end());
  const auto chain = LongestChain(anchors);
  // Too few anchors say little about the lines between them.
  if (static_cast<long long>(chain.size()) * 20 < std::min(n, m)) return 0;

  const long long lo = std::min(m - n, 0LL), hi = std::max(m - n, 0LL);
  long long reach = 0;
  for (const auto& [i, j] : chain) reach = std::max({reach, lo - (j - i), (j - i) - hi});
  // The path strays a little further between the anchors, and the floors
  // need some room beyond it to prove the band.
  const long long guess = reach + 8 + reach / 8;
  return guess > Matching::TableAligner::FirstHalfWidth ? guess : 0;
}

}  // namespace Ruvex::Core::Comparison
