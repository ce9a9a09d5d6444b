#pragma once
// The input schema of a tool, made from its parameters the way a schema
// generator makes it from typed parameters: each parameter one property in
// declaration order, a parameter without a default listed under "required",
// a nullable type as a type array with "null", objects closed. Every node is
// then passed through ToolRegistry::NormalizeNode, so a nullable parameter
// shows its plain type and a null default is not shown.

#include <optional>
#include <string>
#include <vector>

#include "Ruvex.Mcp/Protocol/NumberTexts.h"

namespace Ruvex::Mcp {

// One schema node of a parameter's or member's type, before normalisation.
struct SchemaType {
  Json Node;

  static SchemaType String();
  static SchemaType Boolean();
  static SchemaType Int32();
  static SchemaType Number();
  // A list of items.
  static SchemaType ArrayOf(const SchemaType& items);
  // A map from text keys to values.
  static SchemaType MapOf(const SchemaType& values);

  struct Member;
  // A record: its members as properties, no other key allowed.
  static SchemaType Record(const std::vector<Member>& members);

  // The same type, also allowing null (a reference or an optional value).
  SchemaType OrNull() const;
  // With a description shown to the client.
  SchemaType Described(const std::string& description) const;
};

struct SchemaType::Member {
  std::string Name;
  SchemaType Type;
};

struct ToolParameter {
  std::string Name;
  SchemaType Type;
  std::optional<std::string> Description = {};
  // None: required. A value (JSON null included): optional with that default.
  std::optional<Json> Default = {};
};

class ToolSchema {
 public:
  // The normalised input schema of a tool with these parameters.
  static Json InputSchema(const std::vector<ToolParameter>& parameters);
  // Passes every schema node (properties, items, map values), innermost first, through ToolRegistry::NormalizeNode.
  static void NormalizeAll(Json& schema);
};

}  // namespace Ruvex::Mcp
