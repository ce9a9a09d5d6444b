/*
 * Renders a verdict as one line of text, which PrintTo also writes to a stream. An absent optional
 * prints the same as an empty string.
 */
#include "Ruvex.UseCase/Updates/UpdateCheckResult.h"

#include <ostream>

namespace Ruvex::UseCase::Updates {

std::string UpdateCheckResult::ToString() const {
  // Indexed by the enum's value, so names and enumerators must keep the same order.
  static const char* const kOutcomes[] = {"UpToDate", "UpdateAvailable", "Failed"};
  return std::string("UpdateCheckResult { Outcome = ") + kOutcomes[static_cast<int>(Outcome)] +
         ", LatestVersion = " + LatestVersion.value_or("") + ", Url = " + Url.value_or("") +
         ", Error = " + Error.value_or("") + ", NotJson = " + (NotJson ? "True" : "False") + " }";
}

void PrintTo(const UpdateCheckResult& result, std::ostream* os) { *os << result.ToString(); }

}  // namespace Ruvex::UseCase::Updates
