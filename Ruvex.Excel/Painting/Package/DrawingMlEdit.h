#pragma once
// Namespace-aware lookups and placed insertions on element trees, shared by
// the painters that edit DrawingML (charts, drawings, legends): children and
// descendants by namespace and local name, the six fill elements, insertion
// after the last of some siblings, and the optional integer `val` that chart
// markup carries.

#include <functional>
#include <memory>
#include <optional>
#include <string_view>
#include <vector>

#include "Ruvex.Excel/Formats/XmlElement.h"

namespace Ruvex::Excel::DrawingMlEdit {

using Formats::XmlElement;

bool Is(const XmlElement& e, std::string_view ns, std::string_view local) noexcept;
XmlElement* Child(XmlElement& parent, std::string_view ns, std::string_view local) noexcept;
std::vector<XmlElement*> Children(XmlElement& parent, std::string_view ns, std::string_view local);
std::vector<XmlElement*> ChildElements(XmlElement& parent);
// Every descendant (not the element itself) in document order.
std::vector<XmlElement*> Descendants(XmlElement& root, std::string_view ns, std::string_view local);

// solidFill, gradFill, pattFill, grpFill, blipFill or noFill of the DrawingML main namespace.
bool IsFill(const XmlElement& e) noexcept;
std::vector<XmlElement*> FillChildren(XmlElement& parent);

// A new element in `ns`; written under whatever prefix the document binds to
// it, else declaring the namespace's usual prefix.
std::unique_ptr<XmlElement> New(std::string_view ns, std::string_view local);
// "a", "c", "xdr", ... for the namespaces the painters write; empty for others.
std::string_view ConventionalPrefix(std::string_view ns);
// An element of the DrawingML main namespace with one `val` attribute.
std::unique_ptr<XmlElement> NewWithVal(std::string_view local, std::string_view val);
// solidFill holding srgbClr of `rgb`, with an alpha child when given.
std::unique_ptr<XmlElement> SolidFill(std::string_view rgb, std::optional<std::string_view> alpha = std::nullopt);

// Node index of a child element in its parent (npos when it is none).
std::size_t IndexOf(const XmlElement& parent, const XmlElement& child) noexcept;
// Inserts right after the last child element for which `after` holds, or
// as the first child when none does.
XmlElement& InsertAfterLast(XmlElement& parent, std::unique_ptr<XmlElement> child,
                            const std::function<bool(const XmlElement&)>& after);
XmlElement& InsertAt(XmlElement& parent, std::size_t nodeIndex, std::unique_ptr<XmlElement> child);
XmlElement& Append(XmlElement& parent, std::unique_ptr<XmlElement> child);
void Remove(XmlElement& parent, const std::function<bool(const XmlElement&)>& remove);
void RemoveAllNodes(XmlElement& e);

// Puts a shape's fill in place: instead of its fill children when it has
// any, else right after its prstGeom, else custGeom, else xfrm, else first.
void PlaceFill(XmlElement& shapeProperties, std::unique_ptr<XmlElement> fill);
// The shape's `ln`, made right after its last fill child (or last) when missing.
XmlElement& LineAfterFills(XmlElement& shapeProperties);

// Attribute without a namespace.
void SetAttr(XmlElement& e, std::string_view local, std::string_view value);

// The integer `val` of an element; none when the element or the attribute is
// missing. A value that is present but not an integer raises FormatException.
std::optional<int> OptionalIntVal(const XmlElement* e);

}  // namespace Ruvex::Excel::DrawingMlEdit
