#pragma once
// The one writer of the protocol's output: each message is one line of
// compact JSON, written whole under a lock so that answers of concurrent calls
// never interleave. Once the output is gone (the client closed its end) every
// later message is dropped and the writer says so, which ends the session.

#include <atomic>
#include <mutex>

#include "Ruvex.UseCase/Json/JsonText.h"

namespace Ruvex::Mcp {

class MessageWriter {
 public:
  explicit MessageWriter(int fd) : fd_(fd) {}

  // False when the output is closed; nothing is written then.
  bool Write(const UseCase::Json& message);
  bool Closed() const noexcept { return closed_.load(std::memory_order_acquire); }

 private:
  int fd_;
  std::mutex lock_;
  std::atomic<bool> closed_{false};
};

}  // namespace Ruvex::Mcp
