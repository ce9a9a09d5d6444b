#include "Ruvex.Core/Common/Assert.h"

#include <cstdio>
#include <cstdlib>

namespace Ruvex::Core::Common {

// Compiled in every build, so that objects built with and without checks link together.
[[noreturn]] void AssertionFailed(const char* condition, const char* file, int line) noexcept {
  std::fprintf(stderr, "%s:%d: invariant failed: %s\n", file, line, condition);
  std::fflush(stderr);
  std::abort();
}

}  // namespace Ruvex::Core::Common
