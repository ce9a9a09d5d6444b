/*
 * Builds the folder name of a comparison from its start time and ID, and reads the ID back from
 * such a name. Both name schemes are 24 characters long and share the date and time check. The
 * character at index 19 tells them apart: a hyphen in the current scheme, a hex digit in the older
 * one. Name does not check the ID, so IdOf reads back only four-character IDs that ComparisonId
 * accepts.
 */
#include "Ruvex.Core/Common/ResultFolder.h"

#include <cstdio>

#include "Ruvex.Core/Common/ArgumentErrors.h"
#include "Ruvex.Core/Common/ComparisonId.h"

namespace Ruvex::Core::Common {

namespace {

using namespace std::chrono;

// Digits at [pos, pos + count) as a number, or -1.
int Digits(std::string_view text, std::size_t pos, std::size_t count) {
  // There is no bounds check here; callers test the length of the text first.
  int value = 0;
  for (std::size_t i = pos; i < pos + count; ++i) {
    if (text[i] < '0' || text[i] > '9') return -1;
    value = value * 10 + (text[i] - '0');
  }
  return value;
}

// "yyyyMMdd-HHmmss" at the start of text (15 characters): a real date and time.
bool IsDateTime(std::string_view text) {
  if (text.size() < 15 || text[8] != '-') return false;
  const int y = Digits(text, 0, 4), mo = Digits(text, 4, 2), d = Digits(text, 6, 2);
  const int h = Digits(text, 9, 2), mi = Digits(text, 11, 2), s = Digits(text, 13, 2);
  // Rejects the -1 of a failed parse before the casts to unsigned below. date.ok() then refuses
  // days such as 20250230.
  if (y < 1 || mo < 0 || d < 0 || h < 0 || mi < 0 || s < 0) return false;
  const year_month_day date{year(y), month(static_cast<unsigned>(mo)), day(static_cast<unsigned>(d))};
  return date.ok() && h <= 23 && mi <= 59 && s <= 59;
}

}  // namespace

std::string ResultFolder::Name(LocalTime time, std::string_view id) {
  // floor rounds down for times before 1970 too, so the time of day is not negative.
  const auto midnight = floor<days>(time);
  const year_month_day date{midnight};
  const hh_mm_ss clock{time - midnight};
  const int y = static_cast<int>(date.year());
  if (y < 1 || y > 9999) throw ArgumentOutOfRangeException("time", "The year must lie between 1 and 9999.");
  // With the year held to four digits the stamp takes 19 characters and its terminator.
  char stamp[32];
  std::snprintf(stamp, sizeof stamp, "%04d%02u%02u-%02d%02d%02lld-%03lld", y, static_cast<unsigned>(date.month()),
                static_cast<unsigned>(date.day()), static_cast<int>(clock.hours().count()),
                static_cast<int>(clock.minutes().count()), static_cast<long long>(clock.seconds().count()),
                static_cast<long long>(clock.subseconds().count()));
  return std::string(stamp) + "-" + std::string(id);
}

std::optional<std::string> ResultFolder::IdOf(std::string_view name) {
  // 19 characters of time, a hyphen and a four-character ID make 24.
  if (name.size() != 24 || name[19] != '-') return std::nullopt;
  if (!IsDateTime(name) || name[15] != '-' || Digits(name, 16, 3) < 0) return std::nullopt;
  const std::string_view id = name.substr(20);
  if (!ComparisonId::IsIssuedShape(id)) return std::nullopt;
  return std::string(id);
}

std::optional<std::string> ResultFolder::IdOfPath(std::string_view path) {
  while (!path.empty() && (path.back() == '/' || path.back() == '\\')) path.remove_suffix(1);
  // Without a slash the whole text is taken as the folder name.
  const auto slash = path.find_last_of('/');
  return IdOf(slash == std::string_view::npos ? path : path.substr(slash + 1));
}

bool ResultFolder::IsLegacyName(std::string_view name) noexcept {
  if (name.size() != 24 || name[15] != '-' || !IsDateTime(name)) return false;
  for (const char c : name.substr(16))
    if (!((c >= '0' && c <= '9') || (c >= 'a' && c <= 'f'))) return false;
  return true;
}

}  // namespace Ruvex::Core::Common
