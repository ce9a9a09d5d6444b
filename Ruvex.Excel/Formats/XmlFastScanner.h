#pragma once
// A fast path for the plain XML package parts are written in: UTF-8, an
// optional simple XML declaration, ASCII names, namespaces, attributes
// without references, text with the predefined entities and character
// references. It hands the handler exactly the events libxml2 would, and the
// moment anything else or anything doubtful appears it stops at the start of
// that token and hands over to libxml2 (see XmlHandOff), which then decides
// about the rest, errors and their messages included. Only a start tag past
// the bounds of XmlTagGuard it refuses itself, as the guard in front of
// libxml2 would. Bytes go through a buffer of its own; the current token is
// kept whole in it.

#include <cstddef>
#include <exception>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "Ruvex.Excel/Formats/XmlScanOptions.h"

namespace Ruvex::Excel::Formats {

class ByteSource;
class XmlSaxHandler;
class XmlNameCache;

// A start tag inside content the scanner hands over as read (see
// XmlFastScanner::TakeContentAsRead), for its caller to accept or refuse.
struct XmlPlainTag {
  int Depth = 0;  // 0 for the children of the element whose content it is
  std::string_view Name;
  std::string_view Attributes;  // each as ` name="value"`, back to back
  // The value of the attribute of that name, or empty.
  std::string_view Value(std::string_view name) const noexcept;
};

class XmlPlainTagFilter {
 public:
  virtual bool Accept(const XmlPlainTag& tag) = 0;

 protected:
  ~XmlPlainTagFilter() = default;
};

// What libxml2 is given when the scanner hands over: a synthetic start that
// reopens the open elements on their original lines (or nothing, when no
// event was emitted yet), then the unread bytes, then the rest of the source.
struct XmlHandOff {
  std::string Prefix;         // empty when libxml2 starts at byte 0
  int SyntheticElements = 0;  // start tags in Prefix, whose events are not the document's
  std::string_view Buffered;  // read from the source, not consumed; valid while the scanner lives
  bool SourceEnded = false;
  std::exception_ptr SourceFailure;  // raised by the source while reading ahead
};

class XmlFastScanner {
 public:
  XmlFastScanner(ByteSource& source, XmlSaxHandler& handler, XmlNameCache& names, const bool& stopped,
                 const XmlScanOptions& options);
  ~XmlFastScanner();
  XmlFastScanner(const XmlFastScanner&) = delete;
  XmlFastScanner& operator=(const XmlFastScanner&) = delete;

  // True when the whole document was read or the handler stopped it; false
  // when libxml2 must go on from HandOff(). Handler exceptions pass through.
  bool Run();
  const XmlHandOff& HandOff() const noexcept { return handOff_; }
  // During the handler's StartElement: the start tag being reported, exactly
  // as the document has it (from '<' to its '>'), or empty (a root tag read
  // with the prolog before it). Its attribute values hold no reference, '<'
  // or control character (those go to libxml2). Costs the scan nothing: the
  // token being reported is that tag.
  std::string_view CurrentStartTag() const noexcept {
    if (!token_ || token_[0] != '<' || token_[1] == '?' || token_[1] == '!') return {};
    return std::string_view(reinterpret_cast<const char*>(token_), static_cast<std::size_t>(pos_ - token_));
  }
  // During the handler's StartElement of an element with content: when that
  // content is in the buffer whole and stands as XmlStreamWriter would write
  // its events (ASCII, no prefix, reference, comment or declaration, each
  // attribute as ` name="value"`, every end tag as `</name>`, no element
  // closed by an end tag right after its start), and `filter` accepts each of
  // its start tags, moves past it to the element's end tag, sets `content`
  // and reports no event of it. False, nothing read, otherwise.
  bool TakeContentAsRead(XmlPlainTagFilter& filter, std::string_view& content);
  // The same for a run of an element's content: during the handler's
  // StartElement of an element with content, from its start; during its
  // EndElement of an element the scanner read, from the element's end. The
  // run goes up to the first child or text not plain or not accepted, or to
  // the parent's end tag; false when it is empty.
  bool TakeRunAsRead(XmlPlainTagFilter& filter, std::string_view& content);

 private:
  enum class Step { Done, More, Off };
  struct Name {
    const unsigned char* Begin = nullptr;
    std::size_t PrefixLength = 0;  // 0: no prefix
    std::size_t Length = 0;        // whole QName
  };
  struct Open {
    const char* Local;
    const char* Prefix;
    std::size_t LocalLength, PrefixLength;
    const char* DefaultUri;  // default namespace in scope for the children
    std::size_t NsBase;      // index of its first declaration in ns_
    int Line;
  };

  Step Token();
  Step Prolog();
  Step Declaration(const unsigned char*& p);
  Step StartTag(const unsigned char* lt);
  Step EndTag();
  Step Text();
  Step Tail(const unsigned char* p);
  Step ReadName(const unsigned char*& p, Name& name);
  Step ReadValue(const unsigned char*& p, const unsigned char*& begin, const unsigned char*& end);
  bool Declare(const char* prefix, const unsigned char* begin, const unsigned char* end);
  bool Resolve(const char* prefix, const char*& uri) const;
  bool ValidUri(const char* uri);
  void EmitStartDocument();
  bool Refill();
  void PrepareHandOff();
  bool TakePlain(XmlPlainTagFilter& filter, bool whole, std::string_view& content);

  ByteSource& source_;
  XmlSaxHandler& handler_;
  XmlNameCache& names_;
  const bool& stopped_;
  XmlScanOptions options_;

  std::unique_ptr<unsigned char[]> buffer_;
  std::size_t capacity_ = 0;
  unsigned char* end_ = nullptr;  // a 0 byte always follows the data
  const unsigned char* pos_ = nullptr;
  const unsigned char* token_ = nullptr;
  int line_ = 1;
  int tokenLine_ = 1;
  bool eof_ = false;
  std::exception_ptr failure_;

  bool rootStarted_ = false;
  bool finished_ = false;
  bool endReported_ = false;  // in the handler's EndElement of an element read here
  int standalone_ = -1;
  static constexpr std::size_t kMaxDepth = 200;  // deeper goes to libxml2
  Open open_[kMaxDepth];
  std::size_t depth_ = 0;
  std::vector<const void*> ns_;  // (prefix, uri) pairs of the open elements
  std::size_t tagNsBase_ = 0;    // first pair of the start tag being read
  const void* attrs_[5 * 256];   // five pointers per attribute, as libxml2 lays them out
  std::vector<const char*> validUris_;
  std::string text_;
  const char *xml_, *xmlns_, *xmlUri_, *empty_;
  XmlHandOff handOff_;
};

}  // namespace Ruvex::Excel::Formats
