/*
 * Fills a buffer with random bytes from the kernel, or throws system_error.
 */
#include "Ruvex.Core/Common/Platform/SecureRandom.h"

#include <sys/random.h>

#include <cerrno>
#include <system_error>

namespace Ruvex::Core::Common::Platform {

void FillSecureRandom(std::span<std::byte> bytes) {
  std::size_t filled = 0;
  // getrandom may deliver fewer bytes than asked or be interrupted by a signal, so the loop
  // resumes at `filled`.
  while (filled < bytes.size()) {
    const ssize_t n = getrandom(bytes.data() + filled, bytes.size() - filled, 0);
    if (n < 0) {
      if (errno == EINTR) continue;
      throw std::system_error(errno, std::generic_category(), "getrandom");
    }
    filled += static_cast<std::size_t>(n);
  }
}

}  // namespace Ruvex::Core::Common::Platform
