/*
 * Edits a styles tree in place so that colours of the source cannot be mistaken for marks. It
 * works through fonts, fills and borders first and number formats last. Entries of these lists are
 * emptied or changed but not removed, because cell formats refer to them by position. A document
 * without a root is left alone.
 */
#include "Ruvex.Excel/Painting/Package/StylesColorCleaner.h"

#include <map>
#include <set>
#include <string>

#include "Ruvex.Excel/Painting/Package/NumberFormatColor.h"

namespace Ruvex::Excel {

namespace {

std::vector<XmlElement*> Items(XmlElement& root, const char* container, const char* item) {
  XmlElement* c = XmlDom::Child(root, container, &root.NamespaceUri);
  return c ? XmlDom::Children(*c, item, &root.NamespaceUri) : std::vector<XmlElement*>{};
}

bool Named(const XmlElement& e, const char* name) { return e.LocalName == name; }

}  // namespace

void StylesColorCleaner::Clean(XmlDocument& stylesDoc) {
  if (!stylesDoc.Root) return;
  XmlElement& root = *stylesDoc.Root;

  for (XmlElement* font : Items(root, "fonts", "font")) {
    XmlDom::RemoveChildren(*font, [](const XmlElement& e) { return Named(e, "color"); });
  }
  for (XmlElement* fill : Items(root, "fills", "fill")) {
    // A solid fill goes as a whole, since it is nothing but its colour. Another pattern, such as
    // gray125, stays and loses only its colour elements in the loop below.
    XmlDom::RemoveChildren(*fill, [](const XmlElement& e) {
      if (Named(e, "gradientFill")) return true;
      if (!Named(e, "patternFill")) return false;
      const std::string* type = e.Attr("patternType");
      return type && *type == "solid";
    });
    for (XmlElement* pattern : XmlDom::Children(*fill, "patternFill", &root.NamespaceUri)) {
      XmlDom::RemoveChildren(*pattern, [](const XmlElement& e) { return Named(e, "fgColor") || Named(e, "bgColor"); });
    }
    // A fill left empty shows nothing either way, but some readers refuse an
    // empty fill element; an empty pattern says the same to all of them.
    if (XmlDom::ChildElements(*fill).empty())
      XmlDom::Append(*fill, XmlDom::NewElement(root.NamespaceUri, "patternFill"));
  }
  for (XmlElement* border : Items(root, "borders", "border")) {
    for (const char* side : {"left", "right", "top", "bottom", "diagonal"}) {
      for (XmlElement* edge : XmlDom::Children(*border, side, &root.NamespaceUri)) {
        XmlDom::RemoveChildren(*edge, [](const XmlElement& e) { return Named(e, "color"); });
      }
    }
  }

  // Ids the part defines itself are gathered before the formats are visited, since such a
  // definition overrides the built-in meaning. A format with id 38 is changed to 37 unless the
  // part has its own numFmt 38.
  std::set<std::string> ownIds;
  for (XmlElement* numFmt : Items(root, "numFmts", "numFmt")) {
    const std::string* id = numFmt->Attr("numFmtId");
    ownIds.insert(id ? *id : std::string());
    if (const std::string* code = numFmt->Attr("formatCode")) {
      if (auto stripped = NumberFormatColor::Strip(*code)) XmlDom::SetAttr(*numFmt, "formatCode", *stripped);
    }
  }
  static const std::map<std::string, std::string> kPlainTwin{{"6", "5"}, {"8", "7"}, {"38", "37"}, {"40", "39"}};
  for (const char* container : {"cellXfs", "cellStyleXfs"}) {
    for (XmlElement* xf : Items(root, container, "xf")) {
      // A format without an id uses the general format, which has no colour.
      const std::string* id = xf->Attr("numFmtId");
      if (!id || ownIds.contains(*id)) continue;
      if (auto it = kPlainTwin.find(*id); it != kPlainTwin.end()) XmlDom::SetAttr(*xf, "numFmtId", it->second);
    }
  }
}

}  // namespace Ruvex::Excel
