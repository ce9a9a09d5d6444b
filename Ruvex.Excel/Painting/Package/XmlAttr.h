#pragma once
// The attribute list of an element in the streaming rewrite: what handlers
// edit before writing a start tag. Lookups and edits only ever match
// unprefixed attributes, so a namespace-qualified attribute of the same local
// name is left alone; attributes made here are unprefixed, in no namespace.

#include <string>
#include <string_view>
#include <vector>

namespace Ruvex::Excel {

struct XmlAttr {
  std::string Prefix;
  std::string Local;
  std::string Ns;
  std::string Value;

  friend bool operator==(const XmlAttr&, const XmlAttr&) = default;
};

using XmlAttrList = std::vector<XmlAttr>;

// The value of the first unprefixed attribute with that local name, or null.
const std::string* FindValue(const XmlAttrList& list, std::string_view local);
// Replaces the first unprefixed attribute of that name in place, or appends one.
void SetAttr(XmlAttrList& list, std::string_view local, std::string_view value);
// Removes every unprefixed attribute of that name.
void RemoveAttr(XmlAttrList& list, std::string_view local);

}  // namespace Ruvex::Excel
