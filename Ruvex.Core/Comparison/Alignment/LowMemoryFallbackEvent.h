#pragma once
// Notice that a sheet pair was aligned with the linear-memory aligner because
// the full table could not be built.

#include <exception>
#include <optional>
#include <string>
#include <utility>

namespace Ruvex::Core::Comparison {

enum class LowMemoryReason {
  TableLimit = 0,   // the table would exceed the aligner's size limit
  OutOfMemory = 1,  // building the table ran out of memory
};

constexpr const char* ToString(LowMemoryReason reason) noexcept {
  return reason == LowMemoryReason::TableLimit ? "TableLimit" : "OutOfMemory";
}

struct LowMemoryFallbackEvent {
  // (side label, book path) as the run named them.
  using BookLabel = std::pair<std::string, std::string>;

  std::string SheetA;
  std::string SheetB;
  LowMemoryReason Reason = LowMemoryReason::TableLimit;
  std::exception_ptr Cause;
  std::optional<BookLabel> BookA;
  std::optional<BookLabel> BookB;

  std::string ToString() const;
  friend bool operator==(const LowMemoryFallbackEvent&, const LowMemoryFallbackEvent&) = default;
};

}  // namespace Ruvex::Core::Comparison
