/*
 * Chosen at compile time; the local static is initialised thread-safely, and callers must not
 * delete the result.
 */
#include "Ruvex.UseCase/Windows/WindowPlatform.h"

#include "Ruvex.UseCase/Windows/MacWindowPlatform.h"

namespace Ruvex::UseCase {

IWindowPlatform* WindowPlatform::Current() {
#if defined(__APPLE__)
  static MacWindowPlatform platform;
  return &platform;
#else
  return nullptr;
#endif
}

}  // namespace Ruvex::UseCase
