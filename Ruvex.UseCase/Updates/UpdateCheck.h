#pragma once
// Turns the text of the update manifest into a verdict against the running
// version. Pure: no file, network or user interface, and bad manifest content
// never throws but gives a Failed result with a fixed message.

#include <optional>
#include <string>
#include <string_view>

#include "Ruvex.UseCase/ProductSite.h"
#include "Ruvex.UseCase/Updates/UpdateCheckResult.h"
#include "Ruvex.UseCase/Updates/VersionNumber.h"

namespace Ruvex::UseCase::Updates {

class UpdateCheck {
 public:
  static UpdateCheckResult Evaluate(std::string_view latestJson, std::string_view currentVersion,
                                    const ProductSite& site = ProductSite::Default());
  static bool TryParseVersion(std::string_view text, VersionNumber& version);
  static bool IsHttpsUrl(std::optional<std::string_view> text);
  static bool IsJson(std::string_view text);
};

}  // namespace Ruvex::UseCase::Updates
