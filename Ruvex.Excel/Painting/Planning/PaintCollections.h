#pragma once
// The read-only collections of paint plans. They are shared between records
// and compare by identity (see SharedCollection); sets of addresses look up
// by string_view without making a string.

#include <cstddef>
#include <functional>
#include <map>
#include <string>
#include <string_view>
#include <unordered_set>
#include <utility>

#include "Ruvex.Core/Common/SharedCollection.h"

namespace Ruvex::Excel {

struct TextHash {
  using is_transparent = void;
  std::size_t operator()(std::string_view s) const noexcept { return std::hash<std::string_view>{}(s); }
};

using TextSet = Core::Common::SharedCollection<std::unordered_set<std::string, TextHash, std::equal_to<>>>;
using IndexSet = Core::Common::SharedCollection<std::unordered_set<int>>;
template <class K, class V>
using ReadOnlyMap = Core::Common::SharedCollection<std::map<K, V, std::less<>>>;
// (series position, point number)
using LabelKey = std::pair<int, int>;

}  // namespace Ruvex::Excel
