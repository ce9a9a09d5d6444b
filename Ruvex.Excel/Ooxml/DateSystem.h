#pragma once
// A workbook's date system: whether it counts days from 1904-01-01, and
// whether the 1900 system's leap-year compatibility applies (dates before
// 1900-03-01 count one day lower). Turns the ISO text of date cells into the
// serial numbers the spreadsheet application shows.

#include <optional>
#include <string>
#include <string_view>

namespace Ruvex::Excel {

struct DateSystem {
  bool Uses1904 = false;
  bool DateCompatibility = true;

  // Serial-number text of an ISO date, date-time or time ("2024-01-15",
  // "2024-01-15T12:00:00", "T06:00:00"), or nullopt when it is none.
  std::optional<std::string> ToSerial(std::string_view text) const;

  // Seconds of "hh:mm", "hh:mm:ss" or "hh:mm:ss.fff", as exact decimal text
  // digits (value = Numerator / 10^Scale); nullopt when it is no time.
  struct Seconds {
    unsigned long long Numerator = 0;
    int Scale = 0;
  };
  static std::optional<Seconds> TimeOfDaySeconds(std::string_view chars);

  friend bool operator==(const DateSystem&, const DateSystem&) = default;
};

}  // namespace Ruvex::Excel
