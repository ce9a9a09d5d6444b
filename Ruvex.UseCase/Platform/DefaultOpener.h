#pragma once
// The program that opens a file in the application registered for it.

#include <string>

namespace Ruvex::UseCase {

// "/usr/bin/open" on macOS; elsewhere xdg-open from an absolute PATH folder
// ("/usr/bin/xdg-open" when none has it, so that a failure names it).
std::string DefaultOpenerProgram();

}  // namespace Ruvex::UseCase
