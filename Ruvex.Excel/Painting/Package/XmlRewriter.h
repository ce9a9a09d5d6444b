#pragma once
// The two ways the painter rewrites package parts. A streaming rewrite reads a
// part event by event and writes it again as it goes, asking a handler about
// every element start: the handler may write the start tag itself, skip the
// element, or read it whole and write it back changed; everything else is
// copied. Memory stays bounded by the largest element a handler reads whole,
// so worksheets of any size pass. A document transform loads a small part
// whole, changes it and writes it back; when anything fails, the failure is
// reported and the part is written as it was read.

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "Ruvex.Excel/Formats/ByteSource.h"
#include "Ruvex.Excel/Formats/XmlSaxParser.h"
#include "Ruvex.Excel/Formats/XmlStreamWriter.h"
#include "Ruvex.Excel/Painting/Package/ElementHandling.h"
#include "Ruvex.Excel/Painting/Package/XmlAttr.h"
#include "Ruvex.Excel/Painting/Package/XmlDom.h"

namespace Ruvex::Excel {

// The element start the rewriter stands on, as a handler sees it.
class XmlRewriteElement {
 public:
  using SubtreeDone = std::function<void(std::unique_ptr<XmlElement> element, Formats::XmlStreamWriter& writer)>;

  // Local name interned by the parser: compare with a name from Intern by pointer.
  const char* LocalName() const noexcept { return localName_; }
  const char* Prefix() const noexcept { return prefix_; }     // null when none
  const char* NamespaceUri() const noexcept { return uri_; }  // null when none
  // The root element has depth 0.
  int Depth() const noexcept { return depth_; }
  const Formats::XmlAttributes& RawAttributes() const noexcept { return *attributes_; }
  // The raw value of the first unprefixed attribute of that name, or none.
  std::optional<std::string_view> RawValue(const char* internedLocal) const noexcept;

  // The attributes in document order (namespace declarations are not among
  // them: WriteStartTag always writes them).
  void ReadAttributes(XmlAttrList& out) const;
  // The element's start tag with its namespace declarations and these attributes.
  void WriteStartTag(const XmlAttrList& attributes);
  // The start tag as read, in the writer's form.
  void CopyStartTag();
  // After the start tag is written: when the element's content stands in the
  // document exactly as this rewrite would copy it event by event, and
  // `filter` accepts each start tag in it, copies it in one piece and no
  // handler hears of it (see XmlFastScanner::TakeContentAsRead); false,
  // nothing read, otherwise. The element's end still comes as usual.
  bool CopyContentAsRead(Formats::XmlPlainTagFilter& filter);
  // The same for a run of the content (see XmlFastScanner::TakeRunAsRead):
  // from OnElement, from the element's start; from AfterEnd, from the end of
  // the element just ended.
  bool CopyRunAsRead(Formats::XmlPlainTagFilter& filter);
  // Drops the element with its content. Answer ConsumedSubtree.
  void SkipSubtree();
  // Reads the element with its content; `done` receives it at its end. Answer ConsumedSubtree.
  void ReadSubtree(SubtreeDone done);

  Formats::XmlStreamWriter& Writer() noexcept { return *writer_; }
  // The parser's pointer for a name (see LocalName).
  const char* Intern(std::string_view name) const;

 private:
  friend class XmlRewriteRun;
  const char* localName_ = nullptr;
  const char* prefix_ = nullptr;
  const char* uri_ = nullptr;
  int depth_ = 0;
  // Lengths of names interned by the parser, by pointer.
  std::string_view Name(const char* interned) noexcept;
  // Copies the source's attribute bytes when they already are what the
  // writer would make of them; false (nothing written) otherwise.
  bool CopyStartTagAsRead();
  void CopyStartTagFrom(const char* localName, const char* prefix, const Formats::XmlNamespaces& namespaces,
                        const Formats::XmlAttributes& attributes);
  struct NameSlot {
    const char* Pointer = nullptr;
    std::size_t Length = 0;
  };
  NameSlot names_[256];

  const Formats::XmlNamespaces* namespaces_ = nullptr;
  const Formats::XmlAttributes* attributes_ = nullptr;
  Formats::XmlStreamWriter* writer_ = nullptr;
  Formats::XmlSaxParser* parser_ = nullptr;
  bool skip_ = false;
  SubtreeDone capture_;
};

class XmlRewriteHandler {
 public:
  virtual ~XmlRewriteHandler() = default;
  // Called once, before the first element, with the parser's name interning.
  virtual void Begin(const std::function<const char*(std::string_view)>& /*intern*/) {}
  virtual ElementHandling OnElement(XmlRewriteElement& element) = 0;
  // Just before the end tag of an element (interned local name, depth) is written.
  virtual void BeforeEnd(const char* /*localName*/, int /*depth*/, Formats::XmlStreamWriter& /*writer*/) {}
  // Just after the end tag of an element is written; `element` can copy what follows it.
  virtual void AfterEnd(const char* /*localName*/, int /*depth*/, XmlRewriteElement& /*element*/) {}
};

// A rewrite of one stretch of a document into a writer that outlives it.
// The input may begin with an XML declaration and start tags that reopen
// elements open at the stretch's start: those reach no handler.
struct XmlRewritePart {
  int Reopened = 0;
  // Reopened elements are written (a fresh writer learns their namespaces
  // that way), or left out (the writer has them open already).
  bool WriteReopened = false;
  std::function<void()> AfterReopened;  // once they are in, before the stretch's first event
  // Only the fast scanner reads; where libxml2 would take over, the rewrite
  // stops and tells what it would hand over.
  bool FastOnly = false;
  // Out: for FastOnly, the hand-off (see XmlSaxParser::ParseFast), and the
  // elements then open, reopened ones included.
  std::string Reopen;
  std::string Unread;
  int OpenElements = 0;
};

class XmlRewriter {
 public:
  // Malformed input (a document type declaration included) and writer
  // failures pass to the caller. The output does not depend on `options`.
  static void RewriteXml(Formats::ByteSource& input, Formats::XmlOutput& output, XmlRewriteHandler& handler,
                         const Formats::XmlScanOptions& options = {});

  // True when the document ended in the stretch. Malformed input and writer
  // failures pass to the caller; nothing is flushed.
  static bool RewritePart(Formats::ByteSource& input, Formats::XmlStreamWriter& writer, XmlRewriteHandler& handler,
                          XmlRewritePart& part);

  // Drops every element whose local name `remove` accepts (any namespace, any
  // depth, with its content); on elements named `stripNameOf`, leaves out the
  // unprefixed attribute `name`.
  static void CopyXmlRemovingElements(Formats::ByteSource& input, Formats::XmlOutput& output,
                                      const std::function<bool(std::string_view)>& remove,
                                      const std::optional<std::string>& stripNameOf);

  // 0: the changed document was written; 1: loading, changing or writing
  // failed (reported with "Excel.PaintPart"), and the part was written as read.
  // Running out of memory passes on.
  static int TransformOrCopy(std::string_view input, Formats::XmlOutput& output,
                             const std::function<void(XmlDocument&)>& action);

  static void SaveXml(const XmlDocument& document, Formats::XmlOutput& output) { XmlDom::Save(document, output); }
  static void WriteAttributes(Formats::XmlStreamWriter& writer, const XmlAttrList& attributes);
};

}  // namespace Ruvex::Excel
