/*
 * Scans the attribute list linearly for each lookup, replacement or removal, taking an attribute
 * as a match when its prefix is empty and its local name is equal.
 */
#include "Ruvex.Excel/Painting/Package/XmlAttr.h"

namespace Ruvex::Excel {

const std::string* FindValue(const XmlAttrList& list, std::string_view local) {
  for (const XmlAttr& a : list) {
    if (a.Prefix.empty() && a.Local == local) return &a.Value;
  }
  return nullptr;
}

void SetAttr(XmlAttrList& list, std::string_view local, std::string_view value) {
  for (XmlAttr& a : list) {
    if (a.Prefix.empty() && a.Local == local) {
      // Cleared so that the replaced attribute ends up in no namespace, as an appended one does.
      a.Ns.clear();
      a.Value = value;
      return;
    }
  }
  list.push_back(XmlAttr{{}, std::string(local), {}, std::string(value)});
}

void RemoveAttr(XmlAttrList& list, std::string_view local) {
  std::erase_if(list, [&](const XmlAttr& a) { return a.Prefix.empty() && a.Local == local; });
}

}  // namespace Ruvex::Excel
