#pragma once
// The error report that is sent when the user agreed to it: which program and
// version failed, on which operating system, in which operation, and what kind
// of failure with which call path. Never the failure's message, a file path or
// workbook content.

#include <chrono>
#include <cstdint>
#include <exception>
#include <string>
#include <string_view>

namespace Ruvex::UseCase::Telemetry {

struct ErrorReportApp {
  std::string Version;
  std::string Front = "gui";
  std::string Locale;
  bool operator==(const ErrorReportApp&) const = default;
};

struct ErrorReportOs {
  std::string Platform;
  std::string Rid;
  std::string Version;
  bool operator==(const ErrorReportOs&) const = default;
};

struct ErrorReportError {
  std::string Type;
  std::string Message;  // always empty
  std::string Stack;    // path-free, at most 8192 characters
  bool operator==(const ErrorReportError&) const = default;
};

struct ErrorReport {
  std::int32_t Schema = 2;
  std::string ClientId;
  ErrorReportApp App;
  ErrorReportOs Os;
  std::string Tag;
  std::string OccurredAt;  // UTC, "yyyy-MM-ddTHH:mm:ssZ"
  ErrorReportError Error;

  bool operator==(const ErrorReport&) const = default;

  // What a report is made of. The texts are only read during Create.
  struct Facts {
    std::exception_ptr Exception;
    std::string_view Tag;
    std::string_view ClientId;
    std::string_view AppVersion;
    std::string_view Front;  // empty: "gui"
    std::string_view Locale;
    std::string_view OsPlatform;
    std::string_view RuntimeIdentifier;
    std::string_view OsVersion;
    std::chrono::system_clock::time_point OccurredAt;
    // The stack captured where the failure was reported; only its function
    // names and offsets are kept.
    std::string_view StackText = {};
  };

  // Throws std::invalid_argument naming "exception" when there is none.
  static ErrorReport Create(const Facts& facts);

  // One compact JSON object, members in declaration order.
  std::string ToJson() const;
};

}  // namespace Ruvex::UseCase::Telemetry
