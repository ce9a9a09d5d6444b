/*
 * Pairings are checked, edited and rebuilt here by way of a map from A index to B index. Connect
 * and Disconnect take the list sizes from Extent, validate, change the map, and let Build write
 * out the one-sided entries again. PairWithinKinds gathers its matches in the same kind of map,
 * one sheet kind at a time.
 */
#include "Ruvex.Core/Matching/Pairings.h"

#include <algorithm>
#include <vector>

#include "Ruvex.Core/Common/ArgumentErrors.h"

namespace Ruvex::Core::Matching {

using Common::ArgumentException;
using Common::ArgumentOutOfRangeException;

// An index of -1 means the entry has no item on that side and is skipped. The range test must come
// before the seen lookup, which does no bounds check of its own.
void Pairings::Validate(std::span<const Correspondence> pairing, int countA, int countB, std::string_view paramName) {
  if (countA < 0) throw ArgumentOutOfRangeException("countA");
  if (countB < 0) throw ArgumentOutOfRangeException("countB");
  std::vector<bool> seenA(static_cast<std::size_t>(countA)), seenB(static_cast<std::size_t>(countB));
  const auto fail = [&](const char* message, int index) {
    throw ArgumentException(paramName, message + std::to_string(index));
  };
  for (const auto& c : pairing) {
    if (c.A != -1) {
      if (c.A < 0 || c.A >= countA) fail("A 側インデックスが範囲外です: ", c.A);
      if (seenA[c.A]) fail("A 側インデックスが重複しています: ", c.A);
      seenA[c.A] = true;
    }
    if (c.B != -1) {
      if (c.B < 0 || c.B >= countB) fail("B 側インデックスが範囲外です: ", c.B);
      if (seenB[c.B]) fail("B 側インデックスが重複しています: ", c.B);
      seenB[c.B] = true;
    }
  }
  // Range and repeats are already settled, so a mark still false is a missing index: with countA 3
  // and A indexes 0 and 2, seenA[1] stays false.
  if (std::find(seenA.begin(), seenA.end(), false) != seenA.end())
    throw ArgumentException(paramName, "A 側に未被覆のインデックスがあります（完全被覆が必要）。");
  if (std::find(seenB.begin(), seenB.end(), false) != seenB.end())
    throw ArgumentException(paramName, "B 側に未被覆のインデックスがあります（完全被覆が必要）。");
}

// Counts entries, not the highest index, so it equals the list sizes only for a complete pairing.
// A indexes 0 and 2 give 2, and Validate then rejects index 2 as out of range.
std::pair<int, int> Pairings::Extent(std::span<const Correspondence> pairing) noexcept {
  int countA = 0, countB = 0;
  for (const auto& c : pairing) {
    countA += c.A != -1;
    countB += c.B != -1;
  }
  return {countA, countB};
}

// A repeated A index would keep its last partner; Connect and Disconnect validate first, so they
// never meet one.
std::map<int, int> Pairings::MatchMap(std::span<const Correspondence> pairing) {
  std::map<int, int> map;
  for (const auto& c : pairing)
    if (c.IsMatched()) map[c.A] = c.B;
  return map;
}

// With 0-1 and 1-0 matched, connecting A 0 to B 0 drops both old pairs and yields (0, 0), (1, -1),
// (-1, 1).
Pairing Pairings::Connect(std::span<const Correspondence> pairing, int aIndex, int bIndex) {
  const auto [countA, countB] = Extent(pairing);
  Validate(pairing, countA, countB, "pairing");
  if (aIndex < 0 || aIndex >= countA) throw ArgumentOutOfRangeException("aIndex");
  if (bIndex < 0 || bIndex >= countB) throw ArgumentOutOfRangeException("bIndex");
  auto map = MatchMap(pairing);
  map.erase(aIndex);
  // The map is keyed by A, so the former partner of bIndex has to be found by value; left in, two
  // A items would share one B.
  std::erase_if(map, [bIndex](const auto& entry) { return entry.second == bIndex; });
  map[aIndex] = bIndex;
  return Build(map, countA, countB);
}

// The indexes need no range test: a pair that is not in the map is refused below, whatever its
// numbers.
Pairing Pairings::Disconnect(std::span<const Correspondence> pairing, int aIndex, int bIndex) {
  const auto [countA, countB] = Extent(pairing);
  Validate(pairing, countA, countB, "pairing");
  auto map = MatchMap(pairing);
  const auto it = map.find(aIndex);
  if (it == map.end() || it->second != bIndex)
    throw ArgumentException(
        "pairing", "指定の組はマッチしていません: A=" + std::to_string(aIndex) + ", B=" + std::to_string(bIndex));
  map.erase(it);
  return Build(map, countA, countB);
}

std::set<std::pair<int, int>> Pairings::MatchedSet(std::span<const Correspondence> pairing) {
  std::set<std::pair<int, int>> set;
  for (const auto& c : pairing)
    if (c.IsMatched()) set.emplace(c.A, c.B);
  return set;
}

Pairing Pairings::PairWithinKinds(std::span<const std::string> namesA, std::span<const Model::SheetKind> kindsA,
                                  std::span<const std::string> namesB, std::span<const Model::SheetKind> kindsB,
                                  IMatcher<std::string>& matcher) {
  if (kindsA.size() != namesA.size()) throw ArgumentException("kindsA", "名前と種類の数が一致しません。");
  if (kindsB.size() != namesB.size()) throw ArgumentException("kindsB", "名前と種類の数が一致しません。");
  std::vector<Model::SheetKind> kinds;
  for (const auto list : {kindsA, kindsB})
    for (const auto kind : list)
      if (std::find(kinds.begin(), kinds.end(), kind) == kinds.end()) kinds.push_back(kind);
  // With at most one kind the matcher sees the full lists and its result is returned as it is,
  // without passing through Build.
  if (kinds.size() < 2) return matcher.MakePairs(namesA, namesB);

  std::map<int, int> matches;
  for (const auto kind : kinds) {
    std::vector<int> indexesA, indexesB;
    std::vector<std::string> subA, subB;
    for (std::size_t i = 0; i < namesA.size(); ++i)
      if (kindsA[i] == kind) indexesA.push_back(static_cast<int>(i)), subA.push_back(namesA[i]);
    for (std::size_t j = 0; j < namesB.size(); ++j)
      if (kindsB[j] == kind) indexesB.push_back(static_cast<int>(j)), subB.push_back(namesB[j]);
    // The matcher numbers items within the sublists, so its indexes are translated back: if a kind
    // sits at A positions 0 and 2, its index 1 means A 2. One-sided entries are skipped because
    // Build creates them anew.
    for (const auto& c : matcher.MakePairs(subA, subB)) {
      if (!c.IsMatched()) continue;
      if (c.A >= static_cast<int>(indexesA.size()) || c.B >= static_cast<int>(indexesB.size()))
        throw ArgumentException("matcher", "The matcher returned an index outside its lists.");
      matches[indexesA[c.A]] = indexesB[c.B];
    }
  }
  return Build(matches, static_cast<int>(namesA.size()), static_cast<int>(namesB.size()));
}

// Walking the A indexes in order gives the canonical order; B indexes not marked as used follow as
// only-B entries.
Pairing Pairings::Build(const std::map<int, int>& matches, int countA, int countB) {
  Pairing result;
  result.reserve(static_cast<std::size_t>(std::max(countA, countB)));
  std::vector<bool> usedB(static_cast<std::size_t>(std::max(countB, 0)));
  for (int i = 0; i < countA; ++i) {
    const auto it = matches.find(i);
    const int partner = it == matches.end() ? -1 : it->second;
    result.push_back({i, partner});
    if (partner >= 0 && partner < countB) usedB[partner] = true;
  }
  for (int j = 0; j < countB; ++j)
    if (!usedB[j]) result.push_back({-1, j});
  return result;
}

}  // namespace Ruvex::Core::Matching
