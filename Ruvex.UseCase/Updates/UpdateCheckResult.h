#pragma once
// The verdict on an update manifest.

#include <iosfwd>
#include <optional>
#include <string>

namespace Ruvex::UseCase::Updates {

enum class UpdateCheckOutcome { UpToDate = 0, UpdateAvailable = 1, Failed = 2 };

struct UpdateCheckResult {
  UpdateCheckOutcome Outcome = UpdateCheckOutcome::Failed;
  std::optional<std::string> LatestVersion;  // as written in the manifest; none when Failed
  std::optional<std::string> Url;            // https, or the product site's top page; none when Failed
  std::optional<std::string> Error;          // only when Failed
  bool NotJson = false;                      // the reply was not JSON at all

  bool operator==(const UpdateCheckResult&) const = default;
  std::string ToString() const;
};

void PrintTo(const UpdateCheckResult& result, std::ostream* os);

}  // namespace Ruvex::UseCase::Updates
