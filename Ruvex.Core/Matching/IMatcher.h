#pragma once
// Produces a pairing of two ordered lists of items.

#include <span>

#include "Ruvex.Core/Matching/Correspondence.h"

namespace Ruvex::Core::Matching {

template <class T>
class IMatcher {
 public:
  virtual ~IMatcher() = default;
  virtual Pairing MakePairs(std::span<const T> a, std::span<const T> b) = 0;
};

}  // namespace Ruvex::Core::Matching
