#pragma once
// The local error log "ruvex.log": every reported failure of any of the
// programs, appended as one entry whether or not reports are sent, rotated to
// "ruvex.log.1" once it grows past 1,048,575 bytes. An entry names the failure's
// type and call path, never its message, which may hold a password.

#include <cstdint>
#include <exception>
#include <string>
#include <string_view>

#include "Ruvex.UseCase/DateTimeOffset.h"

namespace Ruvex::UseCase::Diagnostics {

class CrashLog {
 public:
  static constexpr std::uint64_t RotationThreshold = 1'048'575;
  static constexpr const char* FileName = "ruvex.log";

  // The front-end tag of entries: "app" until error reporting sets "gui", "mcp" or "cli".
  static void SetFront(std::string front);
  static std::string Front();

  // Appends one entry to <folder>/ruvex.log; never fails, writes nothing without a failure.
  static void Write(const std::string& folder, const std::exception_ptr& exception, std::string_view tag,
                    const DateTimeOffset& time, std::string_view stackText = {}) noexcept;
  static std::string Format(const std::exception_ptr& exception, std::string_view tag, const DateTimeOffset& time,
                            std::string_view stackText = {});
  static void RotateIfNeeded(const std::string& path);
};

}  // namespace Ruvex::UseCase::Diagnostics
