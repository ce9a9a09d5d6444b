/*
 * Looks up members in a borrowed JSON object and hands out pointers into it, usable only while
 * that object lives unchanged. Boolean goes through Member, so absent and null both give nullopt
 * before the type is checked.
 */
#include "Ruvex.Mcp/Arguments/ArgumentObject.h"

#include <stdexcept>

#include "Ruvex.Core/Text/CaseFolding.h"

namespace Ruvex::Mcp {

const Json* ArgumentObject::Member(std::string_view key) const {
  if (!object_) return nullptr;
  const Json* found = nullptr;
  // An exact match wins even when null: with "Path" null and "path" true, asking for "Path" finds
  // nothing.
  if (const auto exact = object_->find(key); exact != object_->end()) {
    found = &*exact;
  } else {
    for (auto member = object_->begin(); member != object_->end(); ++member)
      if (Core::Text::CompareOrdinalIgnoreCase(member.key(), key) == 0) {
        found = &*member;
        break;
      }
  }
  return found && !found->is_null() ? found : nullptr;
}

std::optional<bool> ArgumentObject::Boolean(std::string_view key) const {
  const Json* value = Member(key);
  if (!value) return std::nullopt;
  if (!value->is_boolean()) throw std::invalid_argument("argument member '" + std::string(key) + "' is no boolean");
  return value->get<bool>();
}

std::vector<std::pair<std::string, const Json*>> ArgumentObject::Members() const {
  std::vector<std::pair<std::string, const Json*>> members;
  if (!object_) return members;
  for (auto member = object_->begin(); member != object_->end(); ++member)
    if (!member->is_null()) members.emplace_back(member.key(), &*member);
  return members;
}

}  // namespace Ruvex::Mcp
