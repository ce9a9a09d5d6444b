/*
 * Edits DrawingML element trees through the generic XmlDom calls, adding namespace checks and the
 * sibling positions that the markup's child order asks for. Lookups hand out raw pointers while
 * the tree keeps ownership; a new element travels as a unique_ptr until an insertion moves it into
 * a parent's Nodes. PlaceFill and LineAfterFills combine these pieces: they find the fill
 * children, turn them into node indexes and insert relative to those. Indexes count the entries of
 * Nodes, including those that hold no element.
 */
#include "Ruvex.Excel/Painting/Package/DrawingMlEdit.h"

#include <array>
#include <charconv>
#include <string>

#include "Ruvex.Core/Common/FormatException.h"
#include "Ruvex.Core/Text/Trim.h"
#include "Ruvex.Excel/Ooxml/DrawingNamespaces.h"
#include "Ruvex.Excel/Painting/Package/XmlDom.h"

namespace Ruvex::Excel::DrawingMlEdit {

namespace Ns = DrawingNamespaces;

namespace {
// Records a match before searching its children, which gives document order, and goes on below a
// match, so an element nested in another of the same name is found too.
void CollectDescendantsIn(XmlElement& e, std::string_view ns, std::string_view local, std::vector<XmlElement*>& out) {
  for (auto& n : e.Nodes) {
    if (!n.Element) continue;
    if (Is(*n.Element, ns, local)) out.push_back(n.Element.get());
    CollectDescendantsIn(*n.Element, ns, local, out);
  }
}
}  // namespace

bool Is(const XmlElement& e, std::string_view ns, std::string_view local) noexcept {
  return e.LocalName == local && e.NamespaceUri == ns;
}

XmlElement* Child(XmlElement& parent, std::string_view ns, std::string_view local) noexcept {
  for (auto& n : parent.Nodes)
    if (n.Element && Is(*n.Element, ns, local)) return n.Element.get();
  return nullptr;
}

std::vector<XmlElement*> Children(XmlElement& parent, std::string_view ns, std::string_view local) {
  std::vector<XmlElement*> out;
  for (auto& n : parent.Nodes)
    if (n.Element && Is(*n.Element, ns, local)) out.push_back(n.Element.get());
  return out;
}

std::vector<XmlElement*> ChildElements(XmlElement& parent) { return XmlDom::ChildElements(parent); }

std::vector<XmlElement*> Descendants(XmlElement& root, std::string_view ns, std::string_view local) {
  std::vector<XmlElement*> out;
  CollectDescendantsIn(root, ns, local, out);
  return out;
}

bool IsFill(const XmlElement& e) noexcept {
  static constexpr std::array<std::string_view, 6> kFills = {"noFill",   "solidFill", "gradFill",
                                                             "blipFill", "pattFill",  "grpFill"};
  // Without the namespace test, a solidFill of some other vocabulary would pass for a shape fill.
  if (e.NamespaceUri != Ns::A) return false;
  for (std::string_view f : kFills)
    if (e.LocalName == f) return true;
  return false;
}

std::vector<XmlElement*> FillChildren(XmlElement& parent) {
  std::vector<XmlElement*> out;
  for (auto& n : parent.Nodes)
    if (n.Element && IsFill(*n.Element)) out.push_back(n.Element.get());
  return out;
}

std::unique_ptr<XmlElement> New(std::string_view ns, std::string_view local) {
  auto e = XmlDom::NewElement(ns, local);
  e->Prefix = ConventionalPrefix(ns);
  return e;
}

std::string_view ConventionalPrefix(std::string_view ns) {
  static constexpr std::pair<std::string_view, std::string_view> kPrefixes[] = {
      {Ns::A, "a"},
      {Ns::C, "c"},
      {Ns::Cx, "cx"},
      {Ns::Xdr, "xdr"},
      {Ns::Cdr, "cdr"},
      {Ns::Dgm, "dgm"},
      {Ns::Dsp, "dsp"},
      {"urn:schemas-microsoft-com:vml", "v"},
      {"urn:schemas-microsoft-com:office:excel", "x"}};
  for (const auto& [uri, prefix] : kPrefixes)
    if (uri == ns) return prefix;
  return {};
}

std::unique_ptr<XmlElement> NewWithVal(std::string_view local, std::string_view val) {
  auto e = New(Ns::A, local);
  XmlDom::SetAttr(*e, "val", val);
  return e;
}

std::unique_ptr<XmlElement> SolidFill(std::string_view rgb, std::optional<std::string_view> alpha) {
  auto fill = New(Ns::A, "solidFill");
  XmlElement& color = XmlDom::Append(*fill, NewWithVal("srgbClr", rgb));
  if (alpha) XmlDom::Append(color, NewWithVal("alpha", *alpha));
  return fill;
}

// Compares addresses, not contents, so `child` must be the very element that `parent` holds.
// PlaceFill and LineAfterFills pass children they have just looked up, which is why they use the
// result without testing for npos.
std::size_t IndexOf(const XmlElement& parent, const XmlElement& child) noexcept {
  for (std::size_t i = 0; i < parent.Nodes.size(); ++i)
    if (parent.Nodes[i].Element.get() == &child) return i;
  return static_cast<std::size_t>(-1);
}

XmlElement& InsertAfterLast(XmlElement& parent, std::unique_ptr<XmlElement> child,
                            const std::function<bool(const XmlElement&)>& after) {
  std::size_t at = 0;
  // The scan does not stop at a match: with [xfrm, solidFill, ln] and a predicate accepting the
  // first two, `at` ends at 2 and the child lands before ln.
  for (std::size_t i = 0; i < parent.Nodes.size(); ++i)
    if (parent.Nodes[i].Element && after(*parent.Nodes[i].Element)) at = i + 1;
  return XmlDom::Insert(parent, at, std::move(child));
}

XmlElement& InsertAt(XmlElement& parent, std::size_t nodeIndex, std::unique_ptr<XmlElement> child) {
  return XmlDom::Insert(parent, nodeIndex, std::move(child));
}

XmlElement& Append(XmlElement& parent, std::unique_ptr<XmlElement> child) {
  return XmlDom::Append(parent, std::move(child));
}

void Remove(XmlElement& parent, const std::function<bool(const XmlElement&)>& remove) {
  XmlDom::RemoveChildren(parent, remove);
}

void RemoveAllNodes(XmlElement& e) { e.Nodes.clear(); }

void PlaceFill(XmlElement& shapeProperties, std::unique_ptr<XmlElement> fill) {
  const std::vector<XmlElement*> fills = FillChildren(shapeProperties);
  if (!fills.empty()) {
    // Insertion comes first because the removal would lose the position. `fills` was gathered
    // earlier and does not hold the new element, which therefore survives: [xfrm, solidFill, ln,
    // gradFill] becomes [xfrm, new, ln]. A fill inside ln is no direct child and stays.
    InsertAt(shapeProperties, IndexOf(shapeProperties, *fills.front()), std::move(fill));
    Remove(shapeProperties,
           [&](const XmlElement& e) { return std::find(fills.begin(), fills.end(), &e) != fills.end(); });
    return;
  }
  // Geometry is tried before xfrm because it follows xfrm in a shape's properties; anchoring on
  // xfrm first would put the fill between the two.
  for (std::string_view anchor : {"prstGeom", "custGeom", "xfrm"}) {
    if (XmlElement* after = Child(shapeProperties, Ns::A, anchor)) {
      InsertAt(shapeProperties, IndexOf(shapeProperties, *after) + 1, std::move(fill));
      return;
    }
  }
  InsertAt(shapeProperties, 0, std::move(fill));
}

XmlElement& LineAfterFills(XmlElement& shapeProperties) {
  if (XmlElement* line = Child(shapeProperties, Ns::A, "ln")) return *line;
  const std::vector<XmlElement*> fills = FillChildren(shapeProperties);
  // In [xfrm, prstGeom, solidFill, effectLst] the line gets index 3, after the fill and ahead of
  // the effects.
  const std::size_t at = fills.empty() ? shapeProperties.Nodes.size() : IndexOf(shapeProperties, *fills.back()) + 1;
  return InsertAt(shapeProperties, at, New(Ns::A, "ln"));
}

void SetAttr(XmlElement& e, std::string_view local, std::string_view value) { XmlDom::SetAttr(e, local, value); }

std::optional<int> OptionalIntVal(const XmlElement* e) {
  if (!e) return std::nullopt;
  const std::string* val = e->Attr("val");
  if (!val) return std::nullopt;
  std::string_view text = Core::Text::TrimAsciiSpace(*val);
  // std::from_chars accepts a minus sign but no plus sign, so "+12" would fail without this step.
  if (!text.empty() && text.front() == '+') text.remove_prefix(1);
  int value = 0;
  auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
  // The end check rejects trailing characters: for "3.5" the parse stops at the point with 3, and
  // the exception is raised instead of returning it. Empty text and numbers beyond the range of
  // int end here too.
  if (text.empty() || ec != std::errc() || end != text.data() + text.size())
    throw Core::Common::FormatException("not an integer: '" + *val + "'");
  return value;
}

}  // namespace Ruvex::Excel::DrawingMlEdit
