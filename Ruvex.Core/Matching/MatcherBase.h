#pragma once
// The common entry of the matchers that pair two lists by an algorithm of
// their own: checks the arguments and answers the trivial cases (an empty
// side) before the concrete matcher's MakePairsMain sees the lists.

#include <span>

#include "Ruvex.Core/Common/ArgumentErrors.h"
#include "Ruvex.Core/Matching/Correspondence.h"
#include "Ruvex.Core/Matching/IMatcher.h"

namespace Ruvex::Core::Matching {

template <class T>
class MatcherBase : public IMatcher<T> {
 public:
  Pairing MakePairs(std::span<const T> listA, std::span<const T> listB) override {
    if (listA.empty() && listB.empty()) return {};
    // The same list on both sides would pair every item with itself and so
    // bypass pins and anti-pins.
    if (listA.data() == listB.data() && listA.size() == listB.size())
      throw Common::ArgumentException("listB",
                                      "同一の非空リストインスタンス同士は対応付けできません（制約が迂回されるため）。");
    Pairing pairs;
    if (listB.empty()) {
      pairs.reserve(listA.size());
      for (std::size_t i = 0; i < listA.size(); ++i) pairs.push_back(Correspondence::OnlyA(static_cast<int>(i)));
      return pairs;
    }
    if (listA.empty()) {
      pairs.reserve(listB.size());
      for (std::size_t j = 0; j < listB.size(); ++j) pairs.push_back(Correspondence::OnlyB(static_cast<int>(j)));
      return pairs;
    }
    return MakePairsMain(listA, listB);
  }

 protected:
  virtual Pairing MakePairsMain(std::span<const T> listA, std::span<const T> listB) = 0;
};

}  // namespace Ruvex::Core::Matching
