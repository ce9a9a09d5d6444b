#pragma once
// The small parts of a package that the painter changes whole (workbook,
// styles, content types, relationships, tables) are loaded as element trees,
// edited and written back. These are the loading, editing and writing helpers
// over Formats::XmlElement. Whitespace-only text between elements is not kept
// (white space that is an element's whole content is),
// nor are comments; names keep their prefixes, and an element made here gets
// a prefix bound to its namespace when it is written.

#include <cstddef>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "Ruvex.Excel/Formats/XmlElement.h"
#include "Ruvex.Excel/Formats/XmlSaxParser.h"
#include "Ruvex.Excel/Formats/XmlStreamWriter.h"

namespace Ruvex::Excel {

using Formats::XmlElement;

struct XmlDocument {
  Formats::XmlDeclaration Declaration;
  std::unique_ptr<XmlElement> Root;  // null for a document made empty
};

class XmlDom {
 public:
  // Malformed XML raises Formats::XmlParseException.
  static XmlDocument Load(std::string_view bytes);
  static XmlDocument Load(Formats::ByteSource& source);

  static std::unique_ptr<XmlElement> NewElement(std::string_view namespaceUri, std::string_view localName);
  static std::unique_ptr<XmlElement> Copy(const XmlElement& element);

  // Children by local name in one namespace (any namespace for a null one).
  static XmlElement* Child(XmlElement& parent, std::string_view localName, const std::string* namespaceUri);
  static std::vector<XmlElement*> Children(XmlElement& parent, std::string_view localName,
                                           const std::string* namespaceUri);
  static std::vector<XmlElement*> ChildElements(XmlElement& parent);
  // Every descendant with this local name in document order (any namespace).
  static std::vector<XmlElement*> Descendants(XmlElement& root, std::string_view localName);
  // Node position of a child element in its parent, or npos.
  static std::size_t NodeIndex(const XmlElement& parent, const XmlElement& child);

  static XmlElement& Append(XmlElement& parent, std::unique_ptr<XmlElement> child);
  static XmlElement& Insert(XmlElement& parent, std::size_t nodeIndex, std::unique_ptr<XmlElement> child);
  // Removes the child elements for which `remove` holds; returns how many.
  static std::size_t RemoveChildren(XmlElement& parent, const std::function<bool(const XmlElement&)>& remove);

  // Attributes without a namespace, by local name.
  static void SetAttr(XmlElement& element, std::string_view localName, std::string_view value);
  static bool RemoveAttr(XmlElement& element, std::string_view localName);

  static void Write(Formats::XmlStreamWriter& writer, const XmlElement& element);
  // The declaration (version, encoding UTF-8, the document's standalone
  // value) and the root; no byte-order mark, no indentation.
  static void Save(const XmlDocument& document, Formats::XmlOutput& output);
  static std::string SaveToString(const XmlDocument& document);
};

}  // namespace Ruvex::Excel
