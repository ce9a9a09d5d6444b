/*
 * Converts between an instant with its UTC offset and text. Both writers add the offset to the UTC
 * instant and split the resulting wall time into calendar fields, so the printed reading is the
 * local one; the parser works the other way and subtracts the offset. Cursor walks the input from
 * left to right without going back, and a mismatch ends the parse with nullopt. Where the text
 * gives no offset, the platform is asked for it, as it is for Now and Local.
 */
#include "Ruvex.UseCase/DateTimeOffset.h"

#include <cstdio>

#include "Ruvex.UseCase/Platform/OsInfo.h"

namespace Ruvex::UseCase {

namespace {

using namespace std::chrono;
using Ticks = DateTimeOffset::Ticks;

struct Fields {
  int year, month, day, hour, minute, second;
  std::int64_t ticks;  // below one second
};

// Rounding down to the day, not toward zero, keeps the rest non-negative before 1970: one tick
// before the epoch gives 1969-12-31 23:59:59 with 9,999,999 ticks.
Fields Split(DateTimeOffset::UtcTime wall) {
  const auto day = floor<days>(wall);
  const year_month_day ymd{day};
  const Ticks rest = wall - day;
  const auto secs = duration_cast<seconds>(rest);
  return {int(ymd.year()),
          int(unsigned(ymd.month())),
          int(unsigned(ymd.day())),
          int(secs.count() / 3600),
          int(secs.count() / 60 % 60),
          int(secs.count() % 60),
          (rest - duration_cast<Ticks>(secs)).count()};
}

std::string OffsetText(minutes offset) {
  const long total = static_cast<long>(offset.count());
  // The sign comes from the total, since the hours alone can lose it: -30 minutes has 0 hours but
  // must print as "-00:30".
  const long magnitude = total < 0 ? -total : total;
  char buffer[48];
  std::snprintf(buffer, sizeof buffer, "%c%02ld:%02ld", total < 0 ? '-' : '+', magnitude / 60, magnitude % 60);
  return buffer;
}

std::string DateAndTime(const Fields& f, char separator) {
  char buffer[48];
  std::snprintf(buffer, sizeof buffer, "%04d-%02d-%02d%c%02d:%02d:%02d", f.year, f.month, f.day, separator, f.hour,
                f.minute, f.second);
  return buffer;
}

class Cursor {
 public:
  explicit Cursor(std::string_view text) : text_(text) {}
  bool AtEnd() const { return pos_ == text_.size(); }
  bool Take(char c) {
    if (pos_ < text_.size() && text_[pos_] == c) return ++pos_, true;
    return false;
  }
  // The '\0' at the end is neither digit nor sign, so callers need no separate end check.
  char Peek() const { return pos_ < text_.size() ? text_[pos_] : '\0'; }
  // Exactly `count` digits.
  bool Digits(int count, int& value) {
    value = 0;
    for (int i = 0; i < count; ++i) {
      const char c = Peek();
      // Digits read before the failure stay consumed, so a caller has to give up here, not try
      // another form.
      if (c < '0' || c > '9') return false;
      value = value * 10 + (c - '0');
      ++pos_;
    }
    return true;
  }

 private:
  std::string_view text_;
  std::size_t pos_ = 0;
};

}  // namespace

DateTimeOffset DateTimeOffset::Local(UtcTime utc) {
  const auto offset = Platform::LocalUtcOffset(floor<seconds>(utc));
  // Offset holds whole minutes; a seconds part is cut off.
  return {utc, duration_cast<minutes>(offset)};
}

DateTimeOffset DateTimeOffset::Now() { return Local(time_point_cast<Ticks>(system_clock::now())); }

std::string DateTimeOffset::ToIso8601() const {
  const Fields f = Split(Utc + Offset);
  std::string text = DateAndTime(f, 'T');
  if (f.ticks != 0) {
    char fraction[32];
    // Seven digits are one per tick place: 420,000 ticks print as ".0420000" and are trimmed to
    // ".042". The trimming ends because a non-zero count has a non-zero digit.
    std::snprintf(fraction, sizeof fraction, ".%07lld", static_cast<long long>(f.ticks));
    std::string digits = fraction;
    while (digits.back() == '0') digits.pop_back();
    text += digits;
  }
  return text + OffsetText(Offset);
}

std::string DateTimeOffset::ToLogStamp() const {
  const Fields f = Split(Utc + Offset);
  char millis[32];
  // 10,000 ticks make a millisecond; the rest is cut, not rounded.
  std::snprintf(millis, sizeof millis, ".%03lld", static_cast<long long>(f.ticks / 10'000));
  return DateAndTime(f, ' ') + millis + OffsetText(Offset);
}

std::optional<DateTimeOffset> DateTimeOffset::ParseIso8601(std::string_view text) {
  Cursor in(text);
  int year, month, day, hour = 0, minute = 0, second = 0;
  std::int64_t ticks = 0;
  if (!in.Digits(4, year) || !in.Take('-') || !in.Digits(2, month) || !in.Take('-') || !in.Digits(2, day))
    return std::nullopt;
  const year_month_day date{std::chrono::year(year), std::chrono::month(unsigned(month)),
                            std::chrono::day(unsigned(day))};
  // Year 0000 is a valid chrono year, so it needs its own test; ok() refuses dates such as 02-30.
  if (year < 1 || !date.ok()) return std::nullopt;
  if (in.Take('T')) {
    if (!in.Digits(2, hour) || !in.Take(':') || !in.Digits(2, minute)) return std::nullopt;
    if (in.Take(':')) {
      if (!in.Digits(2, second)) return std::nullopt;
      if (in.Take('.')) {
        int digits = 0;
        while (in.Peek() >= '0' && in.Peek() <= '9') {
          int d;
          in.Digits(1, d);
          // Digits 8 to 16 are read but dropped, and a 17th fails the parse.
          if (digits < 7) ticks = ticks * 10 + d;
          if (++digits > 16) return std::nullopt;
        }
        if (digits == 0) return std::nullopt;
        // Pads a short fraction to ticks: ".5" becomes 5, then 5,000,000.
        for (int i = digits; i < 7; ++i) ticks *= 10;
      }
    }
    if (hour > 23 || minute > 59 || second > 59) return std::nullopt;
  }
  // Still the wall-clock reading despite its type; it becomes UTC when the offset is subtracted at
  // the end.
  const UtcTime wall =
      UtcTime(sys_days(date).time_since_epoch()) + hours(hour) + minutes(minute) + seconds(second) + Ticks(ticks);
  std::optional<minutes> offset;
  if (in.Take('Z')) {
    offset = minutes(0);
  } else if (const char sign = in.Peek(); sign == '+' || sign == '-') {
    in.Take(sign);
    int oh, om;
    if (!in.Digits(2, oh) || !in.Take(':') || !in.Digits(2, om) || om > 59 || oh * 60 + om > 14 * 60)
      return std::nullopt;
    offset = minutes((sign == '-' ? -1 : 1) * (oh * 60 + om));
  }
  if (!in.AtEnd()) return std::nullopt;
  if (!offset) {
    // Local time: the offset that holds at that wall-clock time.
    const auto guess = Platform::LocalUtcOffset(floor<seconds>(wall));
    // The first lookup took the wall time as if it were UTC, which can fall on the wrong side of a
    // clock change; this one asks again at the instant that guess leads to.
    offset = duration_cast<minutes>(Platform::LocalUtcOffset(floor<seconds>(wall - guess)));
  }
  return DateTimeOffset{wall - *offset, *offset};
}

}  // namespace Ruvex::UseCase
