#pragma once
// A point in time together with the UTC offset of the clock that read it, in
// 100-nanosecond ticks: the settings file's "last update check" and the time
// stamps of the error log.

#include <chrono>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace Ruvex::UseCase {

struct DateTimeOffset {
  using Ticks = std::chrono::duration<std::int64_t, std::ratio<1, 10'000'000>>;
  using UtcTime = std::chrono::time_point<std::chrono::system_clock, Ticks>;

  UtcTime Utc{};
  std::chrono::minutes Offset{0};

  // The current time with this machine's local offset.
  static DateTimeOffset Now();
  // The instant with this machine's local offset at that instant.
  static DateTimeOffset Local(UtcTime utc);

  // ISO 8601 round-trip form: "2025-03-04T09:05:07.042+09:00" (fraction only as long
  // as needed, at most 7 digits; UTC written as "+00:00").
  std::string ToIso8601() const;
  // "yyyy-MM-dd HH:mm:ss.fff" followed by the offset as "+09:00".
  std::string ToLogStamp() const;

  // Reads "yyyy-MM-dd", optionally "THH:mm", ":ss" and a fraction, and optionally "Z"
  // or an offset "+HH:mm"; a text without an offset is local time of this machine.
  static std::optional<DateTimeOffset> ParseIso8601(std::string_view text);

  bool operator==(const DateTimeOffset&) const = default;
};

}  // namespace Ruvex::UseCase
