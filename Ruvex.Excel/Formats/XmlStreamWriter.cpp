/*
 * Writes XML piece by piece into one buffer that is passed to an XmlOutput. A start tag stays open
 * after StartElement so that declarations and attributes can follow; the next content closes it,
 * while EndElement turns a still open one into an empty-element tag. Names of open elements lie
 * end to end in names_ and their declarations in bindings_, and each OpenElement records where its
 * share begins, so EndElement drops both by truncating. Code that stores through a pointer from
 * Room must raise used_ afterwards, before anything else reserves space.
 */
#include "Ruvex.Excel/Formats/XmlStreamWriter.h"

#include <array>
#include <stdexcept>

namespace Ruvex::Excel::Formats {

namespace {

constexpr std::string_view kXmlNamespace = "http://www.w3.org/XML/1998/namespace";

// Characters that need attention in text or attribute values.
constexpr auto kSpecial = [] {
  // Bytes left false are copied unchanged by PutEscaped, so every character its switch handles
  // must be set here. Bytes from 0x80 up stay false, which passes UTF-8 sequences through.
  std::array<bool, 256> table{};
  for (int c = 0; c < 0x20; ++c) table[static_cast<std::size_t>(c)] = true;
  for (unsigned char c : {'&', '<', '>', '"'}) table[c] = true;
  return table;
}();

}  // namespace

XmlStreamWriter::XmlStreamWriter(XmlOutput& output) : output_(output) { buffer_.resize(kFlushAt + 4096); }

void XmlStreamWriter::Flush() {
  if (used_ == 0) return;
  const std::size_t used = used_;
  // Reset before the call, so if Take throws, the same bytes are not sent a second time.
  used_ = 0;
  output_.Take(buffer_, used);
  // Sized only when the output handed back a shorter string: zeroing the
  // whole buffer on every flush costs as much as filling it.
  if (buffer_.size() < kFlushAt + 4096) buffer_.resize(kFlushAt + 4096);
}

// Flushing first means the new bytes start at offset 0, and the buffer grows only if `n` exceeds
// its whole size. Pointers obtained earlier from Room are invalid afterwards.
void XmlStreamWriter::Grow(std::size_t n) {
  Flush();
  if (n > buffer_.size()) buffer_.resize(n);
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
  // Taken before the name is appended: with "a:b" open, starting "c" records 3 and leaves "a:bc"
  // in names_.
  OpenElement e{names_.size(), bindings_.size()};
  if (!prefix.empty()) {
    names_.append(prefix);
    names_ += ':';
  }
  names_.append(localName);
  open_.push_back(e);
  const std::size_t length = names_.size() - e.NameStart;
  char* p = Room(length + 1);
  *p = '<';
  std::memcpy(p + 1, names_.data() + e.NameStart, length);
  used_ += length + 1;
  startTagOpen_ = true;
}

// Tries the preferred prefix if it already means this namespace, then any other prefix in scope
// that does, and only then declares one.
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
  // Any prefix in scope counts as taken, so outer bindings are not hidden: a preferred "x" bound
  // to something else leads to "ns1", then "ns2".
  for (int i = 1; NamespaceOf(prefix) != nullptr; ++i) prefix = "ns" + std::to_string(i);
  StartElement(prefix, localName);
  NamespaceDeclaration(prefix, namespaceUri);
}

void XmlStreamWriter::NamespaceDeclaration(std::string_view prefix, std::string_view uri) {
  if (!startTagOpen_) throw std::logic_error("namespace declaration outside a start tag");
  // Lands after the BindingsStart of the element just opened, so the binding ends with that
  // element. This is why StartElementIn starts the element before declaring.
  bindings_.push_back(Binding{std::string(prefix), std::string(uri)});
  if (prefix.empty()) {
    Put(" xmlns=\"");
  } else {
    Put(" xmlns:");
    Put(prefix);
    Put("=\"");
  }
  PutEscaped(uri, true, false);
  Put('"');
}

void XmlStreamWriter::Attribute(std::string_view prefix, std::string_view localName, std::string_view value) {
  PutAttribute(prefix, localName, value, false);
}

// For values as XmlAttributes::RawValue gives them: an "&#38;" is kept, where Attribute would
// write "&amp;#38;".
void XmlStreamWriter::RawAttribute(std::string_view prefix, std::string_view localName, std::string_view rawValue) {
  PutAttribute(prefix, localName, rawValue, true);
}

// `attributes` is copied without escaping and directly after the name, so it must be valid markup
// with its own leading space. Namespace declarations inside it do not enter bindings_, so PrefixOf
// and NamespaceOf do not know them.
void XmlStreamWriter::StartElementAsRead(std::string_view qualifiedName, std::string_view attributes) {
  FlushIfFull();
  CloseStartTag();
  open_.push_back(OpenElement{names_.size(), bindings_.size()});
  names_.append(qualifiedName);
  char* p = Room(qualifiedName.size() + attributes.size() + 1);
  *p = '<';
  std::memcpy(p + 1, qualifiedName.data(), qualifiedName.size());
  if (!attributes.empty()) std::memcpy(p + 1 + qualifiedName.size(), attributes.data(), attributes.size());
  used_ += qualifiedName.size() + attributes.size() + 1;
  startTagOpen_ = true;
}

