#include "Ruvex.Mcp/Protocol/MessageWriter.h"

#include <poll.h>
#include <unistd.h>

#include <cerrno>
#include <string>

namespace Ruvex::Mcp {

bool MessageWriter::Write(const UseCase::Json& message) {
  // Compact JSON escapes every line break inside strings: the message stays one line.
  std::string line = UseCase::DumpJson(message);
  line += '\n';
  std::lock_guard guard(lock_);
  if (Closed()) return false;
  const char* data = line.data();
  std::size_t left = line.size();
  while (left > 0) {
    const ssize_t written = ::write(fd_, data, left);
    if (written < 0) {
      if (errno == EINTR) continue;
      if (errno == EAGAIN) {
        // A descriptor left non-blocking by the client: wait until it takes more.
        pollfd descriptor{fd_, POLLOUT, 0};
        if (::poll(&descriptor, 1, -1) >= 0 || errno == EINTR) continue;
      }
      // EPIPE and every other failure: the client is gone.
      closed_.store(true, std::memory_order_release);
      return false;
    }
    data += written;
    left -= static_cast<std::size_t>(written);
  }
  return true;
}

}  // namespace Ruvex::Mcp
