/*
 * Joins two rounds of pairing into one result. The same-name round gives each A name a partner or
 * a negative value, and what it leaves goes to the inner matcher as two shorter lists. The inner
 * answers are indexes into those lists, so they are mapped back through restA and restB. The
 * result holds every A index in ascending order, then the unpaired B indexes in ascending order.
 */
#include "Ruvex.Core/Matching/ExactFirstStringMatcher.h"

#include <new>
#include <utility>
#include <vector>

#include "Ruvex.Core/Common/ArgumentErrors.h"
#include "Ruvex.Core/Matching/SameNamePairs.h"

namespace Ruvex::Core::Matching {

ExactFirstStringMatcher::ExactFirstStringMatcher(std::shared_ptr<IMatcher<std::string>> inner)
    : inner_(std::move(inner)) {
  if (!inner_) throw Common::ArgumentNullException("inner");
}

Pairing ExactFirstStringMatcher::MakePairsMain(std::span<const std::string> namesA,
                                               std::span<const std::string> namesB) {
  const int n = static_cast<int>(namesA.size());
  const int m = static_cast<int>(namesB.size());
  const std::vector<int> exact = SameNamePairs::Match(namesA, namesB);

  std::vector<int> restA, restB;
  std::vector<char> pairedB(static_cast<std::size_t>(m), 0);
  for (int i = 0; i < n; ++i) {
    const int j = exact[static_cast<std::size_t>(i)];
    if (j < 0)
      restA.push_back(i);
    else
      pairedB[static_cast<std::size_t>(j)] = 1;
  }
  for (int j = 0; j < m; ++j)
    if (!pairedB[static_cast<std::size_t>(j)]) restB.push_back(j);

  std::vector<int> innerPartner(static_cast<std::size_t>(n), -1);
  std::vector<char> innerPairedB(static_cast<std::size_t>(m), 0);
  // Leftovers on one side alone still go to the inner matcher; it is skipped only when both lists
  // are empty.
  if (!restA.empty() || !restB.empty()) {
    std::vector<std::string> restNamesA, restNamesB;
    restNamesA.reserve(restA.size());
    restNamesB.reserve(restB.size());
    for (const int i : restA) restNamesA.push_back(namesA[static_cast<std::size_t>(i)]);
    for (const int j : restB) restNamesB.push_back(namesB[static_cast<std::size_t>(j)]);
    Pairing inner;
    try {
      inner = inner_->MakePairs(restNamesA, restNamesB);
    } catch (const std::bad_alloc&) {
      // Only running out of memory is absorbed; other exceptions leave the method. The count grows
      // over all calls on this object and is not reset per call.
      ++fuzzyFallbacks_;
      lastFuzzyFallbackCause_ = std::current_exception();
      inner.clear();  // every remaining name stays unpaired
    }
    for (const Correspondence& c : inner) {
      if (!c.IsMatched()) continue;
      // With restA = {1, 4}, an inner index of 1 means A name 4. The checked at() throws if the
      // inner matcher returns an index outside the leftover lists.
      const int i = restA.at(static_cast<std::size_t>(c.A));
      const int j = restB.at(static_cast<std::size_t>(c.B));
      innerPartner[static_cast<std::size_t>(i)] = j;
      innerPairedB[static_cast<std::size_t>(j)] = 1;
    }
  }

  Pairing pairs;
  pairs.reserve(static_cast<std::size_t>(std::max(n, m)));
  for (int i = 0; i < n; ++i) {
    const int j = exact[static_cast<std::size_t>(i)];
    pairs.push_back(j >= 0 ? Correspondence::Matched(i, j)
                    : innerPartner[static_cast<std::size_t>(i)] >= 0
                        ? Correspondence::Matched(i, innerPartner[static_cast<std::size_t>(i)])
                        : Correspondence::OnlyA(i));
  }
  for (const int j : restB)
    if (!innerPairedB[static_cast<std::size_t>(j)]) pairs.push_back(Correspondence::OnlyB(j));
  return pairs;
}

}  // namespace Ruvex::Core::Matching
