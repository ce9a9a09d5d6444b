#include "Ruvex.Core/Common/Platform/VectorUpperState.h"

#if defined(__x86_64__) || defined(__i386__)
#include <immintrin.h>
#endif

namespace Ruvex::Core::Common::Platform {

#if defined(__x86_64__) || defined(__i386__)

namespace {

// Built for AVX alone, so the rest of the program keeps its baseline target.
__attribute__((target("avx"))) void ZeroUpperHalves() noexcept { _mm256_zeroupper(); }

bool ProcessorHasAvx() noexcept {
  static const bool has = (__builtin_cpu_init(), __builtin_cpu_supports("avx"));
  return has;
}

}  // namespace

void VectorUpperState::Clear() noexcept {
  if (ProcessorHasAvx()) ZeroUpperHalves();
}

#else

void VectorUpperState::Clear() noexcept {}

#endif

}  // namespace Ruvex::Core::Common::Platform
