#pragma once
// Sends error reports to the product web site in the background. One sender
// thread per service works through a bounded queue, so a burst of failures
// never starts a thread per failure and the reporting code never waits for
// the network; Flush lets a program give pending reports a bounded time at exit.

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "Ruvex.UseCase/Platform/HttpClient.h"
#include "Ruvex.UseCase/ProductSite.h"
#include "Ruvex.UseCase/Telemetry/ErrorReport.h"

namespace Ruvex::UseCase::Telemetry {

class ErrorReportService {
 public:
  static constexpr std::size_t QueueCapacity = 32;
  static constexpr std::chrono::milliseconds RequestTimeLimit{5000};
  static constexpr const char* ReportHeader = "X-Ruvex-Report";
  static constexpr const char* EndpointVariable = "RUVEX_ERROR_REPORT_URL";

  // Without an endpoint, RUVEX_ERROR_REPORT_URL when it is usable, else the site's
  // endpoint; without a client, the process-wide one.
  explicit ErrorReportService(std::optional<std::string> endpoint = std::nullopt,
                              std::shared_ptr<Platform::HttpClient> client = nullptr,
                              const ProductSite& site = ProductSite::Default());
  ~ErrorReportService();
  ErrorReportService(const ErrorReportService&) = delete;
  ErrorReportService& operator=(const ErrorReportService&) = delete;

  const std::string& Endpoint() const;

  // The trimmed value when it is an https address, or an http address of this machine
  // (for tests against a local server); the site's endpoint for anything else.
  static std::string ResolveEndpoint(std::optional<std::string_view> value,
                                     const ProductSite& site = ProductSite::Default());

  // Queues the report and returns at once; a full queue drops it.
  void Post(ErrorReport report);
  // Sends on the calling thread; every failure is absorbed.
  void Send(const ErrorReport& report) const;
  // Waits until the reports queued before this call are sent or have given up, at
  // most `limit`. Reports queued later are not waited for.
  void Flush(std::chrono::milliseconds limit) const;

  std::uint64_t DroppedCount() const;

 private:
  struct State;
  std::shared_ptr<State> state_;
};

}  // namespace Ruvex::UseCase::Telemetry
