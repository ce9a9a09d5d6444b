/*
 * Builds an element tree from SAX events, offers edits on it, and writes it back through a stream
 * writer. Loading feeds parser events to a tree builder and takes the finished root from it once
 * parsing has ended. Edits keep two things in step: a parent owns its children through its node
 * list, and a child inserted or copied under a parent points back to it. Writing walks the tree
 * recursively and settles prefixes afresh at each start tag, from the element's own declarations
 * and the scope the writer has open, adding a declaration where no usable prefix exists.
 */
#include "Ruvex.Excel/Painting/Package/XmlDom.h"

#include "Ruvex.Excel/Formats/ByteSource.h"

namespace Ruvex::Excel {

using Formats::XmlAttribute;
using Formats::XmlStreamWriter;

namespace {

// Collects one parse: the declaration goes straight into the document, while element and text
// events go to the builder. The root is not in the document until Load moves it there after
// parsing.
class DocumentHandler final : public Formats::XmlSaxHandler {
 public:
  void StartDocument(const Formats::XmlDeclaration& declaration) override { document.Declaration = declaration; }
  void StartElement(const char* localName, const char* prefix, const char* uri,
                    const Formats::XmlNamespaces& namespaces, const Formats::XmlAttributes& attributes) override {
    builder.Start(localName, prefix, uri, namespaces, attributes);
  }
  void EndElement() override { builder.End(); }
  void Characters(std::string_view text) override { builder.Characters(text); }

