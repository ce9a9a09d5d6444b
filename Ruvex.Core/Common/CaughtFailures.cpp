/*
 * Keeps the current handler in one atomic shared pointer, which SetHandler swaps and Report reads
 * without a mutex. Report drops null failures and cancellations before calling the handler.
 */
#include "Ruvex.Core/Common/CaughtFailures.h"

#include <atomic>

#include "Ruvex.Core/Common/CancellationToken.h"

namespace Ruvex::Core::Common {

namespace {
std::atomic<std::shared_ptr<const CaughtFailures::HandlerFn>>& Slot() {
  static std::atomic<std::shared_ptr<const CaughtFailures::HandlerFn>> slot;
  return slot;
}

// The type behind an exception_ptr can only be examined by rethrowing it.
bool IsCancellation(const std::exception_ptr& failure) noexcept {
  try {
    std::rethrow_exception(failure);
  } catch (const OperationCancelled&) {
    return true;
  } catch (...) {
    return false;
  }
}

}  // namespace

std::shared_ptr<const CaughtFailures::HandlerFn> CaughtFailures::Handler() {
  return Slot().load(std::memory_order_acquire);
}

void CaughtFailures::SetHandler(HandlerFn handler) {
  Slot().store(handler ? std::make_shared<const HandlerFn>(std::move(handler)) : nullptr, std::memory_order_release);
}

void CaughtFailures::Report(std::exception_ptr failure, std::string_view stepTag) noexcept {
  // A run that was cancelled met no failure: the part it skipped is thrown away with it.
  if (!failure || IsCancellation(failure)) return;
  try {
    // This copy keeps the handler alive through the call, even if SetHandler replaces it
    // meanwhile.
    const auto handler = Handler();
    if (handler) (*handler)(std::move(failure), stepTag);
  } catch (...) {
  }
}

}  // namespace Ruvex::Core::Common
