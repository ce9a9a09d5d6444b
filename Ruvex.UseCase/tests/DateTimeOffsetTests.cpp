/*
 * Pins down which ISO 8601 texts are accepted, how they are written back, and how a text without
 * an offset is read. A table drives the accepted and refused forms, while the local time test sets
 * TZ itself so that its result does not depend on the machine.
 */
#include <gtest/gtest.h>

#include "Ruvex.UseCase/DateTimeOffset.h"
#include "Ruvex.UseCase/tests/TestSupport.h"

using namespace Ruvex::UseCase;

TEST(DateTimeOffset, ReadsAndWritesTheRoundTripForm) {
  struct Case {
    const char* text;
    const char* written;  // null: refused
  };
  // A fraction keeps at most seven digits and the rest is cut, not rounded: .123456789 becomes
  // .1234567. The 1969 entry lies before the Unix epoch, where a negative count must still yield
  // the fraction .9.
  const Case cases[] = {
      {"2025-03-04T09:05:07.042+09:00", "2025-03-04T09:05:07.042+09:00"},
      {"2025-03-04T09:05:07+09:00", "2025-03-04T09:05:07+09:00"},
      {"2025-03-04T09:05:07.1234567-05:30", "2025-03-04T09:05:07.1234567-05:30"},
      {"2025-03-04T09:05:07.123456789Z", "2025-03-04T09:05:07.1234567+00:00"},
      {"2025-03-04T09:05Z", "2025-03-04T09:05:00+00:00"},
      {"2024-02-29T23:59:59.5+14:00", "2024-02-29T23:59:59.5+14:00"},
      {"1969-12-31T23:59:59.9Z", "1969-12-31T23:59:59.9+00:00"},
      {"2025-02-29T00:00:00Z", nullptr},
      {"2025-03-04T24:00:00Z", nullptr},
      {"2025-03-04T09:05:07+14:01", nullptr},
      {"2025-03-04T09:05:07.Z", nullptr},
      {"2025-03-04 09:05:07Z", nullptr},
      {"2025-3-4", nullptr},
      {"0000-01-01", nullptr},
      {"yesterday", nullptr},
      {"", nullptr},
  };
  for (const auto& c : cases) {
    const auto parsed = DateTimeOffset::ParseIso8601(c.text);
    if (c.written == nullptr) {
      EXPECT_FALSE(parsed.has_value()) << c.text;
    } else {
      ASSERT_TRUE(parsed.has_value()) << c.text;
      EXPECT_EQ(parsed->ToIso8601(), c.written) << c.text;
    }
  }
  // Log stamps cut to milliseconds: .0429 gives .042, where rounding would give .043.
  const auto logStamp = DateTimeOffset::ParseIso8601("2025-03-04T09:05:07.0429+09:00")->ToLogStamp();
  EXPECT_EQ(logStamp, "2025-03-04 09:05:07.042+09:00");
}

TEST(DateTimeOffset, TextWithoutOffsetIsLocalTime) {
  Testing::ScopedEnv zone("TZ", "UTC-3");  // POSIX sign: three hours east of UTC
  // Makes the C library take up the changed TZ.
  tzset();
  const auto parsed = DateTimeOffset::ParseIso8601("2025-03-04T09:05:07");
  ASSERT_TRUE(parsed.has_value());
  EXPECT_EQ(parsed->ToIso8601(), "2025-03-04T09:05:07+03:00");
  EXPECT_EQ(DateTimeOffset::ParseIso8601("2025-03-04")->ToIso8601(), "2025-03-04T00:00:00+03:00");
  EXPECT_EQ(DateTimeOffset::Now().Offset, std::chrono::minutes(180));
}
