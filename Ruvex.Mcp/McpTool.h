#pragma once
// A tool as the protocol layer sees it: the description that the tool list
// shows (name, description, input schema) and the call. The server lists and
// calls nothing but these objects; what a tool does, and how its failures are
// worded, is the business of the object behind it.

#include <optional>
#include <string>

#include "Ruvex.Mcp/Protocol/CancellationToken.h"
#include "Ruvex.Mcp/Protocol/NumberTexts.h"

namespace Ruvex::Mcp {

struct ToolDescription {
  std::string Name;
  std::string Description;
  Json InputSchema;  // a JSON object schema
};

// One "tools/call" as the client sent it. Move-only: the number texts are tied
// to the argument nodes, which a copy would not keep.
struct ToolCallRequest {
  std::string Name;
  std::optional<Json> Arguments;  // the argument object in the order sent; none when absent
  NumberTexts Numbers;

  ToolCallRequest() = default;
  ToolCallRequest(std::string name, std::optional<Json> arguments, NumberTexts numbers = {})
      : Name(std::move(name)), Arguments(std::move(arguments)), Numbers(std::move(numbers)) {}
  ToolCallRequest(ToolCallRequest&&) = default;
  ToolCallRequest& operator=(ToolCallRequest&&) = default;
  ToolCallRequest(const ToolCallRequest&) = delete;
  ToolCallRequest& operator=(const ToolCallRequest&) = delete;
};

// The single text item of a call's result.
struct ToolResult {
  std::string Text;
  bool IsError = false;
};

class McpTool {
 public:
  virtual ~McpTool() = default;

  virtual const ToolDescription& Description() const = 0;
  // The result, or McpError (answered as an error result with its message), or
  // OperationCancelled (not answered). Anything else is answered without its message.
  virtual ToolResult Invoke(const ToolCallRequest& request, const CancellationToken& cancellation) = 0;
};

}  // namespace Ruvex::Mcp
