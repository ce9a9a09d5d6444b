/*
 * Fixes the opener at compile time on macOS and leaves a PATH search to other systems.
 */
#include "Ruvex.UseCase/Platform/DefaultOpener.h"

#include "Ruvex.UseCase/Platform/ExecutableSearch.h"

namespace Ruvex::UseCase {

std::string DefaultOpenerProgram() {
#if defined(__APPLE__)
  return "/usr/bin/open";
#else
  return FindExecutable("xdg-open").value_or("/usr/bin/xdg-open");
#endif
}

}  // namespace Ruvex::UseCase
