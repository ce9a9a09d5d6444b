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
    if (!cause) cause = matcher->LastFuzzyFallbackCause();
  }
  if (sum == countBefore) return false;
  if (!cause) cause = std::make_exception_ptr(std::bad_alloc());
  Telemetry::ErrorReporting::ReportCaught(cause, "Compare.FuzzyMatching.OutOfMemory");
  return true;
}

}  // namespace Ruvex::UseCase
