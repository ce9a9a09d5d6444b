#pragma once
// The process-wide hook through which library code hands over a failure it
// caught and survived (an unreadable chart, a repaired record), so that the
// program can log or report it. Set once at start-up by error reporting.

#include <exception>
#include <functional>
#include <memory>
#include <string_view>

namespace Ruvex::Core::Common {

class CaughtFailures {
 public:
  // Receives the failure and a dotted step tag such as "Core.CompareCharts".
  // Called from any thread, without a lock: it must be thread-safe.
  using HandlerFn = std::function<void(std::exception_ptr failure, std::string_view stepTag)>;

  static std::shared_ptr<const HandlerFn> Handler();
  // An empty function clears the handler.
  static void SetHandler(HandlerFn handler);

  // Hands the failure to the handler, if any. Never fails: a broken reporter
  // must not break the comparison that survived the failure. A cancellation
  // (OperationCancelled) is no failure and is not handed on.
  static void Report(std::exception_ptr failure, std::string_view stepTag) noexcept;
};

}  // namespace Ruvex::Core::Common
