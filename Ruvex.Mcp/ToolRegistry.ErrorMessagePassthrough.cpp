#include "Ruvex.Mcp/ToolRegistry.h"
#include "Ruvex.Mcp/McpError.h"
#include "Ruvex.Mcp/ToolArguments.h"
#include "Ruvex.UseCase/Telemetry/ErrorReporting.h"

namespace Ruvex::Mcp {

namespace {

std::string JoinedNames(const std::vector<std::string>& names, std::string_view separator) {
  std::string text;
  for (std::size_t i = 0; i < names.size(); ++i) {
    if (i > 0) text += separator;
    text += names[i];
  }
  return text;
}

std::string UnknownArgumentsMessage(const std::string& tool, const std::vector<std::string>& unknown,
                                    const std::vector<std::string>& known) {
  std::string message = "引数 '" + JoinedNames(unknown, "', '") + "' は " + tool + " にはありません。";
  if (known.empty()) return message + tool + " は引数を取りません。";
  return message + "使える引数: " + JoinedNames(known, ", ");
}

}  // namespace

ToolRegistry::ErrorMessagePassthrough::ErrorMessagePassthrough(std::unique_ptr<McpTool> inner)
    : inner_(std::move(inner)) {}

const ToolDescription& ToolRegistry::ErrorMessagePassthrough::Description() const { return inner_->Description(); }

ToolResult ToolRegistry::ErrorMessagePassthrough::Invoke(const ToolCallRequest& request,
                                                         const CancellationToken& cancellation) {
  const ToolDescription& tool = Description();
  try {
    const std::vector<std::string> unknown = UnknownArguments(tool.InputSchema, ArgumentNames(request));
    if (!unknown.empty()) throw McpError(UnknownArgumentsMessage(tool.Name, unknown, KnownArguments(tool.InputSchema)));
    if (auto problem =
            ToolArguments::Check(tool.Name, tool.InputSchema, Arguments(request), ToolJson(), &request.Numbers))
      throw McpError(*problem);
    return inner_->Invoke(request, cancellation);
  } catch (const McpError&) {
    throw;
  } catch (const OperationCancelled&) {
    throw;
  } catch (...) {
    // Whatever a withdrawn call met on its way out is the withdrawal's doing.
    if (cancellation.IsCancellationRequested()) throw OperationCancelled();
    const std::exception_ptr failure = std::current_exception();
    UseCase::Telemetry::ErrorReporting::ReportCaught(failure, "Mcp." + tool.Name);
    throw McpError(MessageOf(failure), failure);
  }
}

}  // namespace Ruvex::Mcp
