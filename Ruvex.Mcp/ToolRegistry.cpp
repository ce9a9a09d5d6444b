#include "Ruvex.Mcp/ToolRegistry.h"

#include "Ruvex.Core/Common/RunCancellation.h"
#include "Ruvex.Excel/Errors/SheetNotFoundException.h"
#include "Ruvex.Mcp/Tools/ComparisonTools.h"
#include "Ruvex.Mcp/Tools/HelpTools.h"
#include "Ruvex.Mcp/Tools/SessionTools.h"
#include "Ruvex.Mcp/Tools/SheetTools.h"
#include "Ruvex.Mcp/Tools/ThreeWayFolderTools.h"
#include "Ruvex.Mcp/Tools/ThreeWayTools.h"

namespace Ruvex::Mcp {

namespace {

// The tool object made from a definition: its description with the generated
// schema, and a call that reads the arguments and runs the body.
class DefinedTool final : public McpTool {
 public:
  DefinedTool(const ToolDefinition& definition, McpServices& services)
      : description_{definition.Name, definition.Description, ToolSchema::InputSchema(definition.Parameters)},
        body_(definition.Body),
        services_(services) {}

  const ToolDescription& Description() const override { return description_; }

  ToolResult Invoke(const ToolCallRequest& request, const CancellationToken& cancellation) override {
    const CallArguments arguments(ToolRegistry::Arguments(request));
    // The runs the body starts stop at their next step once the client withdraws the call.
    const Core::Common::RunBinding bound = Core::Common::RunCancellation::Bind(cancellation);
    return {body_(ToolCall{arguments, services_, cancellation}), false};
  }

 private:
  ToolDescription description_;
  ToolBody body_;
  McpServices& services_;
};

std::string Joined(const std::vector<std::string>& items, std::string_view separator) {
  std::string text;
  for (std::size_t i = 0; i < items.size(); ++i) {
    if (i > 0) text += separator;
    text += items[i];
  }
  return text;
}

}  // namespace

const std::vector<ToolDefinition>& ToolRegistry::Tools() {
  static const std::vector<ToolDefinition>* const tools = new std::vector<ToolDefinition>{
      Tools::HelpTools::GetHelpTool(),
      Tools::ComparisonTools::CompareSheetsTool(),
      Tools::ComparisonTools::CompareWorkbooksTool(),
      Tools::ComparisonTools::CompareFoldersTool(),
      Tools::ComparisonTools::ListProtectedFilesTool(),
      Tools::ThreeWayTools::CompareWorkbooks3WayTool(),
      Tools::ThreeWayTools::CompareSheets3WayTool(),
      Tools::ThreeWayFolderTools::CompareFolders3WayTool(),
      Tools::SessionTools::GetDetailsTool(),
      Tools::SessionTools::ReadCellsTool(),
      Tools::SessionTools::AdjustTool(),
      Tools::SessionTools::OpenInExcelTool(),
      Tools::SessionTools::DeleteResultFoldersTool(),
      Tools::SheetTools::ListSheetsTool(),
  };
  return *tools;
}

std::unique_ptr<McpTool> ToolRegistry::Create(const ToolDefinition& tool, McpServices& services) {
  return std::make_unique<ErrorMessagePassthrough>(std::make_unique<DefinedTool>(tool, services));
}

std::vector<std::unique_ptr<McpTool>> ToolRegistry::CreateAll(McpServices& services) {
  std::vector<std::unique_ptr<McpTool>> tools;
  for (const ToolDefinition& tool : Tools()) tools.push_back(Create(tool, services));
  return tools;
}

const ToolJsonOptions& ToolRegistry::ToolJson() {
  static const ToolJsonOptions options;
  return options;
}

Json ToolRegistry::NormalizeNode(Json node) {
  if (!node.is_object()) return node;
  if (const auto type = node.find("type"); type != node.end() && type->is_array()) {
    std::vector<Json> kept;
    for (const Json& item : *type)
      if (!(item.is_string() && item.get_ref<const std::string&>() == "null")) kept.push_back(item);
    if (kept.size() == 1 && kept.front().is_string()) *type = kept.front();
  }
  if (const auto fallback = node.find("default"); fallback != node.end() && fallback->is_null()) node.erase("default");
  return node;
}

std::vector<std::string> ToolRegistry::ArgumentNames(const ToolCallRequest& request) {
  std::vector<std::string> names;
  if (const Json* arguments = Arguments(request))
    for (auto member = arguments->begin(); member != arguments->end(); ++member) names.push_back(member.key());
  return names;
}

const Json* ToolRegistry::Arguments(const ToolCallRequest& request) {
  return request.Arguments && request.Arguments->is_object() ? &*request.Arguments : nullptr;
}

std::vector<std::string> ToolRegistry::KnownArguments(const Json& schema) {
  std::vector<std::string> names;
  if (!schema.is_object()) return names;
  const auto properties = schema.find("properties");
  if (properties == schema.end() || !properties->is_object()) return names;
  for (auto member = properties->begin(); member != properties->end(); ++member) names.push_back(member.key());
  return names;
}

std::vector<std::string> ToolRegistry::UnknownArguments(const Json& schema, const std::vector<std::string>& names) {
  std::vector<std::string> unknown;
  if (!schema.is_object()) return unknown;
  const std::vector<std::string> known = KnownArguments(schema);
  for (const std::string& name : names)
    if (std::find(known.begin(), known.end(), name) == known.end()) unknown.push_back(name);
  return unknown;
}

std::string ToolRegistry::MessageOf(const std::exception_ptr& exception) {
  try {
    std::rethrow_exception(exception);
  } catch (const Excel::SheetNotFoundException& missing) {
    if (missing.Candidates() && !missing.Candidates()->empty())
      return "シート '" + missing.SheetName() + "' が見つかりません（" + missing.Path() +
             "）。候補: " + Joined(*missing.Candidates(), ", ");
    return missing.what();
  } catch (const std::exception& failure) {
    return failure.what();
  } catch (...) {
    return "不明なエラーが発生しました。";
  }
}

}  // namespace Ruvex::Mcp
