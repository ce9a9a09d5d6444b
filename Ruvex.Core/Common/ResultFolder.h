#pragma once
// The name of the folder that holds one comparison's outputs: the local start
// time "yyyyMMdd-HHmmss-fff", "-" and the comparison ID, e.g.
// 20250131-142501-007-3kq9. Older folders were "yyyyMMdd-HHmmss-" and 8
// lower-case hex digits.

#include <chrono>
#include <optional>
#include <string>
#include <string_view>

namespace Ruvex::Core::Common {

class ResultFolder {
 public:
  using LocalTime = std::chrono::local_time<std::chrono::milliseconds>;

  // The ID is used as given. Throws ArgumentOutOfRangeException for a year
  // outside 1..9999.
  static std::string Name(LocalTime time, std::string_view id);
  // The ID of a current-scheme name (a real date and time), else nullopt.
  static std::optional<std::string> IdOf(std::string_view name);
  // IdOf the last component of a folder path; trailing separators are ignored.
  static std::optional<std::string> IdOfPath(std::string_view path);
  static bool IsLegacyName(std::string_view name) noexcept;
};

}  // namespace Ruvex::Core::Common
