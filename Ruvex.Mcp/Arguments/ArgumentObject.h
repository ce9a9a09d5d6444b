#pragma once
// Reads the members of an argument object that the argument check has passed:
// a key matches exactly, else ignoring case (the check accepts both), and a
// JSON null counts as absent. A value of the wrong kind here means the check
// let it through: std::invalid_argument naming the key.

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "Ruvex.Mcp/Protocol/NumberTexts.h"

namespace Ruvex::Mcp {

class ArgumentObject {
 public:
  // Null, or a JSON value that is no object: no member at all.
  explicit ArgumentObject(const Json* object) : object_(object && object->is_object() ? object : nullptr) {}

  const Json* Member(std::string_view key) const;
  std::optional<bool> Boolean(std::string_view key) const;
  // Members in the order sent, as (key, value) with null values skipped.
  std::vector<std::pair<std::string, const Json*>> Members() const;

 private:
  const Json* object_;
};

}  // namespace Ruvex::Mcp