  XmlDocument document;
  Formats::XmlTreeBuilder builder{Formats::XmlTreeLimits{}, true};
};

// Visits depth first, adding an element before its own descendants, which gives document order. A
// match is searched as well, so nested elements of the same name are all found; the starting
// element itself is not tested.
void CollectDescendants(XmlElement& e, std::string_view name, std::vector<XmlElement*>& out) {
  for (auto& n : e.Nodes) {
    if (!n.Element) continue;
    if (n.Element->LocalName == name) out.push_back(n.Element.get());
    CollectDescendants(*n.Element, name, out);
  }
}

// The namespace a prefix stands for on this start tag: its own declarations
// first, then the writer's scope.
const std::string* Lookup(const XmlElement& e, const XmlStreamWriter& writer, std::string_view prefix) {
  for (const XmlAttribute& a : e.Attributes) {
    if (!a.IsNamespaceDeclaration) continue;
    // A default declaration has an empty Prefix and so answers to ""; any other declares the
    // prefix held in its LocalName.
    std::string_view declared = a.Prefix.empty() ? std::string_view() : std::string_view(a.LocalName);
    if (declared == prefix) return &a.Value;
  }
  return writer.NamespaceOf(prefix);
}

// A prefix (or "" for the default namespace when `allowDefault`) that stands
// for `uri` on this start tag, or null.
const std::string* FindPrefix(const XmlElement& e, const XmlStreamWriter& writer, const std::string& uri,
                              bool allowDefault) {
  for (const XmlAttribute& a : e.Attributes) {
    if (!a.IsNamespaceDeclaration || a.Value != uri) continue;
    if (a.Prefix.empty()) {
      if (allowDefault) {
        // Static because the caller receives a pointer, which must outlive this call.
        static const std::string none;
        return &none;
      }
      continue;
    }
    return &a.LocalName;
  }
  const std::string* p = writer.PrefixOf(uri);
  if (p && (allowDefault || !p->empty())) {
    // A prefix from the writer's scope may be redeclared on this element. If the writer binds "a"
    // to one namespace and this tag binds "a" to another, Lookup returns the tag's binding and the
    // prefix is refused.
    const std::string* bound = Lookup(e, writer, *p);
    if (bound && *bound == uri) return p;
  }
  return nullptr;
}

// Returns the wanted prefix if nothing in scope uses it, else the first unused one of ns1, ns2 and
// so on: with "x" and "ns1" taken, a wish for "x" gives "ns2". An empty wish starts from "ns", and
// so does "xmlns", which XML does not allow to be declared as a prefix.
std::string FreePrefix(const XmlElement& e, const XmlStreamWriter& writer, const std::string& wanted) {
  std::string prefix = wanted.empty() || wanted == "xmlns" ? std::string("ns") : wanted;
  for (int i = 1; Lookup(e, writer, prefix) != nullptr; ++i) prefix = "ns" + std::to_string(i);
  return prefix;
}

}  // namespace

XmlDocument XmlDom::Load(std::string_view bytes) {
  Formats::MemoryByteSource source(bytes);
  return Load(source);
}

XmlDocument XmlDom::Load(Formats::ByteSource& source) {
  DocumentHandler handler;
  Formats::XmlSaxParser parser(source, handler);
  parser.Parse();
  // The root can be taken only now, when the builder has seen the last end tag; if Parse throws,
  // the partial tree is dropped with the handler.
  handler.document.Root = handler.builder.TakeRoot();
  // The move has to be spelled out: the document is a member of a local, not a local itself, and
  // its unique_ptr root rules out copying.
  return std::move(handler.document);
}

std::unique_ptr<XmlElement> XmlDom::NewElement(std::string_view namespaceUri, std::string_view localName) {
  auto e = std::make_unique<XmlElement>();
  e->LocalName = localName;
  e->NamespaceUri = namespaceUri;
  return e;
}

// Makes a deep copy that shares nothing with the source. Each copied child points to its new
// parent, but the top element's Parent is not set here; Append or Insert sets it when the copy is
// placed.
std::unique_ptr<XmlElement> XmlDom::Copy(const XmlElement& element) {
  auto e = std::make_unique<XmlElement>();
  e->LocalName = element.LocalName;
  e->NamespaceUri = element.NamespaceUri;
  e->Prefix = element.Prefix;
  e->Attributes = element.Attributes;
  e->Nodes.reserve(element.Nodes.size());
  for (const auto& n : element.Nodes) {
    if (n.Element) {
      auto child = Copy(*n.Element);
      child->Parent = e.get();
      e->Nodes.push_back(XmlElement::Node{std::move(child), {}});
    } else {
      e->Nodes.push_back(XmlElement::Node{nullptr, n.Text});
    }
  }
  return e;
}

XmlElement* XmlDom::Child(XmlElement& parent, std::string_view localName, const std::string* namespaceUri) {
  for (auto& n : parent.Nodes) {
    if (n.Element && n.Element->LocalName == localName && (!namespaceUri || n.Element->NamespaceUri == *namespaceUri)) {
      return n.Element.get();
    }
  }
  return nullptr;
}

std::vector<XmlElement*> XmlDom::Children(XmlElement& parent, std::string_view localName,
                                          const std::string* namespaceUri) {
  std::vector<XmlElement*> out;
  for (auto& n : parent.Nodes) {
    if (n.Element && n.Element->LocalName == localName && (!namespaceUri || n.Element->NamespaceUri == *namespaceUri)) {
      out.push_back(n.Element.get());
    }
  }
  return out;
}

std::vector<XmlElement*> XmlDom::ChildElements(XmlElement& parent) {
  std::vector<XmlElement*> out;
  for (auto& n : parent.Nodes) {
    if (n.Element) out.push_back(n.Element.get());
  }
  return out;
}

std::vector<XmlElement*> XmlDom::Descendants(XmlElement& root, std::string_view localName) {
  std::vector<XmlElement*> out;
  CollectDescendants(root, localName, out);
  return out;
}

// Counts text nodes as well as elements, so the result fits Insert's nodeIndex but is not an index
// into ChildElements.
std::size_t XmlDom::NodeIndex(const XmlElement& parent, const XmlElement& child) {
  for (std::size_t i = 0; i < parent.Nodes.size(); ++i) {
    if (parent.Nodes[i].Element.get() == &child) return i;
  }
  return static_cast<std::size_t>(-1);
}

XmlElement& XmlDom::Append(XmlElement& parent, std::unique_ptr<XmlElement> child) {
  return Insert(parent, parent.Nodes.size(), std::move(child));
}

// Takes ownership of a child that must not be null. The returned reference stays valid when the
// node list grows, because the element lives on the heap and only its owning pointer moves.
XmlElement& XmlDom::Insert(XmlElement& parent, std::size_t nodeIndex, std::unique_ptr<XmlElement> child) {
  XmlElement& ref = *child;
  child->Parent = &parent;
  // An index past the end appends, and that includes the not-found value of NodeIndex.
  if (nodeIndex > parent.Nodes.size()) nodeIndex = parent.Nodes.size();
  parent.Nodes.insert(parent.Nodes.begin() + static_cast<std::ptrdiff_t>(nodeIndex),
                      XmlElement::Node{std::move(child), {}});
  return ref;
}

std::size_t XmlDom::RemoveChildren(XmlElement& parent, const std::function<bool(const XmlElement&)>& remove) {
  std::size_t before = parent.Nodes.size();
  // Text nodes stay. Removed elements are destroyed, so pointers to them obtained earlier from
  // Child or Descendants must not be used afterwards.
  std::erase_if(parent.Nodes, [&](const XmlElement::Node& n) { return n.Element && remove(*n.Element); });
  return before - parent.Nodes.size();
}

void XmlDom::SetAttr(XmlElement& element, std::string_view localName, std::string_view value) {
  for (XmlAttribute& a : element.Attributes) {
    // Declarations are passed over, since one that declares the prefix "r" also has the local name
    // "r" and would otherwise be overwritten as if it were an ordinary attribute.
    if (!a.IsNamespaceDeclaration && a.NamespaceUri.empty() && a.LocalName == localName) {
      a.Value = value;
      return;
    }
  }
  XmlAttribute a;
  a.LocalName = localName;
  a.Value = value;
  element.Attributes.push_back(std::move(a));
}

bool XmlDom::RemoveAttr(XmlElement& element, std::string_view localName) {
  return std::erase_if(element.Attributes, [&](const XmlAttribute& a) {
           return !a.IsNamespaceDeclaration && a.NamespaceUri.empty() && a.LocalName == localName;
         }) > 0;
}

// Decides the element's prefix before opening the tag, then writes all declarations ahead of the
// attributes, then the content in node order. The tree itself is not changed: prefixes chosen here
// live only in the output.
void XmlDom::Write(XmlStreamWriter& writer, const XmlElement& e) {
  // The element's own prefix when it stands for its namespace here, else any
  // prefix that does, else a declaration made on this element.
  std::string prefix = e.Prefix;
  bool declare = false;
  const std::string* bound = Lookup(e, writer, prefix);
  if (e.NamespaceUri.empty()) {
    // An element in no namespace cannot carry a prefix. If a non-empty default namespace is in
    // scope, it has to be cancelled with an empty default declaration, or the element would fall
    // into it.
    prefix.clear();
    bound = Lookup(e, writer, "");
    declare = bound && !bound->empty();
  } else if (!bound || *bound != e.NamespaceUri) {
    if (const std::string* other = FindPrefix(e, writer, e.NamespaceUri, true)) {
      prefix = *other;
    } else {
      declare = true;
      const std::string* defaultNs = Lookup(e, writer, "");
      // An unprefixed element may declare its namespace as the default only while no other default
      // is in force. Otherwise, or when it has a prefix, FreePrefix picks a name that does not
      // hide an existing binding: a prefix "x" bound elsewhere becomes "ns1" if that is unused.
      if (!prefix.empty() || (defaultNs && !defaultNs->empty())) prefix = FreePrefix(e, writer, prefix);
    }
  }
  writer.StartElement(prefix, e.LocalName);
  for (const XmlAttribute& a : e.Attributes) {
    if (a.IsNamespaceDeclaration) writer.NamespaceDeclaration(a.Prefix.empty() ? "" : a.LocalName, a.Value);
  }
  if (declare) writer.NamespaceDeclaration(prefix, e.NamespaceUri);
  // A second pass, so that every declaration held by the element is out before an attribute relies
  // on one.
  for (const XmlAttribute& a : e.Attributes) {
    if (a.IsNamespaceDeclaration) continue;
    if (a.NamespaceUri.empty()) {
      writer.Attribute("", a.LocalName, a.Value);
      continue;
    }
    // The default namespace is ruled out because in XML it does not apply to attributes: an
    // unprefixed attribute is in no namespace.
    const std::string* p = FindPrefix(e, writer, a.NamespaceUri, false);
    if (p) {
      // Copied first, since the pointer may lead into the writer's own scope, which the next call
      // works on.
      std::string chosen = *p;
      writer.Attribute(chosen, a.LocalName, a.Value);
    } else {
      std::string fresh = FreePrefix(e, writer, a.Prefix);
      writer.NamespaceDeclaration(fresh, a.NamespaceUri);
      writer.Attribute(fresh, a.LocalName, a.Value);
    }
  }
  for (const auto& n : e.Nodes) {
    if (n.Element) {
      Write(writer, *n.Element);
    } else {
      writer.Text(n.Text);
    }
  }
  writer.EndElement();
}

// A document without a root yields the declaration alone. The flush comes last, before the local
// writer goes away.
void XmlDom::Save(const XmlDocument& document, Formats::XmlOutput& output) {
  XmlStreamWriter writer(output);
  writer.Declaration(document.Declaration.Version, document.Declaration.Standalone);
  if (document.Root) Write(writer, *document.Root);
  writer.Flush();
}

std::string XmlDom::SaveToString(const XmlDocument& document) {
  Formats::StringXmlOutput out;
  Save(document, out);
  return out.Bytes();
}

}  // namespace Ruvex::Excel
