/*
 * Checks a call's arguments in two passes and returns the first complaint. The first pass collects
 * every missing required name into one message; the second hands each given argument that the
 * schema describes to Checker, which does the type work. Required feeds both passes, since a null
 * is judged differently for a required name.
 */
#include "Ruvex.Mcp/Arguments/ToolArguments.h"

#include <algorithm>

#include "Ruvex.Core/Text/StrJoin.h"

namespace Ruvex::Mcp {

namespace {

bool Contains(const std::vector<std::string>& items, std::string_view item) {
  return std::find(items.begin(), items.end(), item) != items.end();
}

}  // namespace

std::vector<std::string> ToolArguments::Required(const Json& schema) {
  std::vector<std::string> names;
  if (!schema.is_object()) return names;
  const auto required = schema.find("required");
  if (required == schema.end() || !required->is_array()) return names;
  for (const Json& item : *required)
    if (item.is_string()) names.push_back(item.get<std::string>());
  return names;
}

std::optional<std::string> ToolArguments::Check(std::string_view toolName, const Json& schema, const Json* arguments,
                                                const ToolJsonOptions& options, const NumberTexts* numbers) {
  if (!schema.is_object()) return std::nullopt;
  const Checker checker(schema, options.NumbersFromStrings, options.CaseInsensitiveNames, numbers);
  static const Json noArguments = Json::object();
  const Json& given = arguments != nullptr && arguments->is_object() ? *arguments : noArguments;

  const std::vector<std::string> required = Required(schema);
  std::vector<std::string> missing;
  for (const std::string& name : required)
    if (!given.contains(name)) missing.push_back(name);
  if (!missing.empty())
    return "引数 '" + Core::Text::StrJoin(missing, "', '") + "' がありません。" + std::string(toolName) +
           " の必須の引数: " + Core::Text::StrJoin(required, ", ");

  const auto properties = schema.find("properties");
  if (properties == schema.end() || !properties->is_object()) return std::nullopt;
  for (auto argument = given.begin(); argument != given.end(); ++argument) {
    const auto property = properties->find(argument.key());
    if (property == properties->end()) continue;  // unknown names were refused before
    // References are followed before "default" is looked up, because the default may stand in the
    // schema referred to.
    const Json& propertySchema = checker.Resolve(*property);
    // A null for an optional argument without a default means "not given" and is skipped. With a
    // default, or when required, the null must itself fit the schema.
    if (argument->is_null() && !Contains(required, argument.key()) &&
        !(propertySchema.is_object() && propertySchema.contains("default")))
      continue;
    if (auto problem = checker.Value(argument.key(), *argument, propertySchema)) return problem;
  }
  return std::nullopt;
}

}  // namespace Ruvex::Mcp
