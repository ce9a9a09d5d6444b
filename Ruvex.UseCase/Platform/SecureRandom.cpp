/*
 * Fills a buffer from the kernel's random source, looping until the last byte is written or a read
 * fails.
 */
#include "Ruvex.UseCase/Platform/SecureRandom.h"

#include <sys/random.h>

#include <cerrno>
#include <system_error>

namespace Ruvex::UseCase::Platform {

void FillSecureRandom(std::span<std::byte> bytes) {
  std::size_t done = 0;
  while (done < bytes.size()) {
    const ssize_t n = ::getrandom(bytes.data() + done, bytes.size() - done, 0);
    if (n < 0) {
      if (errno == EINTR) continue;
      throw std::system_error(errno, std::generic_category(), "getrandom");
    }
    // getrandom may deliver fewer bytes than asked, so the next call continues after them.
    done += static_cast<std::size_t>(n);
  }
}

}  // namespace Ruvex::UseCase::Platform
