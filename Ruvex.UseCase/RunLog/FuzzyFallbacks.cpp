/*
 * Tells whether matchers counted further fuzzy fallbacks by comparing their summed counters with a
 * total taken earlier, and reports a single cause if so. Only sums are compared, so the earlier
 * total must cover the same matchers.
 */
#include "Ruvex.UseCase/RunLog/FuzzyFallbacks.h"

#include <new>

#include "Ruvex.UseCase/Telemetry/ErrorReporting.h"

namespace Ruvex::UseCase {

bool ReportFuzzyFallbackOf(std::int32_t countBefore,
                           std::span<const Core::Matching::IFuzzyFallbackCounter* const> matchers) {
  std::int32_t sum = 0;
  std::exception_ptr cause;
  for (const auto* matcher : matchers) {
    if (!matcher) continue;
    sum += matcher->FuzzyFallbacks();
    // The first cause found in list order is kept; later matchers still add to the sum.
    if (!cause) cause = matcher->LastFuzzyFallbackCause();
  }
  if (sum == countBefore) return false;
  if (!cause) cause = std::make_exception_ptr(std::bad_alloc());
  Telemetry::ErrorReporting::ReportCaught(cause, "Compare.FuzzyMatching.OutOfMemory");
  return true;
}

bool ReportFuzzyFallbackOfMatchers(std::int32_t countBefore,
                                   const std::vector<const Core::Matching::IMatcher<std::string>*>& matchers) {
  std::vector<const Core::Matching::IFuzzyFallbackCounter*> counters;
  // The cast gives null for a matcher that counts nothing; such entries stay in the list and are
  // skipped when summing.
  for (const auto* matcher : matchers)
    counters.push_back(dynamic_cast<const Core::Matching::IFuzzyFallbackCounter*>(matcher));
  return ReportFuzzyFallbackOf(countBefore, counters);
}

std::int32_t FuzzyFallbacksOf(const Core::Matching::IMatcher<std::string>* matcher) {
  const auto* counter = dynamic_cast<const Core::Matching::IFuzzyFallbackCounter*>(matcher);
  return counter ? counter->FuzzyFallbacks() : 0;
}

}  // namespace Ruvex::UseCase
