#pragma once

#include <initializer_list>
#include <utility>

#include "Ruvex.Core/Matching/Correspondence.h"

namespace Ruvex::Core::Testing {

// A pairing written as {{a, b}, ...}.
inline Matching::Pairing P(std::initializer_list<std::pair<int, int>> entries) {
  Matching::Pairing pairs;
  for (const auto& [a, b] : entries) pairs.push_back({a, b});
  return pairs;
}

}  // namespace Ruvex::Core::Testing
