/*
 * Builds JSON schema nodes for parameter types and assembles them into the closed object schema of
 * a tool. The factories nest by copying the nodes of their parts, so a finished type can be reused
 * freely. InputSchema adds descriptions and defaults to its own copies, then NormalizeAll rewrites
 * the finished tree in place, calling back into ToolRegistry for the rule applied to each node.
 */
#include "Ruvex.Mcp/Registry/ToolSchema.h"

#include "Ruvex.Mcp/Registry/ToolRegistry.h"

namespace Ruvex::Mcp {

namespace {

Json Typed(std::string_view type) {
  Json node = Json::object();
  node["type"] = std::string(type);
  return node;
}

// "type" first, then "description", then the rest: the order a reader expects.
Json WithDescription(const Json& node, const std::string& description) {
  Json described = Json::object();
  if (const auto type = node.find("type"); type != node.end()) described["type"] = *type;
  described["description"] = description;
  // A description already in the node is skipped here, so the new one replaces it.
  for (auto member = node.begin(); member != node.end(); ++member)
    if (member.key() != "type" && member.key() != "description") described[member.key()] = member.value();
  return described;
}

}  // namespace

SchemaType SchemaType::String() { return {Typed("string")}; }
SchemaType SchemaType::Boolean() { return {Typed("boolean")}; }
SchemaType SchemaType::Int32() { return {Typed("integer")}; }
SchemaType SchemaType::Number() { return {Typed("number")}; }

SchemaType SchemaType::ArrayOf(const SchemaType& items) {
  Json node = Typed("array");
  node["items"] = items.Node;
  return {std::move(node)};
}

SchemaType SchemaType::MapOf(const SchemaType& values) {
  Json node = Typed("object");
  node["additionalProperties"] = values.Node;
  return {std::move(node)};
}

SchemaType SchemaType::Record(const std::vector<Member>& members) {
  Json node = Typed("object");
  Json properties = Json::object();
  for (const Member& member : members) properties[member.Name] = member.Type.Node;
  node["properties"] = std::move(properties);
  node["additionalProperties"] = false;
  return {std::move(node)};
}

SchemaType SchemaType::OrNull() const {
  SchemaType nullable = *this;
  Json& type = nullable.Node["type"];
  // {"type":"string"} becomes {"type":["string","null"]}. A type that is already an array is left
  // alone, so a second OrNull adds no second "null".
  if (type.is_string()) type = Json::array({type, "null"});
  return nullable;
}

SchemaType SchemaType::Described(const std::string& description) const { return {WithDescription(Node, description)}; }

Json ToolSchema::InputSchema(const std::vector<ToolParameter>& parameters) {
  Json properties = Json::object();
  Json required = Json::array();
  for (const ToolParameter& parameter : parameters) {
    Json node =
        parameter.Description ? WithDescription(parameter.Type.Node, *parameter.Description) : parameter.Type.Node;
    // The test is whether a default was given, not its value: a JSON null default keeps the
    // parameter out of "required", though normalisation then removes the "default" member itself.
    if (parameter.Default)
      node["default"] = *parameter.Default;
    else
      required.push_back(parameter.Name);
    properties[parameter.Name] = std::move(node);
  }
  Json schema = Json::object();
  schema["type"] = "object";
  schema["properties"] = std::move(properties);
  if (!required.empty()) schema["required"] = std::move(required);
  schema["additionalProperties"] = false;
  NormalizeAll(schema);
  return schema;
}

void ToolSchema::NormalizeAll(Json& schema) {
  // Only the places that hold schemas: a property named "type" is no type.
  if (schema.is_object()) {
    if (const auto properties = schema.find("properties"); properties != schema.end() && properties->is_object())
      for (auto& member : properties->items()) NormalizeAll(member.value());
    if (const auto items = schema.find("items"); items != schema.end()) NormalizeAll(*items);
    // This may be the plain false of a closed object: it has nothing to descend into and goes to
    // NormalizeNode as it is.
    if (const auto extra = schema.find("additionalProperties"); extra != schema.end()) NormalizeAll(*extra);
  }
  // Children must be done before this line, because the node is moved out and replaced by the
  // result.
  schema = ToolRegistry::NormalizeNode(std::move(schema));
}

}  // namespace Ruvex::Mcp
