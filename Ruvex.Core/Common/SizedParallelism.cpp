#include "Ruvex.Core/Common/SizedParallelism.h"

#include <algorithm>

namespace Ruvex::Core::Common {

int SizedParallelism::ThreadsFor(std::uint64_t inputBytes) noexcept {
  const std::uint64_t wanted = std::max<std::uint64_t>(FewestThreads, inputBytes / BytesPerThread);
  return static_cast<int>(std::min<std::uint64_t>(wanted, static_cast<std::uint64_t>(ProcessorCount::Get())));
}

}  // namespace Ruvex::Core::Common
