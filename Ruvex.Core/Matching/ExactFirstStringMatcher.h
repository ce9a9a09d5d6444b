#pragma once
// The first stage of the fuzzy name matchers: equal names are paired first
// (exact case, then ignoring case), and only the names left over go to the
// inner matcher. When the inner matcher runs out of memory those names stay
// unpaired and the fallback is counted.

#include <memory>
#include <span>
#include <string>

#include "Ruvex.Core/Matching/IFuzzyFallbackCounter.h"
#include "Ruvex.Core/Matching/IMatcher.h"
#include "Ruvex.Core/Matching/MatcherBase.h"

namespace Ruvex::Core::Matching {

class ExactFirstStringMatcher : public MatcherBase<std::string>, public IFuzzyFallbackCounter {
 public:
  explicit ExactFirstStringMatcher(std::shared_ptr<IMatcher<std::string>> inner);

  std::int32_t FuzzyFallbacks() const override { return fuzzyFallbacks_; }
  std::exception_ptr LastFuzzyFallbackCause() const override { return lastFuzzyFallbackCause_; }

 protected:
  Pairing MakePairsMain(std::span<const std::string> namesA, std::span<const std::string> namesB) override;

 private:
  std::shared_ptr<IMatcher<std::string>> inner_;
  std::int32_t fuzzyFallbacks_ = 0;
  std::exception_ptr lastFuzzyFallbackCause_;
};

}  // namespace Ruvex::Core::Matching
