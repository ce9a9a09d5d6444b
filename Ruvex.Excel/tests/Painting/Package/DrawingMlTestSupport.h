#pragma once
// Helpers of the tests that look into painted DrawingML: child names, the
// fill of a shape, an element at a path of child names.

#include <initializer_list>
#include <string>
#include <string_view>
#include <vector>

#include "Ruvex.Excel/Formats/XmlElement.h"

namespace Ruvex::Excel::DrawingMlTesting {

using Formats::XmlElement;

inline std::vector<std::string> ChildNames(const XmlElement* e) {
  std::vector<std::string> names;
  if (e)
    for (const XmlElement* c : e->ChildElements()) names.push_back(c->LocalName);
  return names;
}

// "RRGGBB" or "RRGGBB/alpha" for a solid fill, "none", "picture", "" when the
// element has no fill, "<none>" for no element.
inline std::string FillOf(const XmlElement* properties) {
  if (!properties) return "<none>";
  if (properties->FirstChild("noFill")) return "none";
  if (properties->FirstChild("blipFill")) return "picture";
  const XmlElement* solid = properties->FirstChild("solidFill");
  const XmlElement* color = solid ? solid->FirstChild("srgbClr") : nullptr;
  if (!color) return "";
  const XmlElement* alpha = color->FirstChild("alpha");
  return *color->Attr("val") + (alpha ? "/" + *alpha->Attr("val") : "");
}

inline std::string LineOf(const XmlElement* properties) {
  const XmlElement* line = properties ? properties->FirstChild("ln") : nullptr;
  return line ? FillOf(line) : "";
}

// The element at a path of local names, each step the first child of that name.
inline const XmlElement* At(const XmlElement& from, std::initializer_list<std::string_view> path) {
  const XmlElement* e = &from;
  for (std::string_view step : path) {
    e = e->FirstChild(step);
    if (!e) return nullptr;
  }
  return e;
}

}  // namespace Ruvex::Excel::DrawingMlTesting
