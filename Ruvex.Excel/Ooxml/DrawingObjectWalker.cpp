/*
 * Walks a drawing tree from its anchors down and lists the objects or chart frames found, in
 * document order. Recursive templates do the work once for read-only and editable trees, and the
 * public overloads only choose the element type. Objects and chart frames are separate walks with
 * different rules on groups, namespaces and alternate content. The results point into the tree, so
 * it must outlive them. The remaining methods answer questions about a single frame or text run.
 */
#include "Ruvex.Excel/Ooxml/DrawingObjectWalker.h"

#include "Ruvex.Core/Common/ArgumentErrors.h"
#include "Ruvex.Excel/Ooxml/DrawingNamespaces.h"

namespace Ruvex::Excel {

using Core::Model::SheetObjectKind;
using Formats::XmlElement;
namespace Ns = DrawingNamespaces;

namespace {

bool Is(const XmlElement& e, std::string_view ns, std::string_view local) {
  return e.LocalName == local && e.NamespaceUri == ns;
}

bool IsAnyOf(std::string_view local, std::initializer_list<std::string_view> names) {
  for (std::string_view n : names)
    if (local == n) return true;
  return false;
}

// The "uri" attribute of a:graphic/a:graphicData, or null.
const std::string* GraphicDataUri(const XmlElement& frame) {
  const XmlElement* graphic = FirstChildElement(frame, Ns::A, "graphic");
  const XmlElement* data = graphic ? FirstChildElement(*graphic, Ns::A, "graphicData") : nullptr;
  return data ? data->Attr("uri") : nullptr;
}

bool IsDiagramFrame(const XmlElement& frame) {
  const std::string* uri = GraphicDataUri(frame);
  // Guards the substr below, as "/diagram" is eight characters long. Only this ending is compared,
  // with ASCII letters in any case.
  if (!uri || uri->size() < 8) return false;
  std::string tail = uri->substr(uri->size() - 8);
  for (char& c : tail) c = (c >= 'A' && c <= 'Z') ? static_cast<char>(c + 32) : c;
  return tail == "/diagram";
}

template <class Element>
void WalkObject(Element* anchor, Element* e, std::string_view ns, std::vector<WalkedObject<Element>>& out) {
  // An element of another namespace is dropped with all it contains, so alternate content is not
  // entered here, unlike in the chart walk.
  if (e->NamespaceUri != ns) return;
  if (e->LocalName == "sp") {
    out.push_back({anchor, e, SheetObjectKind::Shape});
  } else if (e->LocalName == "cxnSp") {
    out.push_back({anchor, e, SheetObjectKind::Connector});
  } else if (e->LocalName == "pic") {
    out.push_back({anchor, e, SheetObjectKind::Picture});
  } else if (e->LocalName == "grpSp") {
    // The group itself is not listed, only its members, and nested groups are flattened the same
    // way.
    ForEachChildElement(*e, [&](Element* child) { WalkObject(anchor, child, ns, out); });
  } else if (e->LocalName == "graphicFrame" && IsDiagramFrame(*e)) {
    // Other graphic frames, charts among them, are not objects of this walk.
    out.push_back({anchor, e, SheetObjectKind::SmartArt});
  }
}

template <class Element>
std::vector<WalkedObject<Element>> EnumerateIn(Element* root, std::string_view ns) {
  if (!root) throw Core::Common::ArgumentNullException("root");
  std::vector<WalkedObject<Element>> out;
  ForEachChildElement(*root, [&](Element* anchor) {
    // Anchors are matched by local name alone, which lets one list serve both sheet drawings and
    // chart drawings. The namespace test falls on the objects inside them.
    if (!IsAnyOf(anchor->LocalName,
                 {"twoCellAnchor", "oneCellAnchor", "absoluteAnchor", "relSizeAnchor", "absSizeAnchor"}))
      return;
    ForEachChildElement(*anchor, [&](Element* child) { WalkObject(anchor, child, ns, out); });
  });
  return out;
}

template <class Element>
std::vector<WalkedObject<Element>> EnumerateMetroIn(Element* root) {
  if (!root) throw Core::Common::ArgumentNullException("root");
  // Also decided by local name only. With an "object" root there is no anchor level, so its
  // children are walked directly and carry the root as their anchor.
  if (root->LocalName != "object") return EnumerateIn(root, Ns::Xdr);
  std::vector<WalkedObject<Element>> out;
  ForEachChildElement(*root, [&](Element* child) { WalkObject(root, child, Ns::Xdr, out); });
  return out;
}

template <class Element>
void WalkChart(Element* anchor, Element* e, std::vector<WalkedChartFrame<Element>>& out) {
  if (Is(*e, Ns::Mc, "AlternateContent")) {
    // Only the first choice; the fallback repeats the same chart for old readers.
    if (Element* choice = FirstChildElement(*e, Ns::Mc, "Choice"))
      ForEachChildElement(*choice, [&](Element* child) { WalkChart(anchor, child, out); });
  } else if (Is(*e, Ns::Xdr, "grpSp")) {
    // Each child goes back through WalkChart, so groups and alternate content may be nested in
    // each other to any depth.
    ForEachChildElement(*e, [&](Element* child) { WalkChart(anchor, child, out); });
  } else if (Is(*e, Ns::Xdr, "graphicFrame")) {
    const std::string* uri = GraphicDataUri(*e);
    // The uri must match the classic chart or chartex namespace exactly, including case. A frame
    // with any other uri, or none, is left out and takes no place in the order.
    if (uri && (*uri == Ns::C || *uri == Ns::Cx)) out.push_back({anchor, e});
  }
}

template <class Element>
std::vector<WalkedChartFrame<Element>> EnumerateChartsIn(Element* root) {
  if (!root) throw Core::Common::ArgumentNullException("wsDrRoot");
  std::vector<WalkedChartFrame<Element>> out;
  ForEachChildElement(*root, [&](Element* anchor) {
    // The relative and absolute size anchors of chart drawings are not accepted here, since charts
    // are sought only among spreadsheet-drawing elements.
    if (!IsAnyOf(anchor->LocalName, {"twoCellAnchor", "oneCellAnchor", "absoluteAnchor"})) return;
    ForEachChildElement(*anchor, [&](Element* child) { WalkChart(anchor, child, out); });
  });
  return out;
}

}  // namespace

std::vector<WalkedObject<const XmlElement>> DrawingObjectWalker::Enumerate(const XmlElement* root,
                                                                           std::string_view objectNamespace) {
  return EnumerateIn(root, objectNamespace);
}

std::vector<WalkedObject<XmlElement>> DrawingObjectWalker::Enumerate(XmlElement* root,
                                                                     std::string_view objectNamespace) {
  return EnumerateIn(root, objectNamespace);
}

std::vector<WalkedObject<const XmlElement>> DrawingObjectWalker::EnumerateMetro(const XmlElement* root) {
  return EnumerateMetroIn(root);
}

std::vector<WalkedObject<XmlElement>> DrawingObjectWalker::EnumerateMetro(XmlElement* root) {
  return EnumerateMetroIn(root);
}

std::vector<WalkedChartFrame<const XmlElement>> DrawingObjectWalker::EnumerateCharts(const XmlElement* root) {
  return EnumerateChartsIn(root);
}

std::vector<WalkedChartFrame<XmlElement>> DrawingObjectWalker::EnumerateCharts(XmlElement* root) {
  return EnumerateChartsIn(root);
}

std::optional<std::string> DrawingObjectWalker::ChartRelIdOf(const XmlElement& frame) {
  const XmlElement* graphic = FirstChildElement(frame, Ns::A, "graphic");
  const XmlElement* data = graphic ? FirstChildElement(*graphic, Ns::A, "graphicData") : nullptr;
  if (!data) return std::nullopt;
  // A classic chart element is preferred, and a chartex one is looked for only when there is none.
  const XmlElement* chart = FirstChildElement(*data, Ns::C, "chart");
  if (!chart) chart = FirstChildElement(*data, Ns::Cx, "chart");
  if (!chart) return std::nullopt;
  // The id must be in the relationships namespace; a plain "id" attribute does not count. A frame
  // that lacks any step on the way to it gives nullopt.
  const Formats::XmlAttribute* id = chart->Attr("id", Ns::R);
  if (!id) return std::nullopt;
  return id->Value;
}

bool DrawingObjectWalker::IsChartEx(const XmlElement& frame) {
  const std::string* uri = GraphicDataUri(frame);
  return uri && *uri == Ns::Cx;
}

bool DrawingObjectWalker::RunHasStrike(const XmlElement& text, const XmlElement& paragraph) {
  const XmlElement* run = &text;
  // Climbs from the text to the ancestor directly below the paragraph, which is the run or field
  // that carries the properties. The comparison is by address, so paragraph must be the actual
  // ancestor in the same tree, not a copy.
  while (run->Parent != &paragraph) {
    // The top of the tree was reached without meeting the paragraph, so the text is not inside it
    // and counts as not struck.
    if (!run->Parent) return false;
    run = run->Parent;
  }
  const XmlElement* props = FirstChildElement(*run, Ns::A, "rPr");
  const std::string* strike = props ? props->Attr("strike") : nullptr;
  // Only the run's own properties are consulted. A missing attribute and any other value, such as
  // "noStrike", both mean not struck.
  return strike && (*strike == "sngStrike" || *strike == "dblStrike");
}

}  // namespace Ruvex::Excel
