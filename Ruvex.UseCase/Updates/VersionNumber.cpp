/*
 * Reads a version from left to right after trimming blanks, one leading v and any suffix. Each
 * turn of the loop takes the digits up to the next dot; parts never reached stay 0.
 */
#include "Ruvex.UseCase/Updates/VersionNumber.h"

#include <limits>

namespace Ruvex::UseCase::Updates {

namespace {

bool IsBlank(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f' || c == '\v'; }

}  // namespace

std::optional<VersionNumber> VersionNumber::Parse(std::string_view text) {
  while (!text.empty() && IsBlank(text.front())) text.remove_prefix(1);
  while (!text.empty() && IsBlank(text.back())) text.remove_suffix(1);
  if (text.empty()) return std::nullopt;
  if (text.front() == 'v' || text.front() == 'V') text.remove_prefix(1);
  if (const auto suffix = text.find_first_of("-+"); suffix != std::string_view::npos) text = text.substr(0, suffix);

  VersionNumber version;
  std::size_t count = 0;
  for (;;) {
    const std::size_t dot = text.find('.');
    const std::string_view part = text.substr(0, dot);
    // Refuses a fifth part and an empty one, so "1..2", "1." and a lone "v" all fail.
    if (count == version.Parts.size() || part.empty()) return std::nullopt;
    std::int64_t value = 0;
    for (const char c : part) {
      if (c < '0' || c > '9') return std::nullopt;
      value = value * 10 + (c - '0');
      // Checked after each digit, so the 64-bit value cannot overflow however long the run of
      // digits is.
      if (value > std::numeric_limits<std::int32_t>::max()) return std::nullopt;
    }
    version.Parts[count++] = static_cast<std::int32_t>(value);
    if (dot == std::string_view::npos) break;
    text.remove_prefix(dot + 1);
  }
  return version;
}

}  // namespace Ruvex::UseCase::Updates
