#pragma once
// One tool as its file declares it: name and description (what the client
// reads), parameters (from which the input schema is made) and the body that
// answers a call with its payload's JSON text. The registry makes a tool
// object of it and wraps it in the call wrapper.

#include <functional>
#include <string>
#include <vector>

#include "Ruvex.Mcp/Arguments/CallArguments.h"
#include "Ruvex.Mcp/McpServices.h"
#include "Ruvex.Mcp/Protocol/CancellationToken.h"
#include "Ruvex.Mcp/Registry/ToolSchema.h"

namespace Ruvex::Mcp {

// What a tool body gets for one call.
struct ToolCall {
  const CallArguments& Arguments;
  McpServices& Services;
  const CancellationToken& Cancellation;
};

// The payload of the call as JSON text; failures are thrown.
using ToolBody = std::function<std::string(const ToolCall&)>;

struct ToolDefinition {
  std::string Name;
  std::string Description;
  std::vector<ToolParameter> Parameters;
  ToolBody Body;
};

}  // namespace Ruvex::Mcp
