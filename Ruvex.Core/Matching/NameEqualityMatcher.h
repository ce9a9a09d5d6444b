#pragma once
// Pairs equal names only (exact case first, then ignoring case): the name
// matcher used when fuzzy name matching is switched off.

#include <span>
#include <string>

#include "Ruvex.Core/Matching/IMatcher.h"

namespace Ruvex::Core::Matching {

class NameEqualityMatcher : public IMatcher<std::string> {
 public:
  Pairing MakePairs(std::span<const std::string> namesA, std::span<const std::string> namesB) override;
};

}  // namespace Ruvex::Core::Matching
