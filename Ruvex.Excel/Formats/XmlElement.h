#pragma once
// A small read-mostly XML element tree for the parts that are loaded whole or
// streamed one element at a time: elements with namespace and local name,
// attributes (namespace declarations included, flagged) and mixed content in
// document order. Whitespace-only text between tags is dropped unless
// xml:space="preserve" is in force, as a reader that ignores insignificant
// whitespace would.

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "Ruvex.Excel/Formats/XmlSaxParser.h"

namespace Ruvex::Excel::Formats {

class ByteSource;

struct XmlAttribute {
  std::string LocalName;     // for a namespace declaration: its prefix, or "xmlns"
  std::string NamespaceUri;  // empty when none
  std::string Prefix;
  std::string Value;
  bool IsNamespaceDeclaration = false;
};

class XmlElement {
 public:
  struct Node {
    std::unique_ptr<XmlElement> Element;  // null for a text node
    std::string Text;
  };

  std::string LocalName;
  std::string NamespaceUri;
  std::string Prefix;
  std::vector<XmlAttribute> Attributes;
  std::vector<Node> Nodes;
  XmlElement* Parent = nullptr;

  // Attribute without a namespace, by local name; null when absent.
  const std::string* Attr(std::string_view localName) const noexcept;
  // First attribute with this local name in any namespace (not a declaration).
  const XmlAttribute* AttrAnyNamespace(std::string_view localName) const noexcept;
  const XmlAttribute* Attr(std::string_view localName, std::string_view namespaceUri) const noexcept;

  const XmlElement* FirstChild(std::string_view localName) const noexcept;
  std::vector<const XmlElement*> Children(std::string_view localName) const;
  std::vector<const XmlElement*> ChildElements() const;
  // Every descendant with this local name, in document order (nested ones too).
  std::vector<const XmlElement*> Descendants(std::string_view localName) const;
  const XmlElement* FirstDescendant(std::string_view localName) const;
  // Concatenated text of the element and all its descendants.
  std::string Text() const;
  void AppendText(std::string& out) const;
};

// Child walks that keep the constness of the tree they are given.
template <class Element, class F>
void ForEachChildElement(Element& parent, F&& f) {
  for (auto& node : parent.Nodes)
    if (node.Element) f(static_cast<Element*>(node.Element.get()));
}

template <class Element>
Element* FirstChildElement(Element& parent, std::string_view namespaceUri, std::string_view localName) {
  for (auto& node : parent.Nodes)
    if (node.Element && node.Element->LocalName == localName && node.Element->NamespaceUri == namespaceUri)
      return node.Element.get();
  return nullptr;
}

struct XmlTreeLimits {
  std::size_t MaxNodes = 4'000'000;
  std::size_t MaxTextBytes = 256u << 20;
};

// Builds trees from SAX events. Used whole (one document) or to capture single
// elements out of a stream. A tree that is written back keeps the white space
// that is an element's whole content (`<a:t> </a:t>`), which is text, not
// layout.
class XmlTreeBuilder {
 public:
  explicit XmlTreeBuilder(XmlTreeLimits limits = {}, bool keepLeafWhitespace = false)
      : limits_(limits), keepLeafWhitespace_(keepLeafWhitespace) {}
  void Start(const char* localName, const char* prefix, const char* uri, const XmlNamespaces& namespaces,
             const XmlAttributes& attributes);
  // True when the element that closed was the root of the tree being built.
  bool End();
  void Characters(std::string_view text);
  bool Building() const noexcept { return current_ != nullptr; }
  std::unique_ptr<XmlElement> TakeRoot() { return std::move(root_); }

 private:
  void FlushText(bool atEnd = false);

  XmlTreeLimits limits_;
  bool keepLeafWhitespace_ = false;
  std::unique_ptr<XmlElement> root_;
  XmlElement* current_ = nullptr;
  std::vector<bool> preserve_;
  std::string pending_;
  std::size_t nodes_ = 0;
  std::size_t textBytes_ = 0;
};

// Loads a whole document; null root when the document has none (cannot happen
// for well-formed XML, which has exactly one).
std::unique_ptr<XmlElement> LoadXmlTree(ByteSource& source, XmlTreeLimits limits = {});
std::unique_ptr<XmlElement> LoadXmlTree(std::string_view bytes, XmlTreeLimits limits = {});

// Streams a document and hands every element with the given local name (any
// namespace), read with its subtree, to `visit`; an element nested inside one
// handed out is not handed out again.
void StreamXmlElements(ByteSource& source, std::string_view localName,
                       const std::function<void(const XmlElement&)>& visit, XmlTreeLimits limits = {});

}  // namespace Ruvex::Excel::Formats
