#pragma once
// Relationship types are told apart by their last path segment, so that the
// transitional and the Microsoft forms of a type both match.

#include <optional>
#include <string>
#include <string_view>

namespace Ruvex::Excel {

inline bool RelationshipTypeEndsWith(const std::optional<std::string>& type, std::string_view suffix) {
  return type && std::string_view(*type).ends_with(suffix);
}

}  // namespace Ruvex::Excel
