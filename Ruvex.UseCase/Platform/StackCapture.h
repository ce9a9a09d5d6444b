#pragma once
// The calling thread's stack as text, one frame a line: "   at <function> + 0x<offset>"
// for a frame whose function is known, else "   at <native>+0x<offset>" with the
// offset into its module. Module paths are never part of the text.

#include <string>

namespace Ruvex::UseCase::Platform {

// Leaves out this function's own frame and `skip` callers above it.
std::string CaptureStackText(int skip = 0, int maxFrames = 64);

}  // namespace Ruvex::UseCase::Platform
