#pragma once
// Whether fuzzy name matchers gave up on similar names (out of memory) since
// `countBefore`; the cause is reported once, under
// "Compare.FuzzyMatching.OutOfMemory". The pairing itself already fell back to
// equal names.

#include <cstdint>
#include <initializer_list>
#include <span>

#include "Ruvex.Core/Matching/IFuzzyFallbackCounter.h"

namespace Ruvex::UseCase {

bool ReportFuzzyFallbackOf(std::int32_t countBefore,
                           std::span<const Core::Matching::IFuzzyFallbackCounter* const> matchers);

inline bool ReportFuzzyFallbackOf(std::int32_t countBefore,
                                  std::initializer_list<const Core::Matching::IFuzzyFallbackCounter*> matchers) {
  return ReportFuzzyFallbackOf(countBefore, std::span(matchers.begin(), matchers.size()));
}

}  // namespace Ruvex::UseCase
