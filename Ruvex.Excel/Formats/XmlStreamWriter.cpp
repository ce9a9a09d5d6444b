#include "Ruvex.Excel/Formats/XmlStreamWriter.h"

#include <array>
#include <stdexcept>

namespace Ruvex::Excel::Formats {

namespace {

constexpr std::string_view kXmlNamespace = "http://www.w3.org/XML/1998/namespace";

// Characters that need attention in text or attribute values.
constexpr auto kSpecial = [] {
  std::array<bool, 256> table{};
  for (int c = 0; c < 0x20; ++c) table[static_cast<std::size_t>(c)] = true;
  for (unsigned char c : {'&', '<', '>', '"'}) table[c] = true;
  return table;
}();

}  // namespace

XmlStreamWriter::XmlStreamWriter(XmlOutput& output) : output_(output) { buffer_.reserve(kFlushAt + 4096); }

void XmlStreamWriter::Flush() {
  if (buffer_.empty()) return;
  output_.Take(buffer_);
  if (buffer_.capacity() < kFlushAt) buffer_.reserve(kFlushAt + 4096);
}

void XmlStreamWriter::Declaration(std::string_view version, int standalone) {
  Put("<?xml version=\"");
  PutEscaped(version, true, false);
  Put("\" encoding=\"UTF-8\"");
  if (standalone >= 0) Put(standalone ? " standalone=\"yes\"" : " standalone=\"no\"");
  Put("?>");
}

void XmlStreamWriter::StartElement(std::string_view prefix, std::string_view localName) {
  FlushIfFull();
  CloseStartTag();
  OpenElement e{names_.size(), bindings_.size()};
  if (!prefix.empty()) {
    names_.append(prefix);
    names_ += ':';
  }
  names_.append(localName);
  open_.push_back(e);
  buffer_ += '<';
  buffer_.append(names_, e.NameStart, std::string::npos);
  startTagOpen_ = true;
}

void XmlStreamWriter::StartElementIn(std::string_view namespaceUri, std::string_view localName,
                                     std::string_view preferredPrefix) {
  const std::string* bound = NamespaceOf(preferredPrefix);
  if (bound && *bound == namespaceUri) {
    StartElement(preferredPrefix, localName);
    return;
  }
  if (const std::string* prefix = PrefixOf(namespaceUri)) {
    std::string p = *prefix;  // the binding list may grow below
    StartElement(p, localName);
    return;
  }
  // Not bound: declare it, as the default namespace when that is free here.
  const std::string* defaultNs = NamespaceOf("");
  if (preferredPrefix.empty() && (!defaultNs || defaultNs->empty())) {
    StartElement("", localName);
    NamespaceDeclaration("", namespaceUri);
    return;
  }
  std::string prefix = preferredPrefix.empty() ? std::string("ns") : std::string(preferredPrefix);
  for (int i = 1; NamespaceOf(prefix) != nullptr; ++i) prefix = "ns" + std::to_string(i);
  StartElement(prefix, localName);
  NamespaceDeclaration(prefix, namespaceUri);
}

void XmlStreamWriter::NamespaceDeclaration(std::string_view prefix, std::string_view uri) {
  if (!startTagOpen_) throw std::logic_error("namespace declaration outside a start tag");
  bindings_.push_back(Binding{std::string(prefix), std::string(uri)});
  if (prefix.empty()) {
    Put(" xmlns=\"");
  } else {
    Put(" xmlns:");
    Put(prefix);
    Put("=\"");
  }
  PutEscaped(uri, true, false);
  buffer_ += '"';
}

void XmlStreamWriter::Attribute(std::string_view prefix, std::string_view localName, std::string_view value) {
  if (!startTagOpen_) throw std::logic_error("attribute outside a start tag");
  buffer_ += ' ';
  if (!prefix.empty()) {
    buffer_.append(prefix);
    buffer_ += ':';
  }
  buffer_.append(localName);
  buffer_.append("=\"");
  PutEscaped(value, true, false);
  buffer_ += '"';
}

void XmlStreamWriter::RawAttribute(std::string_view prefix, std::string_view localName, std::string_view rawValue) {
  if (!startTagOpen_) throw std::logic_error("attribute outside a start tag");
  buffer_ += ' ';
  if (!prefix.empty()) {
    buffer_.append(prefix);
    buffer_ += ':';
  }
  buffer_.append(localName);
  buffer_.append("=\"");
  PutEscaped(rawValue, true, true);
  buffer_ += '"';
}

void XmlStreamWriter::EndElement() {
  if (open_.empty()) throw std::logic_error("no element is open");
  OpenElement e = open_.back();
  if (startTagOpen_) {
    buffer_.append("/>");
    startTagOpen_ = false;
  } else {
    buffer_.append("</");
    buffer_.append(names_, e.NameStart, std::string::npos);
    buffer_ += '>';
  }
  names_.resize(e.NameStart);
  bindings_.resize(e.BindingsStart);
  open_.pop_back();
  FlushIfFull();
}

void XmlStreamWriter::Text(std::string_view text) {
  if (text.empty()) return;
  CloseStartTag();
  PutEscaped(text, false, false);
  FlushIfFull();
}

void XmlStreamWriter::Comment(std::string_view text) {
  CloseStartTag();
  Put("<!--");
  // "--" cannot stand inside a comment; a space keeps the two apart.
  for (std::size_t i = 0; i < text.size(); ++i) {
    buffer_ += text[i];
    if (text[i] == '-' && (i + 1 == text.size() || text[i + 1] == '-')) buffer_ += ' ';
  }
  Put("-->");
}

void XmlStreamWriter::ProcessingInstruction(std::string_view target, std::string_view data) {
  CloseStartTag();
  Put("<?");
  Put(target);
  if (!data.empty()) {
    buffer_ += ' ';
    std::size_t end;
    while ((end = data.find("?>")) != std::string_view::npos) {
      buffer_.append(data.substr(0, end + 1));
      buffer_ += ' ';
      data.remove_prefix(end + 1);
    }
    buffer_.append(data);
  }
  Put("?>");
}

const std::string* XmlStreamWriter::PrefixOf(std::string_view namespaceUri) const {
  if (namespaceUri == kXmlNamespace) {
    static const std::string xml = "xml";
    return &xml;
  }
  for (std::size_t i = bindings_.size(); i-- > 0;) {
    if (bindings_[i].Uri != namespaceUri) continue;
    // A later declaration may have rebound the prefix to another namespace.
    const std::string* current = NamespaceOf(bindings_[i].Prefix);
    if (current && *current == namespaceUri) return &bindings_[i].Prefix;
  }
  return nullptr;
}

const std::string* XmlStreamWriter::NamespaceOf(std::string_view prefix) const {
  if (prefix == "xml") {
    static const std::string xml(kXmlNamespace);
    return &xml;
  }
  for (std::size_t i = bindings_.size(); i-- > 0;) {
    if (bindings_[i].Prefix == prefix) return &bindings_[i].Uri;
  }
  return nullptr;
}

void XmlStreamWriter::PutEscaped(std::string_view s, bool attribute, bool raw) {
  std::size_t start = 0;
  for (std::size_t i = 0; i < s.size(); ++i) {
    unsigned char c = static_cast<unsigned char>(s[i]);
    if (!kSpecial[c]) continue;
    buffer_.append(s.data() + start, i - start);
    start = i + 1;
    switch (c) {
      case '&':
        if (raw && s.compare(i, 5, "&#38;") == 0) {
          buffer_.append("&#38;");
          i += 4;
          start = i + 1;
        } else {
          buffer_.append("&amp;");
        }
        break;
      case '<': buffer_.append("&lt;"); break;
      case '>': buffer_.append("&gt;"); break;
      case '"':
        if (attribute) {
          buffer_.append("&quot;");
        } else {
          buffer_ += '"';
        }
        break;
      case '\t':
        if (attribute) {
          buffer_.append("&#9;");
        } else {
          buffer_ += '\t';
        }
        break;
      case '\n':
        if (attribute) {
          buffer_.append("&#10;");
        } else {
          buffer_ += '\n';
        }
        break;
      case '\r': buffer_.append("&#13;"); break;
      default: break;  // other control characters cannot be written in XML 1.0
    }
  }
  buffer_.append(s.data() + start, s.size() - start);
}

}  // namespace Ruvex::Excel::Formats
