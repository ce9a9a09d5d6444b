// The facts that results give a run beyond what was read: dates shifted by a
// date-system difference, and fuzzy name matchings that gave up.
#include "Ruvex.UseCase/Runners/RunnerScaffold.h"

#include "Ruvex.Core/Comparison/Books/DateSystemShift.h"
#include "Ruvex.Core/Matching/IFuzzyFallbackCounter.h"
#include "Ruvex.UseCase/RunLog/FuzzyFallbacks.h"

namespace Ruvex::UseCase {

using Core::Comparison::BookComparison;
using Core::Comparison::SheetComparison;

bool RunnerScaffold::HasDateSystemShiftedDiff(const BookComparison& book) {
  return Core::Comparison::DateSystemShift::HasShiftedDiff(book);
}

bool RunnerScaffold::HasDateSystemShiftedDiff(const SheetComparison& sheet) {
  return Core::Comparison::DateSystemShift::HasShiftedDiff(sheet);
}

int RunnerScaffold::FuzzyFallbacks(const StringMatcher* matcher) {
  const auto* counter = dynamic_cast<const Core::Matching::IFuzzyFallbackCounter*>(matcher);
  return counter ? counter->FuzzyFallbacks() : 0;
}

bool RunnerScaffold::ReportFuzzyFallback(int countBefore, const std::vector<const StringMatcher*>& matchers) {
  std::vector<const Core::Matching::IFuzzyFallbackCounter*> counters;
  for (const auto* matcher : matchers)
    counters.push_back(dynamic_cast<const Core::Matching::IFuzzyFallbackCounter*>(matcher));
  return ReportFuzzyFallbackOf(countBefore, counters);
}

}  // namespace Ruvex::UseCase
