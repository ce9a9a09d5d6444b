#pragma once
// The one process-wide entry for failures. Every failure handed to it is
// appended to the local error log; failures that are not the user's own doing
// are also sent as an error report when the user agreed to that and the
// installation has a client identity. Each program initialises it once at
// start with its settings store, its front-end tag and the time that pending
// reports get when the process ends.

#include <chrono>
#include <exception>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "Ruvex.UseCase/Settings/SettingsStore.h"
#include "Ruvex.UseCase/Telemetry/ErrorReportService.h"

namespace Ruvex::UseCase::Telemetry {

class ErrorReporting {
 public:
  // Once per process; later calls change nothing. Installs the hooks that report a
  // failure nobody caught and that wait at most `flushTimeLimit` for pending reports
  // at exit. Throws std::invalid_argument naming "front" when it is empty.
  static void Initialize(const Settings::SettingsStore& store, std::string_view front,
                         std::chrono::milliseconds flushTimeLimit);

  // Replaces the whole configuration. Without a store, reporting is off and library
  // failures are no longer handed over.
  static void Configure(std::optional<Settings::SettingsStore> store, std::shared_ptr<ErrorReportService> service,
                        std::string front, std::optional<std::string> logsFolder = std::nullopt);

  // The usual entry: user-side failures go to the local log only.
  static void ReportCaught(const std::exception_ptr& exception, std::string_view tag) noexcept;
  // Logged, and sent when the user agreed, whatever kind of failure it is.
  static void Report(const std::exception_ptr& exception, std::string_view tag) noexcept;
  static void WriteLocal(const std::exception_ptr& exception, std::string_view tag) noexcept;
  static void Flush(std::chrono::milliseconds timeLimit) noexcept;

  static std::string OsPlatform();

 private:
  static void ReportWithStack(const std::exception_ptr& exception, std::string_view tag,
                              const std::string& stack) noexcept;
  static void WriteLocalWithStack(const std::exception_ptr& exception, std::string_view tag,
                                  const std::string& stack) noexcept;
  static void InstallHooks(std::chrono::milliseconds flushTimeLimit);
};

}  // namespace Ruvex::UseCase::Telemetry
