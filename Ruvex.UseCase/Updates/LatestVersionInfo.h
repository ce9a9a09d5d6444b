#pragma once
// The update manifest that the product web site publishes: strict JSON, member
// names in any letter case, every member optional.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <variant>

namespace Ruvex::UseCase::Updates {

struct LatestVersionInfo {
  std::optional<std::int32_t> Schema;
  std::optional<std::string> Latest;
  std::optional<std::string> Notes;
  std::optional<std::string> Version;
  std::optional<std::string> Url;

  bool operator==(const LatestVersionInfo&) const = default;
};

struct ManifestReadError {
  std::string Description;
};

// A manifest that is the JSON literal null reads as nullopt; text that is not JSON,
// or JSON of another shape, is a ManifestReadError.
std::variant<std::optional<LatestVersionInfo>, ManifestReadError> ReadManifest(std::string_view text);

}  // namespace Ruvex::UseCase::Updates
