#pragma once
// Whether fuzzy name matchers gave up on similar names (out of memory) since
// `countBefore`; the cause is reported once, under
// "Compare.FuzzyMatching.OutOfMemory". The pairing itself already fell back to
// equal names.

#include <cstdint>
#include <initializer_list>
#include <span>
#include <string>
#include <vector>

#include "Ruvex.Core/Matching/IFuzzyFallbackCounter.h"
#include "Ruvex.Core/Matching/IMatcher.h"

namespace Ruvex::UseCase {

bool ReportFuzzyFallbackOf(std::int32_t countBefore,
                           std::span<const Core::Matching::IFuzzyFallbackCounter* const> matchers);

inline bool ReportFuzzyFallbackOf(std::int32_t countBefore,
                                  std::initializer_list<const Core::Matching::IFuzzyFallbackCounter*> matchers) {
  return ReportFuzzyFallbackOf(countBefore, std::span(matchers.begin(), matchers.size()));
}

// The same over name matchers; one that counts no fallbacks adds nothing.
bool ReportFuzzyFallbackOfMatchers(std::int32_t countBefore,
                                   const std::vector<const Core::Matching::IMatcher<std::string>*>& matchers);

// The fallbacks a name matcher counted; 0 for one that counts none.
std::int32_t FuzzyFallbacksOf(const Core::Matching::IMatcher<std::string>* matcher);

}  // namespace Ruvex::UseCase
