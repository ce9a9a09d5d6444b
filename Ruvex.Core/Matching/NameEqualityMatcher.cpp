/*
 * Turns the partner list from SameNamePairs::Match into a pairing that covers both sides: A names
 * in list order, matched or alone, then the B names left over.
 */
#include "Ruvex.Core/Matching/NameEqualityMatcher.h"

#include <algorithm>
#include <vector>

#include "Ruvex.Core/Matching/SameNamePairs.h"

namespace Ruvex::Core::Matching {

Pairing NameEqualityMatcher::MakePairs(std::span<const std::string> namesA, std::span<const std::string> namesB) {
  const std::vector<int> exact = SameNamePairs::Match(namesA, namesB);
  Pairing pairs;
  // Only a starting size: two A names and three B names with one match make four entries.
  pairs.reserve(std::max(namesA.size(), namesB.size()));
  std::vector<char> pairedB(namesB.size(), 0);
  for (std::size_t i = 0; i < namesA.size(); ++i) {
    const int j = exact[i];
    if (j >= 0) {
      pairs.push_back(Correspondence::Matched(static_cast<int>(i), j));
      pairedB[static_cast<std::size_t>(j)] = 1;
    } else {
      pairs.push_back(Correspondence::OnlyA(static_cast<int>(i)));
    }
  }
  for (std::size_t j = 0; j < namesB.size(); ++j)
    if (!pairedB[j]) pairs.push_back(Correspondence::OnlyB(static_cast<int>(j)));
  return pairs;
}

}  // namespace Ruvex::Core::Matching
