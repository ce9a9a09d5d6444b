#pragma once
// Pairs sheet (and folder) names: equal names first, then similar ones, such
// as Sales 2024 with Sales 2025 or Data (2) with Data. The cost of leaving a
// name unpaired is its length in code points; the cost of pairing two names
// is twice their insert/delete distance, lowered for names that differ only in
// trailing bracketed suffixes.

#include <memory>
#include <span>
#include <string>
#include <string_view>

#include "Ruvex.Core/Matching/ExactFirstStringMatcher.h"
#include "Ruvex.Core/Matching/IFuzzyFallbackCounter.h"
#include "Ruvex.Core/Matching/IMatcher.h"

namespace Ruvex::Core::Matching {

class FuzzyNameMatcher : public IMatcher<std::string>, public IFuzzyFallbackCounter {
 public:
  FuzzyNameMatcher();

  Pairing MakePairs(std::span<const std::string> namesA, std::span<const std::string> namesB) override;
  std::int32_t FuzzyFallbacks() const override { return matcher_->FuzzyFallbacks(); }
  std::exception_ptr LastFuzzyFallbackCause() const override { return matcher_->LastFuzzyFallbackCause(); }

  static std::int32_t Diff(std::string_view s, std::string_view t);
  // The name without trailing bracketed suffixes ("Data (2)(copy)" -> "Data");
  // unchanged when nothing would be left.
  static std::string StripParenSuffix(std::string_view name);

 private:
  std::shared_ptr<ExactFirstStringMatcher> matcher_;
};

}  // namespace Ruvex::Core::Matching
