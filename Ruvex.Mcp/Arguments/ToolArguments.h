#pragma once
// Holds a call's arguments against the tool's input schema before the tool
// runs and names the first problem in a Japanese sentence that points at the
// place (sheetPins["売上"].rowPins[0].a) and says what was expected and what
// was given. A small subset of JSON Schema: "type", "properties", "required",
// "additionalProperties", "items", "$ref" and the presence of "default"; every
// other keyword is ignored and a schema without "type" accepts anything.

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "Ruvex.Mcp/Protocol/NumberTexts.h"
#include "Ruvex.Mcp/Registry/ToolRegistry.h"

namespace Ruvex::Mcp {

class ToolArguments {
 public:
  class Checker;

  // None when the arguments pass, else the first problem. `arguments` is the argument
  // object or null (no arguments); `numbers` gives numbers as the client wrote them.
  static std::optional<std::string> Check(std::string_view toolName, const Json& schema, const Json* arguments,
                                          const ToolJsonOptions& options, const NumberTexts* numbers = nullptr);

  // The string items of the schema's "required" array, in order.
  static std::vector<std::string> Required(const Json& schema);
};

// One call's checker over one input schema; holds nothing that changes.
class ToolArguments::Checker {
 public:
  Checker(const Json& root, bool numbersFromStrings, bool ignoreCase, const NumberTexts* numbers = nullptr)
      : root_(root), numbersFromStrings_(numbersFromStrings), ignoreCase_(ignoreCase), numbers_(numbers) {}

  // The schema after following local "$ref" pointers ("#/..."), at most 16 in a row;
  // a reference that leads nowhere leaves the schema that holds it.
  const Json& Resolve(const Json& schema) const;
  // The first problem of the value under the schema, its place named by `path`.
  std::optional<std::string> Value(const std::string& path, const Json& value, const Json& schema) const;

  bool Matches(const Json& value, std::string_view type) const;
  static bool IsOutOfIntRange(const Json& value);
  static std::vector<std::string> Types(const Json& schema);
  static std::string Expected(const std::vector<std::string>& types);
  static std::string Actual(const Json& value);

 private:
  std::optional<std::string> Object(const std::string& path, const Json& value, const Json& schema) const;
  std::optional<std::string> Array(const std::string& path, const Json& value, const Json& schema) const;
  bool KeysEqual(std::string_view a, std::string_view b) const;

  const Json& root_;
  bool numbersFromStrings_;
  bool ignoreCase_;
  const NumberTexts* numbers_;
};

}  // namespace Ruvex::Mcp
