/*
 * Turns one XML document from a ByteSource into handler callbacks, with the fast scanner first and
 * libxml2 taking over where the scanner gives up. Parse moves the scanner's hand-off into State,
 * ReadInto feeds those bytes to libxml2 before going back to the source, and the callbacks drop
 * the events that the synthetic start causes. Exceptions must not unwind through libxml2's C
 * frames, so each callback that can throw parks the exception in State::failure, and Parse
 * rethrows it once xmlParseDocument has returned. The source is read forward only, so a parser
 * serves one document.
 */
#include "Ruvex.Excel/Formats/XmlSaxParser.h"

#include <libxml/parser.h>
#include <libxml/parserInternals.h>
#include <libxml/xmlerror.h>

#include <algorithm>
#include <cstring>
#include <exception>
#include <memory>
#include <mutex>
#include <string>

#include "Ruvex.Excel/Formats/ByteSource.h"
#include "Ruvex.Excel/Formats/FormatErrors.h"
#include "Ruvex.Excel/Formats/XmlFastScanner.h"
#include "Ruvex.Excel/Formats/XmlNameCache.h"
#include "Ruvex.Excel/Formats/XmlTagGuard.h"

namespace Ruvex::Excel::Formats {

// Works in a single pass and never looks at its own output again, so "a&#38;#38;b" gives "a&#38;b"
// and not "a&b".
std::string XmlAttributes::DecodeAttributeValue(std::string_view raw) {
  std::string out;
  out.reserve(raw.size());
  // Every other reference is already resolved; a literal "&" cannot occur.
  for (std::size_t i = 0; i < raw.size();) {
    if (raw[i] == '&' && raw.compare(i, 5, "&#38;") == 0) {
      out += '&';
      i += 5;
    } else {
      out += raw[i++];
    }
  }
  return out;
}

// Without an ampersand the value is copied straight into `out`, which lets a caller reuse one
// string's storage over many attributes.
void XmlAttributes::AssignValue(int i, std::string& out) const {
  std::string_view raw = RawValue(i);
  if (plain_ || raw.find('&') == std::string_view::npos) {
    out.assign(raw);
  } else {
    out = DecodeAttributeValue(raw);
  }
}

struct XmlSaxParser::State {
  State(ByteSource& s, XmlSaxHandler& h, const XmlScanOptions& o) : source(s), handler(h), options(o) {}
  ByteSource& source;
  XmlSaxHandler& handler;
  XmlScanOptions options;
  xmlParserCtxtPtr ctxt = nullptr;
  std::exception_ptr failure;  // from the handler or the source
  std::string error;           // first XML error
  bool doctype = false;
  bool stopped = false;
  // What the scanner hands over: libxml2 reads these before the source, and
  // the events of the synthetic start are not the document's.
  std::string_view replayPrefix, replayBuffered;
  bool replaying = false;
  bool sourceEnded = false;
  // Held back until the replayed bytes are used up, so the handler still gets the events of what
  // was read before the source failed.
  std::exception_ptr sourceFailure;
  bool swallowStartDocument = false;
  int swallowElements = 0;
  XmlTagGuard guard;  // sees every byte libxml2 gets, before it does
};

namespace {

using State = XmlSaxParser::State;

// Keeps the first exception only. Callbacks may still arrive while libxml2 winds down, which is
// why they test `failure` before calling the handler.
void StopWith(State& s, std::exception_ptr e) {
  if (!s.failure) s.failure = e;
  xmlStopParser(s.ctxt);
}

void OnStart(void* ctx, const xmlChar* localname, const xmlChar* prefix, const xmlChar* uri, int nbNamespaces,
             const xmlChar** namespaces, int nbAttributes, int /*nbDefaulted*/, const xmlChar** attributes) {
  State& s = *static_cast<State*>(ctx);
  if (s.failure) return;
  // Counts down the start tags that reopen elements the handler already knows: with a count of 2,
  // the first two start events vanish and the third is the document's own. OnEnd has no such
  // count, because the matching end tags come from the document itself.
  if (s.swallowElements > 0) {
    --s.swallowElements;
    return;
  }
  try {
    s.handler.StartElement(reinterpret_cast<const char*>(localname), reinterpret_cast<const char*>(prefix),
                           reinterpret_cast<const char*>(uri),
                           XmlNamespaces(reinterpret_cast<const void* const*>(namespaces), nbNamespaces),
                           XmlAttributes(reinterpret_cast<const void* const*>(attributes), nbAttributes));
  } catch (...) {
    StopWith(s, std::current_exception());
  }
}

void OnEnd(void* ctx, const xmlChar*, const xmlChar*, const xmlChar*) {
  State& s = *static_cast<State*>(ctx);
  if (s.failure) return;
  try {
    s.handler.EndElement();
  } catch (...) {
    StopWith(s, std::current_exception());
  }
}

void OnCharacters(void* ctx, const xmlChar* ch, int len) {
  State& s = *static_cast<State*>(ctx);
  if (s.failure) return;
  try {
    s.handler.Characters(std::string_view(reinterpret_cast<const char*>(ch), static_cast<std::size_t>(len)));
  } catch (...) {
    StopWith(s, std::current_exception());
  }
}

void OnStartDocument(void* ctx) {
  State& s = *static_cast<State*>(ctx);
  if (s.failure) return;
  if (s.swallowStartDocument) {
    s.swallowStartDocument = false;
    return;
  }
  try {
    XmlDeclaration declaration;
    if (s.ctxt->version) declaration.Version = reinterpret_cast<const char*>(s.ctxt->version);
    // libxml2 has two negative values here, one for no declaration and one for a declaration
    // without standalone; both become -1.
    declaration.Standalone = s.ctxt->standalone < 0 ? -1 : (s.ctxt->standalone > 0 ? 1 : 0);
    s.handler.StartDocument(declaration);
  } catch (...) {
    StopWith(s, std::current_exception());
  }
}

void OnComment(void* ctx, const xmlChar* text) {
  State& s = *static_cast<State*>(ctx);
  if (s.failure) return;
  try {
    s.handler.Comment(text ? reinterpret_cast<const char*>(text) : "");
  } catch (...) {
    StopWith(s, std::current_exception());
  }
}

void OnProcessingInstruction(void* ctx, const xmlChar* target, const xmlChar* data) {
  State& s = *static_cast<State*>(ctx);
  if (s.failure) return;
  try {
    s.handler.ProcessingInstruction(target ? reinterpret_cast<const char*>(target) : "",
                                    data ? reinterpret_cast<const char*>(data) : "");
  } catch (...) {
    StopWith(s, std::current_exception());
  }
}

// Leaves `failure` unset and only raises the flag; Parse turns it into the exception after libxml2
// has returned.
void OnDoctype(void* ctx, const xmlChar*, const xmlChar*, const xmlChar*) {
  State& s = *static_cast<State*>(ctx);
  s.doctype = true;
  xmlStopParser(s.ctxt);
}

// Keeps the first report of error level or above, since later ones are often its consequences, and
// ignores warnings. A non-empty `error` makes Parse throw even where libxml2 still calls the
// document well-formed, as with an undeclared namespace prefix.
void OnError(void* ctx, xmlErrorPtr error) {
  State& s = *static_cast<State*>(ctx);
  if (!error || error->level < XML_ERR_ERROR || !s.error.empty()) return;
  s.error = error->message ? error->message : "XML error";
  while (!s.error.empty() && (s.error.back() == '\n' || s.error.back() == ' ')) s.error.pop_back();
  s.error += " (line " + std::to_string(error->line) + ")";
}

// Advances `from`, `buffer` and `len` together, so a second call carries on where the first ended:
// with 100 bytes of room and a 30-byte prefix, 70 are left for the buffered bytes.
std::size_t TakeReplay(std::string_view& from, char*& buffer, std::size_t& len) {
  const std::size_t n = std::min(from.size(), len);
  std::memcpy(buffer, from.data(), n);
  from.remove_prefix(n);
  buffer += n;
  len -= n;
  return n;
}

int ReadInto(State& s, char* buffer, int len) {
  if (s.replaying) {
    std::size_t room = static_cast<std::size_t>(len);
    std::size_t n = TakeReplay(s.replayPrefix, buffer, room);
    n += TakeReplay(s.replayBuffered, buffer, room);
    // A short count is fine for libxml2, but 0 means the end of input, so an exhausted replay has
    // to go on to the source within the same call.
    if (n > 0) return static_cast<int>(n);
    s.replaying = false;
    if (s.sourceFailure) std::rethrow_exception(s.sourceFailure);
    // The scanner has already seen the end, so the source is not read again.
    if (s.sourceEnded) return 0;
  }
  return static_cast<int>(s.source.Read(buffer, static_cast<std::size_t>(len)));
}

// Reports -1 to libxml2 for an exception from the source or the guard; Parse later raises the
// stored exception in place of the read error libxml2 makes of it.
int OnRead(void* ctx, char* buffer, int len) {
  State& s = *static_cast<State*>(ctx);
  if (s.failure) return -1;
  try {
    const int n = ReadInto(s, buffer, len);
    s.guard.Feed(buffer, static_cast<std::size_t>(n));
    return n;
  } catch (...) {
    s.failure = std::current_exception();
    return -1;
  }
}

// The source belongs to the caller, so there is nothing to release.
int OnClose(void*) { return 0; }

xmlSAXHandler MakeSax() {
  xmlSAXHandler sax{};
  // Without this mark libxml2 treats the table as SAX1 and calls neither the namespace-aware
  // element callbacks nor `serror`.
  sax.initialized = XML_SAX2_MAGIC;
  sax.startElementNs = OnStart;
  sax.endElementNs = OnEnd;
  sax.characters = OnCharacters;
  sax.ignorableWhitespace = OnCharacters;
  sax.cdataBlock = OnCharacters;
  sax.startDocument = OnStartDocument;
  sax.comment = OnComment;
  sax.processingInstruction = OnProcessingInstruction;
  sax.internalSubset = OnDoctype;
  sax.externalSubset = OnDoctype;
  sax.serror = OnError;
  return sax;
}

}  // namespace

XmlSaxParser::XmlSaxParser(ByteSource& source, XmlSaxHandler& handler, const XmlScanOptions& options)
    : state_(new State(source, handler, options)) {
  static std::once_flag init;
  std::call_once(init, [] { xmlInitParser(); });
  // One table serves all parsers: libxml2 copies it into each context, so the const_cast leads to
  // no write here.
  static const xmlSAXHandler sax = MakeSax();
  state_->ctxt =
      xmlCreateIOParserCtxt(const_cast<xmlSAXHandler*>(&sax), state_, OnRead, OnClose, state_, XML_CHAR_ENCODING_NONE);
  if (!state_->ctxt) {
    // The destructor does not run when the constructor throws, so the state is freed here.
    delete state_;
    throw std::bad_alloc();
  }
  // No network, no DTD loading, no entity substitution; CDATA arrives as text.
  xmlCtxtUseOptions(state_->ctxt, XML_PARSE_NONET | XML_PARSE_NOCDATA | XML_PARSE_NOERROR | XML_PARSE_NOWARNING);
}

XmlSaxParser::~XmlSaxParser() {
  if (state_->ctxt) {
    // xmlFreeParserCtxt leaves a document attached to the context alone, so it is freed first.
    if (state_->ctxt->myDoc) xmlFreeDoc(state_->ctxt->myDoc);
    xmlFreeParserCtxt(state_->ctxt);
  }
  delete state_;
}

// Uses the same dictionary as the scanner's XmlNameCache, so the pointers agree whichever of the
// two reads the document. They last as long as the dictionary does.
const char* XmlSaxParser::Intern(std::string_view name) {
  return reinterpret_cast<const char*>(
      xmlDictLookup(state_->ctxt->dict, reinterpret_cast<const xmlChar*>(name.data()), static_cast<int>(name.size())));
}

void XmlSaxParser::Stop() {
  state_->stopped = true;
  xmlStopParser(state_->ctxt);
}

bool XmlSaxParser::RunScanner(XmlFastScanner& scanner) {
  // Clears scanner_ on every way out, so that CurrentStartTag and the two Take methods never reach
  // a scanner that has finished.
  struct Reading {
    XmlFastScanner*& scanner;
    ~Reading() { scanner = nullptr; }  // also when a handler throws
  } reading{scanner_};
  scanner_ = &scanner;
  return scanner.Run();
}

bool XmlSaxParser::ParseFast(std::string& reopen, std::string& unread) {
  State& s = *state_;
  XmlNameCache names(s.ctxt->dict);
  XmlFastScanner scanner(s.source, s.handler, names, s.stopped, s.options);
  if (RunScanner(scanner)) return true;
  const XmlHandOff& handOff = scanner.HandOff();
  // Raised at once, unlike in Parse, because no libxml2 run follows that could first deliver the
  // buffered bytes.
  if (handOff.SourceFailure) std::rethrow_exception(handOff.SourceFailure);
  // Both parts are copied out, since the scanner is destroyed on return.
  reopen = handOff.Prefix;
  unread.assign(handOff.Buffered);
  return false;
}

void XmlSaxParser::Parse() {
  State& s = *state_;
  // Declared outside the `if` because the replay views point into the scanner's hand-off, which
  // must stay alive until xmlParseDocument returns.
  std::unique_ptr<XmlNameCache> names;
  std::unique_ptr<XmlFastScanner> scanner;
  if (s.options.FastPath) {
    names = std::make_unique<XmlNameCache>(s.ctxt->dict);
    scanner = std::make_unique<XmlFastScanner>(s.source, s.handler, *names, s.stopped, s.options);
    if (RunScanner(*scanner)) return;
    const XmlHandOff& handOff = scanner->HandOff();
    s.replayPrefix = handOff.Prefix;
    s.replayBuffered = handOff.Buffered;
    s.replaying = true;
    s.sourceEnded = handOff.SourceEnded;
    s.sourceFailure = handOff.SourceFailure;
    s.swallowStartDocument = !handOff.Prefix.empty();
    s.swallowElements = handOff.SyntheticElements;
  }
  xmlParseDocument(s.ctxt);
  // The order matters: an exception, a doctype or a Stop each leaves the document unfinished, so
  // these are settled before the well-formedness check could blame the XML for it.
  if (s.failure) std::rethrow_exception(s.failure);
  if (s.doctype) throw XmlParseException("a document type declaration is not allowed in a package part");
  if (s.stopped) return;
  if (!s.ctxt->wellFormed || !s.error.empty()) {
    throw XmlParseException(s.error.empty() ? std::string("XML is not well-formed") : s.error);
  }
}

void ParseXml(std::string_view bytes, XmlSaxHandler& handler) {
  MemoryByteSource source(bytes);
  XmlSaxParser parser(source, handler);
  parser.Parse();
}

}  // namespace Ruvex::Excel::Formats
