/*
 * Drives a streaming copy of XML in which a handler may step in at each element start. The parser
 * sends events to a run object, which is in one of four states: reopening elements of a stretch,
 * skipping a subtree, capturing one into a tree, or copying. Only in the copying state is the
 * handler asked, and its answer selects the next state. The run keeps a stack of the elements
 * whose end tags it must write, which also gives the depth told to handlers. The parser must be
 * attached and the handler's Begin called before parsing starts. Small documents take another
 * path, through a whole tree.
 */
#include "Ruvex.Excel/Painting/Package/XmlRewriter.h"

#include <cstdint>
#include <cstring>
#include <new>

#include "Ruvex.Core/Common/CaughtFailures.h"
#include "Ruvex.Core/Common/RunCancellation.h"

namespace Ruvex::Excel {

using Formats::XmlStreamWriter;

// Compares names by address, so the argument must come from this parser's Intern; an equal string
// from elsewhere is not found. The value is returned undecoded, with any entity references still
// in it.
std::optional<std::string_view> XmlRewriteElement::RawValue(const char* internedLocal) const noexcept {
  const Formats::XmlAttributes& a = *attributes_;
  for (int i = 0; i < a.Count(); ++i) {
    if (a.LocalName(i) == internedLocal && a.Prefix(i) == nullptr) return a.RawValue(i);
  }
  return std::nullopt;
}

void XmlRewriteElement::ReadAttributes(XmlAttrList& out) const {
  const Formats::XmlAttributes& a = *attributes_;
  // Resizing instead of clearing lets a list passed in again reuse its strings. Every field is
  // then overwritten, so nothing remains from the previous element.
  out.resize(static_cast<std::size_t>(a.Count()));
  for (int i = 0; i < a.Count(); ++i) {
    XmlAttr& x = out[static_cast<std::size_t>(i)];
    x.Prefix = a.Prefix(i) ? a.Prefix(i) : "";
    x.Local = a.LocalName(i);
    x.Ns = a.Uri(i) ? a.Uri(i) : "";
    a.AssignValue(i, x.Value);
  }
}

std::string_view XmlRewriteElement::Name(const char* interned) noexcept {
  if (!interned) return {};
  // Multiplied: the dictionary packs short names a few bytes apart.
  NameSlot& slot = names_[(reinterpret_cast<std::uintptr_t>(interned) * 0x9E3779B97F4A7C15ull) >> 56];
  if (slot.Pointer != interned) slot = NameSlot{interned, std::char_traits<char>::length(interned)};
  return std::string_view(interned, slot.Length);
}

// Declarations go out before the attributes, whose prefixes may depend on them.
void XmlRewriteElement::WriteStartTag(const XmlAttrList& attributes) {
  writer_->StartElement(Name(prefix_), Name(localName_));
  for (int i = 0; i < namespaces_->Count(); ++i) {
    writer_->NamespaceDeclaration(namespaces_->Prefix(i) ? namespaces_->Prefix(i) : "",
                                  namespaces_->Uri(i) ? namespaces_->Uri(i) : "");
  }
  XmlRewriter::WriteAttributes(*writer_, attributes);
}

bool XmlRewriteElement::CopyStartTagAsRead() {
  // Declarations would have to be tracked by the writer; tags carrying them are rare.
  if (namespaces_->Count() != 0) return false;
  const std::string_view tag = parser_->CurrentStartTag();
  // The index size - 2 below needs at least two bytes.
  if (tag.size() < 2) return false;
  // The name as the scanner read it, up to the blank or '>' or '/' after it.
  const char* const end = tag.data() + tag.size() - (tag[tag.size() - 2] == '/' ? 2 : 1);
  const char* begin = tag.data() + 1;
  while (begin < end && *begin != ' ' && *begin != '\t' && *begin != '\n' && *begin != '\r') ++begin;
  // Each attribute must stand as ` name="value"`: one space before it, none
  // around '=', double quotes, and a value the writer leaves as it is. The
  // scanner took the name between blanks and '=', so its neighbours tell;
  // of what the writer escapes, its values can only hold '>'.
  if (std::memchr(begin, '>', static_cast<std::size_t>(end - begin)) != nullptr) return false;
  const auto blank = [](char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r'; };
  // p stands where the next attribute must begin. For <c r="A1"/> it starts at offset 2, the
  // blank; the value begins at 6, exactly the minimum p + 4 (blank, one-letter name, '=', quote),
  // and its closing quote is at 8. p then moves to 9, the '/', which is also end, so the tag
  // qualifies.
  const char* p = begin;
  const Formats::XmlAttributes& a = *attributes_;
  for (int i = 0; i < a.Count(); ++i) {
    const std::string_view value = a.RawValue(i);
    const char* const v = value.data();
    // Addresses are compared as integers because a value need not lie inside the tag's bytes, and
    // ordering pointers into different buffers is not specified. The range test comes first so
    // that the neighbouring bytes are read only for a value within the tag.
    const auto at = [](const char* c) { return reinterpret_cast<std::uintptr_t>(c); };
    if (at(v) < at(p) + 4 || at(v) + value.size() >= at(end) || p[0] != ' ' || blank(p[1]) || v[-1] != '"' ||
        v[-2] != '=' || blank(v[-3]) || v[value.size()] != '"') {
      return false;
    }
    p = v + value.size() + 1;
  }
  // Something is left over after the last attribute, such as a blank before '>', which the writer
  // would not produce.
  if (p != end) return false;
  writer_->StartElementAsRead(std::string_view(tag.data() + 1, static_cast<std::size_t>(begin - tag.data() - 1)),
                              std::string_view(begin, static_cast<std::size_t>(end - begin)));
  return true;
}

// Tries the byte copy first; as that writes nothing when it declines, the tag can still be built
// piece by piece. Values are passed on raw, without being decoded.
void XmlRewriteElement::CopyStartTag() {
  if (CopyStartTagAsRead()) return;
  writer_->StartElement(Name(prefix_), Name(localName_));
  for (int i = 0; i < namespaces_->Count(); ++i) {
    writer_->NamespaceDeclaration(namespaces_->Prefix(i) ? namespaces_->Prefix(i) : "",
                                  namespaces_->Uri(i) ? namespaces_->Uri(i) : "");
  }
  const Formats::XmlAttributes& a = *attributes_;
  for (int i = 0; i < a.Count(); ++i) {
    writer_->RawAttribute(Name(a.Prefix(i)), Name(a.LocalName(i)), a.RawValue(i));
  }
}

// Used for reopened elements, which no handler sees, so only the fields CopyStartTag reads are
// set; depth and namespace URI are left alone.
void XmlRewriteElement::CopyStartTagFrom(const char* localName, const char* prefix,
                                         const Formats::XmlNamespaces& namespaces,
                                         const Formats::XmlAttributes& attributes) {
  localName_ = localName;
  prefix_ = prefix;
  namespaces_ = &namespaces;
  attributes_ = &attributes;
  CopyStartTag();
}

bool XmlRewriteElement::CopyContentAsRead(Formats::XmlPlainTagFilter& filter) {
  std::string_view content;
  // The writer is touched only when the parser hands the content over, so after a false answer the
  // normal copying by events carries on.
  if (!parser_->TakeContentAsRead(filter, content)) return false;
  writer_->Raw(content);
  return true;
}

bool XmlRewriteElement::CopyRunAsRead(Formats::XmlPlainTagFilter& filter) {
  std::string_view run;
  if (!parser_->TakeRunAsRead(filter, run)) return false;
  writer_->Raw(run);
  return true;
}

void XmlRewriteElement::SkipSubtree() { skip_ = true; }

// Only stores the callback. The run picks it up after OnElement returns, and only if the answer is
// ConsumedSubtree.
void XmlRewriteElement::ReadSubtree(SubtreeDone done) { capture_ = std::move(done); }

const char* XmlRewriteElement::Intern(std::string_view name) const { return parser_->Intern(name); }

// One streaming rewrite: the SAX handler that drives the caller's handler and
// copies everything else.
class XmlRewriteRun final : public Formats::XmlSaxHandler {
 public:
  XmlRewriteRun(XmlStreamWriter& writer, XmlRewriteHandler& handler) : writer_(writer), handler_(handler) {
    element_.writer_ = &writer;
  }
  void SetParser(Formats::XmlSaxParser& parser) { element_.parser_ = &parser; }
  void SetPart(const XmlRewritePart& part) {
    part_ = &part;
    reopening_ = part.Reopened;
  }
  int OpenElements() const noexcept { return static_cast<int>(names_.size()); }

  void StartDocument(const Formats::XmlDeclaration& declaration) override {
    // A stretch with reopened elements continues a document, so its declaration is not written
    // again.
    if (part_ && part_->Reopened > 0) return;
    writer_.Declaration(declaration.Version, declaration.Standalone);
  }

  void StartElement(const char* localName, const char* prefix, const char* uri,
                    const Formats::XmlNamespaces& namespaces, const Formats::XmlAttributes& attributes) override {
    // A large worksheet is rewritten over seconds from bytes read ahead: a
    // cancelled run stops within a block of its elements.
    if (++elements_ % 4096 == 0) Core::Common::RunCancellation::ThrowIfRequested();
    if (reopening_ > 0) {
      if (part_->WriteReopened) element_.CopyStartTagFrom(localName, prefix, namespaces, attributes);
      // Recorded even when the tag is not written, because the writer then has the element open
      // already and its end tag must still be written and reported at the right depth.
      names_.push_back(localName);
      if (--reopening_ == 0 && part_->AfterReopened) part_->AfterReopened();
      return;
    }
    if (skipDepth_ > 0) {
      // Counts open elements within the skipped subtree, its top included. A dropped element with
      // one child takes the count through 1, 2, 1, 0, and copying resumes after the 0.
      ++skipDepth_;
      return;
    }
    if (capture_) {
      builder_.Start(localName, prefix, uri, namespaces, attributes);
      return;
    }
    element_.localName_ = localName;
    element_.prefix_ = prefix;
    element_.uri_ = uri;
    element_.depth_ = static_cast<int>(names_.size());
    element_.namespaces_ = &namespaces;
    element_.attributes_ = &attributes;
    element_.skip_ = false;
    ElementHandling answer = handler_.OnElement(element_);
    if (answer == ElementHandling::ConsumedSubtree) {
      if (element_.capture_) {
        capture_ = std::move(element_.capture_);
        // Cleared explicitly, since a moved-from std::function is left in an unspecified state and
        // a leftover would turn a later skip into a capture.
        element_.capture_ = nullptr;
        builder_ = Formats::XmlTreeBuilder(Formats::XmlTreeLimits{}, true);
        // The builder needs the captured element's own start as its root; it is not put on names_,
        // as its end belongs to the builder.
        builder_.Start(localName, prefix, uri, namespaces, attributes);
      } else {
        skipDepth_ = 1;
      }
      return;
    }
    if (answer == ElementHandling::Default) element_.CopyStartTag();
    // Pushed for a tag the handler wrote as well as for a copied one: in both cases the run writes
    // the end tag.
    names_.push_back(localName);
  }

  void EndElement() override {
    if (skipDepth_ > 0) {
      --skipDepth_;
      return;
    }
    if (capture_) {
      if (builder_.End()) {
        // Taken out and cleared before the call, so the run has already left the capturing state
        // when the callback writes the replacement.
        auto done = std::move(capture_);
        capture_ = nullptr;
        done(builder_.TakeRoot(), writer_);
      }
      return;
    }
    const char* name = names_.back();
    // Popped before the callbacks, so that the size equals the depth OnElement saw for this
    // element: 0 for the root.
    names_.pop_back();
    handler_.BeforeEnd(name, static_cast<int>(names_.size()), writer_);
    writer_.EndElement();
    handler_.AfterEnd(name, static_cast<int>(names_.size()), element_);
  }

  void Characters(std::string_view text) override {
    if (skipDepth_ > 0) return;
    if (capture_) {
      builder_.Characters(text);
      return;
    }
    // Text outside the root is dropped.
    if (!names_.empty()) writer_.Text(text);
  }

  void Comment(std::string_view text) override {
    if (skipDepth_ == 0 && !capture_) writer_.Comment(text);
  }

  void ProcessingInstruction(std::string_view target, std::string_view data) override {
    if (skipDepth_ == 0 && !capture_) writer_.ProcessingInstruction(target, data);
  }

 private:
  XmlStreamWriter& writer_;
  XmlRewriteHandler& handler_;
  XmlRewriteElement element_;
  std::vector<const char*> names_;  // open elements that are written
  std::uint64_t elements_ = 0;      // elements met so far
  int skipDepth_ = 0;
  XmlRewriteElement::SubtreeDone capture_;
  Formats::XmlTreeBuilder builder_;
  const XmlRewritePart* part_ = nullptr;
  int reopening_ = 0;  // reopened start tags still to come
};

void XmlRewriter::RewriteXml(Formats::ByteSource& input, Formats::XmlOutput& output, XmlRewriteHandler& handler,
                             const Formats::XmlScanOptions& options) {
  XmlStreamWriter writer(output);
  XmlRewriteRun run(writer, handler);
  Formats::XmlSaxParser parser(input, run, options);
  // The parser needs the run when it is constructed and the run's element needs the parser, so the
  // second link is made afterwards. Begin follows, as interning needs the parser, and must precede
  // Parse so that handlers have their names ready for the first element. The function given to
  // Begin refers to this local parser and must not be used once the rewrite has returned.
  run.SetParser(parser);
  handler.Begin([&parser](std::string_view name) { return parser.Intern(name); });
  parser.Parse();
  writer.Flush();
}

bool XmlRewriter::RewritePart(Formats::ByteSource& input, XmlStreamWriter& writer, XmlRewriteHandler& handler,
                              XmlRewritePart& part) {
  XmlRewriteRun run(writer, handler);
  run.SetPart(part);
  Formats::XmlSaxParser parser(input, run);
  run.SetParser(parser);
  handler.Begin([&parser](std::string_view name) { return parser.Intern(name); });
  bool whole = true;
  if (part.FastOnly) {
    // Only this branch can report that the document did not end here; the full parser either
    // reaches the end or throws.
    whole = parser.ParseFast(part.Reopen, part.Unread);
  } else {
    parser.Parse();
  }
  // Counts the elements whose end tags are still owed, reopened ones included; a subtree being
  // skipped or captured is not among them.
  part.OpenElements = run.OpenElements();
  return whole;
}

namespace {

// Holds references to the caller's predicate and name, so it must not outlive them. Removal is
// tested first and wins when an element qualifies for both. The name to strip is interned in
// Begin, which makes the test on each element a pointer comparison.
class RemovingHandler final : public XmlRewriteHandler {
 public:
  RemovingHandler(const std::function<bool(std::string_view)>& remove, const std::optional<std::string>& strip)
      : remove_(remove), strip_(strip) {}

  void Begin(const std::function<const char*(std::string_view)>& intern) override {
    if (strip_) stripName_ = intern(*strip_);
  }

  ElementHandling OnElement(XmlRewriteElement& e) override {
    if (remove_(e.LocalName())) {
      e.SkipSubtree();
      return ElementHandling::ConsumedSubtree;
    }
    if (stripName_ && e.LocalName() == stripName_) {
      e.ReadAttributes(attributes_);
      std::erase_if(attributes_, [](const XmlAttr& a) { return a.Prefix.empty() && a.Local == "name"; });
      e.WriteStartTag(attributes_);
      return ElementHandling::WroteInPlace;
    }
    return ElementHandling::Default;
  }

 private:
  const std::function<bool(std::string_view)>& remove_;
  const std::optional<std::string>& strip_;
  const char* stripName_ = nullptr;
  XmlAttrList attributes_;
};

}  // namespace

void XmlRewriter::CopyXmlRemovingElements(Formats::ByteSource& input, Formats::XmlOutput& output,
                                          const std::function<bool(std::string_view)>& remove,
                                          const std::optional<std::string>& stripNameOf) {
  RemovingHandler handler(remove, stripNameOf);
  RewriteXml(input, output, handler);
}

int XmlRewriter::TransformOrCopy(std::string_view input, Formats::XmlOutput& output,
                                 const std::function<void(XmlDocument&)>& action) {
  std::string changed;
  try {
    XmlDocument document = XmlDom::Load(input);
    action(document);
    // Serialized into a string first, so that nothing has reached the output if this attempt fails
    // and the input is written instead.
    changed = XmlDom::SaveToString(document);
  } catch (const std::bad_alloc&) {
    throw;
  } catch (...) {
    Core::Common::CaughtFailures::Report(std::current_exception(), "Excel.PaintPart");
    output.Write(input.data(), input.size());
    return 1;
  }
  output.Write(changed.data(), changed.size());
  return 0;
}

// The Ns field is not written: a prefix used here must already be declared on this tag or in an
// open element.
void XmlRewriter::WriteAttributes(XmlStreamWriter& writer, const XmlAttrList& attributes) {
  for (const XmlAttr& a : attributes) writer.Attribute(a.Prefix, a.Local, a.Value);
}

}  // namespace Ruvex::Excel
