#pragma once
// Decides at each start whether the consent screen or the new-version notice is due.

#include <optional>
#include <string_view>

#include "Ruvex.UseCase/Updates/StartupNotice.h"

namespace Ruvex::UseCase::Updates {

class NoticeDecision {
 public:
  static StartupNotice Decide(std::optional<std::string_view> agreedEulaVersion,
                              std::optional<std::string_view> lastNoticeVersion, std::string_view currentVersion);
  // True once: at the first start after an upgrade from a version before 2.0.0.
  static bool ShouldRevealSettings(std::optional<std::string_view> lastNoticeVersion, std::string_view currentVersion);
};

}  // namespace Ruvex::UseCase::Updates
