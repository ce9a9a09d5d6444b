#pragma once
// The answer of a tool whose work this build does not do yet: a refusal the
// assistant can read, never a crash.

#include <string_view>

namespace Ruvex::Mcp::Tools {

[[noreturn]] void NotYetAvailable(std::string_view tool);

}  // namespace Ruvex::Mcp::Tools
