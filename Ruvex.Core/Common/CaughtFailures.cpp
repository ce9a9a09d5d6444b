#include "Ruvex.Core/Common/CaughtFailures.h"

#include <atomic>

namespace Ruvex::Core::Common {

namespace {
std::atomic<std::shared_ptr<const CaughtFailures::HandlerFn>>& Slot() {
  static std::atomic<std::shared_ptr<const CaughtFailures::HandlerFn>> slot;
  return slot;
}
}  // namespace

std::shared_ptr<const CaughtFailures::HandlerFn> CaughtFailures::Handler() {
  return Slot().load(std::memory_order_acquire);
}

void CaughtFailures::SetHandler(HandlerFn handler) {
  Slot().store(handler ? std::make_shared<const HandlerFn>(std::move(handler)) : nullptr, std::memory_order_release);
}

void CaughtFailures::Report(std::exception_ptr failure, std::string_view stepTag) noexcept {
  try {
    const auto handler = Handler();
    if (handler) (*handler)(std::move(failure), stepTag);
  } catch (...) {
  }
}

}  // namespace Ruvex::Core::Common
