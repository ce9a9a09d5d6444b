/*
 * Builds element trees from SAX events and answers queries over them. XmlTreeBuilder does the
 * building: Start opens an element under current_, Characters gathers text in pending_, and End
 * closes the element and steps back to its parent; both Start and End flush the gathered text
 * first, which keeps mixed content in document order. TreeHandler feeds one builder a whole
 * document, while StreamHandler starts a fresh builder for each matching element and drops the
 * tree after the visit. Node and text totals are checked against the limits while building.
 */
#include "Ruvex.Excel/Formats/XmlElement.h"

#include <cstring>

#include "Ruvex.Excel/Formats/ByteSource.h"
#include "Ruvex.Excel/Formats/FormatErrors.h"

namespace Ruvex::Excel::Formats {

namespace {

bool IsXmlWhitespace(std::string_view s) {
  for (char c : s) {
    if (c != ' ' && c != '\t' && c != '\r' && c != '\n') return false;
  }
  return true;
}

std::string Str(const char* s) { return s ? std::string(s) : std::string(); }

// A match is added before its own subtree is searched, which gives document order and includes
// matches nested in matches.
void CollectDescendants(const XmlElement& e, std::string_view name, std::vector<const XmlElement*>& out) {
  for (const auto& n : e.Nodes) {
    if (!n.Element) continue;
    if (n.Element->LocalName == name) out.push_back(n.Element.get());
    CollectDescendants(*n.Element, name, out);
  }
}

}  // namespace

// The pointer refers into Attributes and goes stale when that vector changes.
const std::string* XmlElement::Attr(std::string_view localName) const noexcept {
  for (const auto& a : Attributes) {
    if (!a.IsNamespaceDeclaration && a.NamespaceUri.empty() && a.LocalName == localName) return &a.Value;
  }
  return nullptr;
}

const XmlAttribute* XmlElement::AttrAnyNamespace(std::string_view localName) const noexcept {
  for (const auto& a : Attributes) {
    if (!a.IsNamespaceDeclaration && a.LocalName == localName) return &a;
  }
  return nullptr;
}

const XmlAttribute* XmlElement::Attr(std::string_view localName, std::string_view namespaceUri) const noexcept {
  for (const auto& a : Attributes) {
    if (!a.IsNamespaceDeclaration && a.LocalName == localName && a.NamespaceUri == namespaceUri) return &a;
  }
  return nullptr;
}

const XmlElement* XmlElement::FirstChild(std::string_view localName) const noexcept {
  for (const auto& n : Nodes) {
    if (n.Element && n.Element->LocalName == localName) return n.Element.get();
  }
  return nullptr;
}

std::vector<const XmlElement*> XmlElement::Children(std::string_view localName) const {
  std::vector<const XmlElement*> out;
  for (const auto& n : Nodes) {
    if (n.Element && n.Element->LocalName == localName) out.push_back(n.Element.get());
  }
  return out;
}

std::vector<const XmlElement*> XmlElement::ChildElements() const {
  std::vector<const XmlElement*> out;
  for (const auto& n : Nodes) {
    if (n.Element) out.push_back(n.Element.get());
  }
  return out;
}

std::vector<const XmlElement*> XmlElement::Descendants(std::string_view localName) const {
  std::vector<const XmlElement*> out;
  CollectDescendants(*this, localName, out);
  return out;
}

// Searches depth first: a match deep inside an earlier child comes before a later child that
// matches directly.
const XmlElement* XmlElement::FirstDescendant(std::string_view localName) const {
  for (const auto& n : Nodes) {
    if (!n.Element) continue;
    if (n.Element->LocalName == localName) return n.Element.get();
    if (const XmlElement* d = n.Element->FirstDescendant(localName)) return d;
  }
  return nullptr;
}

void XmlElement::AppendText(std::string& out) const {
  for (const auto& n : Nodes) {
    if (n.Element) {
      n.Element->AppendText(out);
    } else {
      out += n.Text;
    }
  }
}

std::string XmlElement::Text() const {
  // Shortcut for an element that holds a single run of text; an element without nodes falls
  // through and gives an empty string.
  if (Nodes.size() == 1 && !Nodes[0].Element) return Nodes[0].Text;
  std::string out;
  AppendText(out);
  return out;
}

// Turns the gathered text into one node, or drops it. The line break and indent between two tags
// go unless preserve is in force; the blank in `<t> </t>` also stays when keepLeafWhitespace_ is
// set, because no node precedes it and the element is closing.
void XmlTreeBuilder::FlushText(bool atEnd) {
  if (pending_.empty()) return;
  const bool wholeContent = atEnd && keepLeafWhitespace_ && current_ && current_->Nodes.empty();
  // Testing current_ first guards preserve_.back(): preserve_ has one entry per open element and
  // is empty outside the root.
  if (current_ && (wholeContent || !IsXmlWhitespace(pending_) || preserve_.back())) {
    if (++nodes_ > limits_.MaxNodes) throw InvalidDataException("XML part has too many nodes");
    current_->Nodes.push_back(XmlElement::Node{nullptr, std::move(pending_)});
  }
  // Needed after the move too, since a moved-from string has no guaranteed content.
  pending_.clear();
}

void XmlTreeBuilder::Start(const char* localName, const char* prefix, const char* uri, const XmlNamespaces& namespaces,
                           const XmlAttributes& attributes) {
  // Text seen so far belongs to the parent and must become a node before this element does.
  FlushText();
  if (++nodes_ > limits_.MaxNodes) throw InvalidDataException("XML part has too many nodes");
  auto element = std::make_unique<XmlElement>();
  element->LocalName = localName;
  element->Prefix = Str(prefix);
  element->NamespaceUri = Str(uri);
  element->Attributes.reserve(static_cast<std::size_t>(namespaces.Count() + attributes.Count()));
  for (int i = 0; i < namespaces.Count(); ++i) {
    XmlAttribute a;
    a.IsNamespaceDeclaration = true;
    // A declaration xmlns:r="u" is stored with prefix "xmlns" and local name "r"; xmlns="u" gets
    // local name "xmlns" and no prefix.
    a.LocalName = namespaces.Prefix(i) ? namespaces.Prefix(i) : "xmlns";
    a.Prefix = namespaces.Prefix(i) ? "xmlns" : "";
    a.Value = Str(namespaces.Uri(i));
    element->Attributes.push_back(std::move(a));
  }
  // White space handling is inherited from the parent unless this element has its own xml:space,
  // where a value other than "preserve" turns it off again.
  bool preserve = preserve_.empty() ? false : preserve_.back();
  for (int i = 0; i < attributes.Count(); ++i) {
    XmlAttribute a;
    a.LocalName = attributes.LocalName(i);
    a.Prefix = Str(attributes.Prefix(i));
    a.NamespaceUri = Str(attributes.Uri(i));
    attributes.AssignValue(i, a.Value);
    // Attribute values and character data share one total; namespace URIs are not counted.
    textBytes_ += a.Value.size();
    if (a.LocalName == "space" && a.NamespaceUri == XmlNamespaceUri) preserve = a.Value == "preserve";
    element->Attributes.push_back(std::move(a));
  }
  if (textBytes_ > limits_.MaxTextBytes) throw InvalidDataException("XML part holds too much text");
  preserve_.push_back(preserve);
  // Taken before ownership moves into the tree. The address stays good when Nodes grows, because
  // only the owning pointers move.
  XmlElement* raw = element.get();
  if (current_) {
    raw->Parent = current_;
    current_->Nodes.push_back(XmlElement::Node{std::move(element), {}});
  } else {
    root_ = std::move(element);
  }
  current_ = raw;
}

bool XmlTreeBuilder::End() {
  // Must come before the two steps below, as it reads current_ and the top of preserve_ for the
  // element being closed.
  FlushText(true);
  preserve_.pop_back();
  // The root has no parent, so closing it leaves current_ null, which is how Building reports the
  // end of a tree.
  current_ = current_->Parent;
  return current_ == nullptr;
}

void XmlTreeBuilder::Characters(std::string_view text) {
  if (!current_) return;
  // White space counts towards the limit even if FlushText later drops it.
  textBytes_ += text.size();
  if (textBytes_ > limits_.MaxTextBytes) throw InvalidDataException("XML part holds too much text");
  // Text may arrive in several calls; joining it here makes one node and lets the white space test
  // see the whole run.
  pending_.append(text);
}

namespace {

class TreeHandler final : public XmlSaxHandler {
 public:
  explicit TreeHandler(XmlTreeLimits limits) : builder(limits) {}
  void StartElement(const char* localName, const char* prefix, const char* uri, const XmlNamespaces& namespaces,
                    const XmlAttributes& attributes) override {
    builder.Start(localName, prefix, uri, namespaces, attributes);
  }
  void EndElement() override { builder.End(); }
  void Characters(std::string_view text) override { builder.Characters(text); }
  XmlTreeBuilder builder;
};

// Ignores events until an element with the wanted name starts, then passes everything to the
// builder until that element closes. Nested elements of the same name thus become part of the tree
// being built.
class StreamHandler final : public XmlSaxHandler {
 public:
  StreamHandler(std::string_view name, const std::function<void(const XmlElement&)>& visit, XmlTreeLimits limits)
      : name_(name), visit_(visit), limits_(limits) {}
  void StartElement(const char* localName, const char* prefix, const char* uri, const XmlNamespaces& namespaces,
                    const XmlAttributes& attributes) override {
    if (!builder_.Building()) {
      if (name_ != localName) return;
      // A new builder resets the node and text totals, so the limits apply to each captured
      // element rather than to the document.
      builder_ = XmlTreeBuilder(limits_);
    }
    builder_.Start(localName, prefix, uri, namespaces, attributes);
  }
  void EndElement() override {
    if (!builder_.Building()) return;
    if (builder_.End()) {
      // The tree is destroyed once visit_ returns, so a visitor has to copy what it wants to keep.
      // Its root has a null Parent even if the element was nested in the document.
      auto element = builder_.TakeRoot();
      visit_(*element);
    }
  }
  void Characters(std::string_view text) override {
    if (builder_.Building()) builder_.Characters(text);
  }

 private:
  std::string_view name_;
  // Held by reference, like the view in name_: both must outlive the parse, which runs within
  // StreamXmlElements.
  const std::function<void(const XmlElement&)>& visit_;
  XmlTreeLimits limits_;
  XmlTreeBuilder builder_;
};

}  // namespace

std::unique_ptr<XmlElement> LoadXmlTree(ByteSource& source, XmlTreeLimits limits) {
  TreeHandler handler(limits);
  XmlSaxParser parser(source, handler);
  parser.Parse();
  // The root is taken only after Parse returns; if parsing throws, the partial tree is freed with
  // the handler.
  return handler.builder.TakeRoot();
}

std::unique_ptr<XmlElement> LoadXmlTree(std::string_view bytes, XmlTreeLimits limits) {
  MemoryByteSource source(bytes);
  return LoadXmlTree(source, limits);
}

void StreamXmlElements(ByteSource& source, std::string_view localName,
                       const std::function<void(const XmlElement&)>& visit, XmlTreeLimits limits) {
  StreamHandler handler(localName, visit, limits);
  XmlSaxParser parser(source, handler);
  parser.Parse();
}

}  // namespace Ruvex::Excel::Formats
