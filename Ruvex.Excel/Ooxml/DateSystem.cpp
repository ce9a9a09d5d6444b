/*
 * Converts ISO date and time text to spreadsheet serial text. ToSerial trims the text, splits it
 * at the "T", counts the days from the epoch of the date system and has TimeOfDaySeconds read the
 * time as a scaled integer. The day fraction is then worked out digit by digit in integers, and
 * only the finished decimal text is parsed as a double. Text that does not fit at some step gives
 * nullopt.
 */
#include "Ruvex.Excel/Ooxml/DateSystem.h"

#include <charconv>
#include <cstdlib>

#include "Ruvex.Excel/Ooxml/NumericText.h"

namespace Ruvex::Excel {

namespace {

// Days since 1970-01-01 of a proleptic Gregorian date.
long long DayNumber(int y, unsigned m, unsigned d) {
  // The year is taken to start in March, so that a leap day falls at its end and the month formula
  // needs no leap case.
  y -= m <= 2;
  const long long era = (y >= 0 ? y : y - 399) / 400;
  const unsigned yoe = static_cast<unsigned>(y - era * 400);
  const unsigned doy = (153 * (m > 2 ? m - 3 : m + 9) + 2) / 5 + d - 1;
  const unsigned doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
  // An era is 400 years, or 146097 days, and 719468 is the day count of 1970-01-01 from
  // 0000-03-01. That date itself gives era 4 and doe 135080: 584388 + 135080 - 719468 = 0.
  return era * 146097 + static_cast<long long>(doe) - 719468;
}

// Accepts digits only, with no sign or space. There is no overflow check; the callers here pass at
// most four characters.
bool Digits(std::string_view s, int& value) {
  value = 0;
  if (s.empty()) return false;
  for (char c : s) {
    if (c < '0' || c > '9') return false;
    value = value * 10 + (c - '0');
  }
  return true;
}

// "yyyy-MM-dd" exactly, a date that exists.
std::optional<long long> ParseDate(std::string_view s) {
  if (s.size() != 10 || s[4] != '-' || s[7] != '-') return std::nullopt;
  int y, m, d;
  if (!Digits(s.substr(0, 4), y) || !Digits(s.substr(5, 2), m) || !Digits(s.substr(8, 2), d)) return std::nullopt;
  if (y < 1 || m < 1 || m > 12 || d < 1) return std::nullopt;
  static constexpr int kDays[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  bool leap = (y % 4 == 0 && y % 100 != 0) || y % 400 == 0;
  int max = kDays[m - 1] + (m == 2 && leap ? 1 : 0);
  // 1900-02-29 is refused here, as 1900 was no leap year, even though the 1900 system leaves a
  // serial number for it.
  if (d > max) return std::nullopt;
  return DayNumber(y, static_cast<unsigned>(m), static_cast<unsigned>(d));
}

bool IsTrimmable(char c) { return c == ' ' || (c >= '\t' && c <= '\r'); }

}  // namespace

std::optional<DateSystem::Seconds> DateSystem::TimeOfDaySeconds(std::string_view c) {
  // At least five characters are needed for "hh:mm", which also keeps the fixed positions read
  // below in range.
  if (c.size() <= 4 || c[2] != ':') return std::nullopt;
  int hh, mm;
  if (!Digits(c.substr(0, 2), hh) || !Digits(c.substr(3, 2), mm) || hh >= 24 || mm >= 60) return std::nullopt;
  const unsigned long long base = static_cast<unsigned long long>(hh) * 3600 + static_cast<unsigned long long>(mm) * 60;
  if (c.size() == 5) return Seconds{base, 0};
  if (c[5] != ':' || c.size() < 8) return std::nullopt;
  if (c[6] < '0' || c[6] > '9' || c[7] < '0' || c[7] > '9') return std::nullopt;
  // A fraction needs at least one digit: "12:30:15." is refused.
  if (c.size() > 8 && (c[8] != '.' || c.size() == 9)) return std::nullopt;
  std::string_view sec = c.substr(6);
  // The point is dropped and the digits after it are counted: "12:30:15.5" has base 45000, gathers
  // 155 with scale 1, and returns 450155 with scale 1, or 45015.5 seconds.
  unsigned long long numerator = 0;
  int scale = 0;
  bool point = false;
  for (char ch : sec) {
    if (ch == '.') {
      if (point) return std::nullopt;
      point = true;
      continue;
    }
    if (ch < '0' || ch > '9') return std::nullopt;
    if (scale >= 18) continue;  // digits past this cannot change a double
    numerator = numerator * 10 + static_cast<unsigned>(ch - '0');
    if (point) ++scale;
  }
  unsigned long long pow = 1;
  for (int k = 0; k < scale; ++k) pow *= 10;
  if (numerator >= 60 * pow) return std::nullopt;
  // hh*3600 + mm*60 + seconds, on the same scale.
  return Seconds{base * pow + numerator, scale};
}

std::optional<std::string> DateSystem::ToSerial(std::string_view s) const {
  if (!s.empty() && (IsTrimmable(s.front()) || IsTrimmable(s.back()))) {
    while (!s.empty() && IsTrimmable(s.front())) s.remove_prefix(1);
    while (!s.empty() && IsTrimmable(s.back())) s.remove_suffix(1);
  }
  // The "Z" is dropped without any shift of the time. A numeric offset such as "+01:00" is not
  // accepted and makes the time unreadable.
  if (!s.empty() && s.back() == 'Z') s.remove_suffix(1);
  const std::size_t p = s.find('T');
  long long days = 0;
  std::string_view time;
  if (s.size() >= 10 && s[4] == '-') {
    std::optional<long long> date = ParseDate(p == std::string_view::npos ? s : s.substr(0, p));
    if (!date) return std::nullopt;
    static const long long kEpoch1900 = DayNumber(1899, 12, 30), kEpoch1904 = DayNumber(1904, 1, 1),
                           kMarch1900 = DayNumber(1900, 3, 1);
    days = *date - (Uses1904 ? kEpoch1904 : kEpoch1900);
    // Counted from 1899-12-30, 1900-03-01 is day 61. Earlier dates move down one, so 1900-02-28
    // goes from 60 to 59 and 1900-01-01 from 2 to 1, leaving 60 unused. 1899-12-30 and 1899-12-31
    // both become 0.
    if (!Uses1904 && DateCompatibility && *date < kMarch1900) days = (days == 0 || days == 1) ? 0 : days - 1;
    if (days < 0) return std::nullopt;
    if (p != std::string_view::npos) time = s.substr(p + 1);
  } else {
    // Without a date the "T" is optional, and the day part stays 0.
    if (p == 0) s.remove_prefix(1);
    if (s.empty()) return std::nullopt;
    time = s;
  }
  std::string text = std::to_string(days);
  if (!time.empty()) {
    std::optional<Seconds> seconds = TimeOfDaySeconds(time);
    if (!seconds) return std::nullopt;
    // fraction = seconds / 86400 with 28 decimal places, rounded half to even.
    unsigned __int128 den = 86400;
    for (int k = 0; k < seconds->Scale; ++k) den *= 10;
    unsigned __int128 num = seconds->Numerator;
    std::string places;
    // Long division, one decimal place per turn: 06:00:00 is 21600 / 86400, giving 2 with 43200
    // left, then 5 with nothing left, so .25 followed by zeros.
    unsigned __int128 rem = num % den;
    for (int k = 0; k < 28; ++k) {
      rem *= 10;
      places += static_cast<char>('0' + static_cast<int>(rem / den));
      rem %= den;
    }
    unsigned __int128 twice = rem * 2;
    bool up = twice > den || (twice == den && (places.back() - '0') % 2 == 1);
    if (up) {
      int k = 27;
      while (k >= 0 && places[static_cast<std::size_t>(k)] == '9') places[static_cast<std::size_t>(k--)] = '0';
      if (k >= 0) {
        ++places[static_cast<std::size_t>(k)];
      } else {
        // The carry ran through 28 nines, which are now zeros, so the whole day goes up by one.
        text = std::to_string(days + 1);
      }
    }
    text += "." + places;
  }
  std::optional<double> value = NumericText::Parse(text);
  if (!value) return std::nullopt;
  return NumericText::Shortest(*value);
}

}  // namespace Ruvex::Excel
