#pragma once
// The one way XML enters the program: libxml2's SAX2 parser pulling from a
// ByteSource, with the network off, no external DTD or entity loading, no
// entity substitution and libxml2's size limits left on. A document type
// declaration is refused outright (package parts never carry one), which also
// rules out every user-defined entity. Any failure raises XmlParseException;
// a failure of the source itself (damaged compressed data) passes unchanged.
// Plain parts are read by a fast scanner of our own (XmlFastScanner), which
// hands over to libxml2 at the first thing it does not handle itself.
// libxml2 rather than expat or pugixml: on a large worksheet expat 2.5 needs
// about 1.5 times libxml2's instructions, and pugixml builds whole documents
// only and lets duplicate attributes, undefined entities, invalid UTF-8 and
// a second root element pass, all of which would need checks of our own.

#include <cstddef>
#include <string>
#include <string_view>

#include "Ruvex.Excel/Formats/XmlFastScanner.h"
#include "Ruvex.Excel/Formats/XmlScanOptions.h"

namespace Ruvex::Excel::Formats {

class ByteSource;

// View of libxml2's attribute array for one start tag. Local names and
// prefixes are interned in the parser's dictionary (see XmlSaxParser::Intern).
class XmlAttributes {
 public:
  // `plain`: no value holds a reference (as the fast scanner's never do), so
  // each raw value is the value itself and none needs looking through.
  XmlAttributes(const void* const* raw, int count, bool plain = false) : raw_(raw), count_(count), plain_(plain) {}
  int Count() const noexcept { return count_; }
  const char* LocalName(int i) const noexcept { return static_cast<const char*>(raw_[5 * i]); }
  const char* Prefix(int i) const noexcept { return static_cast<const char*>(raw_[5 * i + 1]); }
  const char* Uri(int i) const noexcept { return static_cast<const char*>(raw_[5 * i + 2]); }
  // The value as the parser hands it: without entity substitution an
  // ampersand stays encoded as "&#38;" (see DecodeAttributeValue).
  std::string_view RawValue(int i) const noexcept {
    const char* b = static_cast<const char*>(raw_[5 * i + 3]);
    const char* e = static_cast<const char*>(raw_[5 * i + 4]);
    return std::string_view(b, static_cast<std::size_t>(e - b));
  }
  std::string Value(int i) const { return plain_ ? std::string(RawValue(i)) : DecodeAttributeValue(RawValue(i)); }
  void AssignValue(int i, std::string& out) const;
  // Whether the raw value is the value itself (no encoded ampersand); most
  // values are a few characters, which a plain loop checks fastest.
  bool IsRawValueDecoded(int i) const noexcept {
    if (plain_) return true;
    for (char c : RawValue(i)) {
      if (c == '&') return false;
    }
    return true;
  }

  static std::string DecodeAttributeValue(std::string_view raw);

 private:
  const void* const* raw_;
  int count_;
  bool plain_;
};

// Namespace declarations of one start tag: (prefix or null, URI) pairs.
class XmlNamespaces {
 public:
  XmlNamespaces(const void* const* raw, int count) : raw_(raw), count_(count) {}
  int Count() const noexcept { return count_; }
  const char* Prefix(int i) const noexcept { return static_cast<const char*>(raw_[2 * i]); }
  const char* Uri(int i) const noexcept { return static_cast<const char*>(raw_[2 * i + 1]); }

 private:
  const void* const* raw_;
  int count_;
};

// What a document's XML declaration said: the version ("1.0" when there was
// none) and the standalone value (-1 when not given, 0 for "no", 1 for "yes").
struct XmlDeclaration {
  std::string Version = "1.0";
  int Standalone = -1;
};

class XmlSaxHandler {
 public:
  virtual ~XmlSaxHandler() = default;
  // Before the root element, after the XML declaration.
  virtual void StartDocument(const XmlDeclaration& /*declaration*/) {}
  // prefix and uri are null when absent.
  virtual void StartElement(const char* localName, const char* prefix, const char* uri, const XmlNamespaces& namespaces,
                            const XmlAttributes& attributes) = 0;
  virtual void EndElement() = 0;
  // Character data and CDATA, entities decoded; one text node may come in pieces.
  virtual void Characters(std::string_view text) = 0;
  // Comments and processing instructions, for handlers that copy a document.
  virtual void Comment(std::string_view /*text*/) {}
  virtual void ProcessingInstruction(std::string_view /*target*/, std::string_view /*data*/) {}
};

// The namespace of the xml: prefix (xml:space).
inline constexpr std::string_view XmlNamespaceUri = "http://www.w3.org/XML/1998/namespace";

class XmlSaxParser {
 public:
  XmlSaxParser(ByteSource& source, XmlSaxHandler& handler, const XmlScanOptions& options = {});
  ~XmlSaxParser();
  XmlSaxParser(const XmlSaxParser&) = delete;
  XmlSaxParser& operator=(const XmlSaxParser&) = delete;

  // The dictionary's pointer for a name: element and attribute local names
  // handed to the handler compare equal to it by pointer.
  const char* Intern(std::string_view name);
  // Parses the whole document. Exceptions thrown by the handler stop the parse
  // and pass through unchanged.
  void Parse();
  // Parses with the fast scanner alone, never libxml2: true when it read the
  // whole document (or the handler stopped it). False where libxml2 would
  // take over, with what libxml2 would be handed: the start tags reopening
  // the open elements (`reopen`) and the bytes not yet read (`unread`). A
  // failure of the source is raised.
  bool ParseFast(std::string& reopen, std::string& unread);
  // Asks the parser to stop after the current callback (no failure results).
  void Stop();
  // During StartElement: the start tag exactly as the document has it (from
  // '<' to its '>') when the fast scanner read it; empty when libxml2 did.
  std::string_view CurrentStartTag() const noexcept {
    return scanner_ ? scanner_->CurrentStartTag() : std::string_view();
  }
  // During StartElement: XmlFastScanner::TakeContentAsRead, false when libxml2 reads.
  bool TakeContentAsRead(XmlPlainTagFilter& filter, std::string_view& content) {
    return scanner_ && scanner_->TakeContentAsRead(filter, content);
  }
  // XmlFastScanner::TakeRunAsRead, false when libxml2 reads.
  bool TakeRunAsRead(XmlPlainTagFilter& filter, std::string_view& content) {
    return scanner_ && scanner_->TakeRunAsRead(filter, content);
  }

  struct State;

 private:
  bool RunScanner(XmlFastScanner& scanner);

  State* state_;
  XmlFastScanner* scanner_ = nullptr;  // while it reads
};

// Parses a whole document held in memory.
void ParseXml(std::string_view bytes, XmlSaxHandler& handler);

}  // namespace Ruvex::Excel::Formats
