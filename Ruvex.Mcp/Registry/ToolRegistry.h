#pragma once
// The server's 14 tools in registry order, and how each becomes the tool
// object the server lists and calls: its input schema made from its
// parameters and normalised, and the whole tool wrapped in
// ErrorMessagePassthrough, which refuses unknown argument names, checks the
// arguments against the schema before the tool runs, and turns every failure
// into an error whose message reaches the assistant (after reporting it under
// "Mcp." + the tool's name). Built once and only read afterwards.

#include <exception>
#include <memory>
#include <string>
#include <vector>

#include "Ruvex.Mcp/McpServices.h"
#include "Ruvex.Mcp/McpTool.h"
#include "Ruvex.Mcp/Registry/ToolDefinition.h"

namespace Ruvex::Mcp {

// How arguments are read: names of members inside argument objects compared
// without regard to letter case, and numbers accepted when written as strings.
struct ToolJsonOptions {
  bool CaseInsensitiveNames = true;
  bool NumbersFromStrings = true;
};

class ToolRegistry {
 public:
  class ErrorMessagePassthrough;

  // get_help, compare_sheets, compare_workbooks, compare_folders, list_protected_files,
  // compare_workbooks_3way, compare_sheets_3way, compare_folders_3way, get_details,
  // read_cells, adjust, open_in_excel, delete_result_folders, list_sheets.
  static const std::vector<ToolDefinition>& Tools();

  // The tool object of the definition, wrapped in ErrorMessagePassthrough.
  static std::unique_ptr<McpTool> Create(const ToolDefinition& tool, McpServices& services);
  // Create for every registry entry, in registry order.
  static std::vector<std::unique_ptr<McpTool>> CreateAll(McpServices& services);

  static const ToolJsonOptions& ToolJson();

  // One schema node made plain: a "type" array that holds exactly one type besides
  // "null" becomes that type, and a "default" of JSON null is removed.
  static Json NormalizeNode(Json node);

  // The argument names in the order sent; empty without arguments.
  static std::vector<std::string> ArgumentNames(const ToolCallRequest& request);
  // The argument object as sent, or null.
  static const Json* Arguments(const ToolCallRequest& request);
  // The names under the schema's "properties", in schema order.
  static std::vector<std::string> KnownArguments(const Json& schema);
  // The given names that are not known arguments (exact comparison), in the given order;
  // empty when the schema is not an object.
  static std::vector<std::string> UnknownArguments(const Json& schema, const std::vector<std::string>& names);
  // What the assistant reads for a failure: a missing sheet with candidates names them,
  // anything else gives its own message.
  static std::string MessageOf(const std::exception_ptr& exception);
};

class ToolRegistry::ErrorMessagePassthrough final : public McpTool {
 public:
  explicit ErrorMessagePassthrough(std::unique_ptr<McpTool> inner);

  // The inner tool's description, unchanged.
  const ToolDescription& Description() const override;
  ToolResult Invoke(const ToolCallRequest& request, const CancellationToken& cancellation) override;

 private:
  std::unique_ptr<McpTool> inner_;
};

}  // namespace Ruvex::Mcp
