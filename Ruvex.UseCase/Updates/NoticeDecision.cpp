/*
 * Picks the start-up notice from the stored version strings and the running version. Consent comes
 * first: without an agreed version no version is compared. A stored or running version that does
 * not parse counts as no upgrade.
 */
#include "Ruvex.UseCase/Updates/NoticeDecision.h"

#include "Ruvex.UseCase/Updates/VersionNumber.h"

namespace Ruvex::UseCase::Updates {

StartupNotice NoticeDecision::Decide(std::optional<std::string_view> agreedEulaVersion,
                                     std::optional<std::string_view> lastNoticeVersion,
                                     std::string_view currentVersion) {
  if (!agreedEulaVersion || agreedEulaVersion->empty()) return StartupNotice::ConsentRequired;
  if (lastNoticeVersion && !lastNoticeVersion->empty()) {
    const auto last = VersionNumber::Parse(*lastNoticeVersion);
    const auto current = VersionNumber::Parse(currentVersion);
    // Strictly older only: 2.1 against 2.1.0 is equal and gives no notice, and neither does a
    // downgrade.
    if (last && current && *last < *current) return StartupNotice::NewVersionNotice;
  }
  return StartupNotice::None;
}

bool NoticeDecision::ShouldRevealSettings(std::optional<std::string_view> lastNoticeVersion,
                                          std::string_view currentVersion) {
  if (!lastNoticeVersion || lastNoticeVersion->empty()) return false;
  const auto last = VersionNumber::Parse(*lastNoticeVersion);
  const auto current = VersionNumber::Parse(currentVersion);
  const auto threshold = VersionNumber::Parse("2.0.0");
  // The upgrade must cross the threshold: 1.9 to 2.0.0 is true, 2.0.0 to 2.1.0 is false.
  return last && current && threshold && *last < *threshold && *threshold <= *current;
}

}  // namespace Ruvex::UseCase::Updates
