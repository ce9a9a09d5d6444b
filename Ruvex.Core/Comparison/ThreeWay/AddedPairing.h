#pragma once
// Decides which item added in A and which added in B are the same addition
// (sheets, defined names, code units, files of a folder): by equal keys only,
// the k-th A item of a key with the k-th B item of that key, in list order.

#include <cstddef>
#include <deque>
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

#include "Ruvex.Core/Common/HashMix.h"

namespace Ruvex::Core::Comparison::ThreeWay {

template <class TA, class TB>
struct AddedMatch {
  TA A{};
  bool HasB = false;
  TB B{};  // the type's default value when HasB is false

  friend bool operator==(const AddedMatch&, const AddedMatch&) = default;
};

template <class TA, class TB>
struct AddedPairs {
  std::vector<AddedMatch<TA, TB>> Matches;  // one per A item, in A order
  std::vector<TB> OnlyB;                    // the B items no A item took, in B order
};

class AddedPairing {
 public:
  // Each key function is called once per item; keys compare with the key
  // type's own equality (ordinal for texts).
  template <class TA, class TB, class KeyA, class KeyB>
  static AddedPairs<TA, TB> Pair(const std::vector<TA>& addedA, const std::vector<TB>& addedB, KeyA keyA, KeyB keyB) {
    using Key = std::decay_t<decltype(keyB(addedB.front()))>;
    std::unordered_map<Key, std::deque<std::size_t>, KeyHash<Key>> queues;
    for (std::size_t j = 0; j < addedB.size(); ++j) queues[keyB(addedB[j])].push_back(j);
    AddedPairs<TA, TB> out;
    out.Matches.reserve(addedA.size());
    std::vector<char> taken(addedB.size(), 0);
    for (const TA& a : addedA) {
      const auto it = queues.find(keyA(a));
      if (it == queues.end() || it->second.empty()) {
        out.Matches.push_back({a, false, TB{}});
        continue;
      }
      const std::size_t j = it->second.front();
      it->second.pop_front();
      taken[j] = 1;
      out.Matches.push_back({a, true, addedB[j]});
    }
    for (std::size_t j = 0; j < addedB.size(); ++j)
      if (!taken[j]) out.OnlyB.push_back(addedB[j]);
    return out;
  }

 private:
  template <class Key>
  struct KeyHash {
    std::size_t operator()(const Key& key) const {
      if constexpr (requires { std::hash<Key>{}(key); }) {
        return std::hash<Key>{}(key);
      } else {
        // Pairs of hashable parts (scope and name of a defined name).
        return Common::MixHash(std::hash<std::decay_t<decltype(key.first)>>{}(key.first),
                               std::hash<std::decay_t<decltype(key.second)>>{}(key.second));
      }
    }
  };
};

}  // namespace Ruvex::Core::Comparison::ThreeWay