void XmlStreamWriter::PutAttribute(std::string_view prefix, std::string_view localName, std::string_view value,
                                   bool raw) {
  if (!startTagOpen_) throw std::logic_error("attribute outside a start tag");
  // The 4 covers the space, the colon, the equals sign and the opening quote.
  char* p = Room(prefix.size() + localName.size() + 4);
  *p++ = ' ';
  if (!prefix.empty()) {
    std::memcpy(p, prefix.data(), prefix.size());
    p += prefix.size();
    *p++ = ':';
  }
  std::memcpy(p, localName.data(), localName.size());
  p += localName.size();
  *p++ = '=';
  *p++ = '"';
  // Stored before PutEscaped, which reserves room itself and may flush or move the buffer, leaving
  // `p` stale.
  used_ = static_cast<std::size_t>(p - buffer_.data());
  PutEscaped(value, true, raw);
  Put('"');
}

void XmlStreamWriter::EndElement() {
  if (open_.empty()) throw std::logic_error("no element is open");
  OpenElement e = open_.back();
  if (startTagOpen_) {
    char* p = Room(2);
    p[0] = '/';
    p[1] = '>';
    used_ += 2;
    startTagOpen_ = false;
  } else {
    // The innermost name is always the last in names_, so it runs from NameStart to the end.
    const std::size_t length = names_.size() - e.NameStart;
    char* p = Room(length + 3);
    p[0] = '<';
    p[1] = '/';
    std::memcpy(p + 2, names_.data() + e.NameStart, length);
    p[length + 2] = '>';
    used_ += length + 3;
  }
  names_.resize(e.NameStart);
  bindings_.resize(e.BindingsStart);
  open_.pop_back();
  FlushIfFull();
}

void XmlStreamWriter::Text(std::string_view text) {
  // Returns before the start tag is closed, so an element given only empty text still ends as
  // "<a/>".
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
    Put(text[i]);
    // "a--b" becomes "a- -b", and a final "-" gets a space too, so it does not run into the
    // closing "-->".
    if (text[i] == '-' && (i + 1 == text.size() || text[i + 1] == '-')) Put(' ');
  }
  Put("-->");
}

void XmlStreamWriter::ProcessingInstruction(std::string_view target, std::string_view data) {
  CloseStartTag();
  Put("<?");
  Put(target);
  if (!data.empty()) {
    Put(' ');
    std::size_t end;
    // Splits each "?>" with a space so that it cannot end the instruction early: "a?>b" is written
    // as "a? >b".
    while ((end = data.find("?>")) != std::string_view::npos) {
      Put(data.substr(0, end + 1));
      Put(' ');
      data.remove_prefix(end + 1);
    }
    Put(data);
  }
  Put("?>");
}

// Searches from the innermost declaration outwards. A pointer to an empty string means the default
// namespace, which does not apply to attributes; null means no prefix is bound. The pointer may
// dangle once bindings_ changes.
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

// The innermost declaration wins. "xml" is bound by the XML namespaces standard without being
// declared.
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
  // In pieces, so that a long text never needs more than a bounded buffer.
  constexpr std::size_t kPiece = 1 << 14;
  while (s.size() > kPiece) {
    std::size_t cut = kPiece;
    if (raw) {
      // Never between the characters of a "&#38;" kept as it is.
      std::size_t amp = s.rfind('&', cut);
      // Moves the cut back by at most 4 bytes, so a piece is never empty and the loop advances: an
      // ampersand at 16382 would reach 16387, past 16384, so the cut becomes 16382.
      if (amp != std::string_view::npos && amp + 5 > cut) cut = amp;
    }
    PutEscaped(s.substr(0, cut), attribute, raw);
    s.remove_prefix(cut);
  }
  // Six bytes is the longest replacement, "&quot;", so the loop can store without checking; a full
  // piece reserves 98304 bytes.
  char* p = Room(s.size() * 6);
  for (std::size_t i = 0; i < s.size(); ++i) {
    const unsigned char c = static_cast<unsigned char>(s[i]);
    if (!kSpecial[c]) {
      *p++ = static_cast<char>(c);
      continue;
    }
    auto put = [&p](std::string_view text) {
      std::memcpy(p, text.data(), text.size());
      p += text.size();
    };
    switch (c) {
      case '&':
        // Only this exact spelling is kept; any other ampersand is escaped even in raw mode. The
        // loop's own step skips the fifth character.
        if (raw && s.compare(i, 5, "&#38;") == 0) {
          put("&#38;");
          i += 4;
        } else {
          put("&amp;");
        }
        break;
      case '<':
        put("&lt;");
        break;
      case '>':
        put("&gt;");
        break;
      case '"':
        put(attribute ? std::string_view("&quot;") : std::string_view("\""));
        break;
      // In attributes, a parser would turn a literal tab or newline into a space, so both are
      // written as references.
      case '\t':
        put(attribute ? std::string_view("&#9;") : std::string_view("\t"));
        break;
      case '\n':
        put(attribute ? std::string_view("&#10;") : std::string_view("\n"));
        break;
      // Written as a reference in text as well, because parsers turn a literal carriage return
      // into a newline.
      case '\r':
        put("&#13;");
        break;
      default:
        break;  // other control characters cannot be written in XML 1.0
    }
  }
  used_ = static_cast<std::size_t>(p - buffer_.data());
}

}  // namespace Ruvex::Excel::Formats
