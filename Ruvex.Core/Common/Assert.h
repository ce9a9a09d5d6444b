#pragma once
// RUVEX_ASSERT checks an invariant of a hot loop (an index inside its band, a
// position inside its table) in builds made with RUVEX_ASSERTIONS, as the test
// build is, and compiles to nothing elsewhere, where the loops must stay fast.
// A failed check prints the condition with its file and line and aborts, so
// that a sanitizer run shows the stack. The condition must have no effects.

namespace Ruvex::Core::Common {
[[noreturn]] void AssertionFailed(const char* condition, const char* file, int line) noexcept;
}  // namespace Ruvex::Core::Common

#if defined(RUVEX_ASSERTIONS)

#define RUVEX_ASSERT(condition) \
  ((condition) ? static_cast<void>(0) : ::Ruvex::Core::Common::AssertionFailed(#condition, __FILE__, __LINE__))

#else

// Unevaluated, so that names used only in checks still count as used.
#define RUVEX_ASSERT(condition) static_cast<void>(sizeof(!(condition)))

#endif
