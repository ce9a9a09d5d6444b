#include "Ruvex.Excel/Formats/XmlFastScanner.h"

#include <libxml/uri.h>

#include <algorithm>
#include <array>
#include <bit>
#include <cstdint>
#include <cstring>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "Ruvex.Excel/Formats/ByteSource.h"
#include "Ruvex.Excel/Formats/XmlNameCache.h"
#include "Ruvex.Excel/Formats/XmlSaxParser.h"
#include "Ruvex.Excel/Formats/XmlTagGuard.h"

namespace Ruvex::Excel::Formats {

namespace {

using Byte = unsigned char;

// Limits past which libxml2 decides (its own limits are higher).
constexpr std::size_t kXmlScanMaxAttributes = 256;
constexpr std::size_t kXmlScanMaxName = 1000;
constexpr std::size_t kXmlScanMaxValue = 1u << 20;
// Room after the data: the 0 byte that ends it, and whole words for names.
constexpr std::size_t kXmlScanPadding = 16;

enum : Byte { kXmlScanNameStart = 1, kXmlScanName = 2, kXmlScanQName = 4 };

constexpr std::array<Byte, 256> MakeXmlScanClasses() {
  std::array<Byte, 256> t{};
  for (int c = 0; c < 256; ++c) {
    Byte k = 0;
    const bool alpha = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z');
    const bool digit = c >= '0' && c <= '9';
    if (alpha || c == '_') k |= kXmlScanNameStart;
    if (alpha || digit || c == '_' || c == '-' || c == '.') k |= kXmlScanName | kXmlScanQName;
    if (c == ':') k |= kXmlScanQName;
    t[static_cast<std::size_t>(c)] = k;
  }
  return t;
}
constexpr std::array<Byte, 256> kXmlScanClass = MakeXmlScanClasses();

inline bool XmlScanIs(Byte c, Byte k) { return (kXmlScanClass[c] & k) != 0; }

bool XmlScanIsChar(std::uint32_t v) {
  return v == 0x9 || v == 0xA || v == 0xD || (v >= 0x20 && v <= 0xD7FF) || (v >= 0xE000 && v <= 0xFFFD) ||
         (v >= 0x10000 && v <= 0x10FFFF);
}

// Length of the UTF-8 sequence of an XML character at p (a byte >= 0x80):
// 0 when it is not one, -1 when the data ends inside it.
int XmlScanUtf8(const Byte* p, const Byte* end) {
  const std::uint32_t c = p[0];
  int n;
  std::uint32_t v;
  if (c < 0xC2) return 0;
  if (c < 0xE0) {
    n = 2;
    v = c & 0x1F;
  } else if (c < 0xF0) {
    n = 3;
    v = c & 0x0F;
  } else if (c < 0xF5) {
    n = 4;
    v = c & 0x07;
  } else {
    return 0;
  }
  if (end - p < n) return -1;
  for (int i = 1; i < n; ++i) {
    if ((p[i] & 0xC0) != 0x80) return 0;
    v = (v << 6) | (p[i] & 0x3F);
  }
  if ((n == 3 && v < 0x800) || (n == 4 && v < 0x10000) || !XmlScanIsChar(v)) return 0;
  return n;
}

// Length of the reference at p ('&') and the character it stands for: 0 when
// it is not one the scanner decodes, -1 when the data ends inside it.
int XmlScanReference(const Byte* p, const Byte* end, std::uint32_t& cp) {
  const Byte* q = p + 1;
  if (*q == '#') {
    ++q;
    const bool hex = *q == 'x';
    if (hex) ++q;
    const Byte* digits = q;
    std::uint64_t v = 0;
    for (;; ++q) {
      const Byte c = *q;
      std::uint32_t d;
      if (c >= '0' && c <= '9') {
        d = c - '0';
      } else if (hex && (c | 0x20) >= 'a' && (c | 0x20) <= 'f') {
        d = (c | 0x20) - 'a' + 10;
      } else {
        break;
      }
      if (q - digits >= 12) return 0;
      v = v * (hex ? 16 : 10) + d;
    }
    if (q == end) return -1;
    if (*q != ';' || q == digits || v > 0x10FFFF || !XmlScanIsChar(static_cast<std::uint32_t>(v))) return 0;
    cp = static_cast<std::uint32_t>(v);
    return static_cast<int>(q + 1 - p);
  }
  while (q < end && q - p <= 5 && ((*q >= 'a' && *q <= 'z'))) ++q;
  if (q == end) return -1;
  if (*q != ';') return 0;
  const std::string_view name(reinterpret_cast<const char*>(p + 1), static_cast<std::size_t>(q - p - 1));
  if (name == "lt") {
    cp = '<';
  } else if (name == "gt") {
    cp = '>';
  } else if (name == "amp") {
    cp = '&';
  } else if (name == "quot") {
    cp = '"';
  } else if (name == "apos") {
    cp = '\'';
  } else {
    return 0;
  }
  return static_cast<int>(q + 1 - p);
}

// Past the bytes from p on that are printable ASCII other than the four
// given, 16 at a time: a run of them ends in one step, where a loop by byte
// mispredicts its end on almost every value and text. Stops at the 0 byte
// after the data at the latest; reads at most 15 bytes past where it stops,
// which the padding covers.
template <Byte A, Byte B, Byte C, Byte D>
inline const Byte* XmlScanSkipPlain(const Byte* p) {
#if defined(__SSE2__)
  const __m128i below = _mm_set1_epi8(0x20);
  const __m128i a = _mm_set1_epi8(static_cast<char>(A)), b = _mm_set1_epi8(static_cast<char>(B));
  const __m128i c = _mm_set1_epi8(static_cast<char>(C)), d = _mm_set1_epi8(static_cast<char>(D));
  for (;; p += 16) {
    const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
    // Signed: below 0x20 and from 0x80 up alike.
    const __m128i stop =
        _mm_or_si128(_mm_or_si128(_mm_cmplt_epi8(v, below), _mm_cmpeq_epi8(v, a)),
                     _mm_or_si128(_mm_or_si128(_mm_cmpeq_epi8(v, b), _mm_cmpeq_epi8(v, c)), _mm_cmpeq_epi8(v, d)));
    if (const int mask = _mm_movemask_epi8(stop)) return p + std::countr_zero(static_cast<unsigned>(mask));
  }
#else
  while (*p >= 0x20 && *p < 0x80 && *p != A && *p != B && *p != C && *p != D) ++p;
  return p;
#endif
}

// Names are short: a plain loop beats a call to memcmp.
inline bool XmlScanSame(const char* a, const char* b, std::size_t n) {
  for (std::size_t i = 0; i < n; ++i) {
    if (a[i] != b[i]) return false;
  }
  return true;
}

void XmlScanAppendUtf8(std::string& out, std::uint32_t cp) {
  if (cp < 0x80) {
    out += static_cast<char>(cp);
  } else if (cp < 0x800) {
    out += static_cast<char>(0xC0 | (cp >> 6));
    out += static_cast<char>(0x80 | (cp & 0x3F));
  } else if (cp < 0x10000) {
    out += static_cast<char>(0xE0 | (cp >> 12));
    out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (cp & 0x3F));
  } else {
    out += static_cast<char>(0xF0 | (cp >> 18));
    out += static_cast<char>(0x80 | ((cp >> 12) & 0x3F));
    out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (cp & 0x3F));
  }
}

}  // namespace

XmlFastScanner::XmlFastScanner(ByteSource& source, XmlSaxHandler& handler, XmlNameCache& names, const bool& stopped,
                               const XmlScanOptions& options)
    : source_(source), handler_(handler), names_(names), stopped_(stopped), options_(options) {
  // A small part needs no large buffer: blocks as large as the part at most.
  if (const auto size = source_.SizeHint()) {
    options_.BlockBytes = static_cast<std::size_t>(std::min<std::uint64_t>(options_.BlockBytes, *size + 64));
  }
  options_.BlockBytes = std::max<std::size_t>(options_.BlockBytes, 1);
  capacity_ = options_.BlockBytes;
  buffer_.reset(new unsigned char[capacity_ + kXmlScanPadding]);
  end_ = buffer_.get();
  std::memset(end_, 0, kXmlScanPadding);
  pos_ = token_ = end_;
  xml_ = names_.Intern("xml", 3);
  xmlns_ = names_.Intern("xmlns", 5);
  xmlUri_ = names_.Intern(XmlNamespaceUri.data(), XmlNamespaceUri.size());
  empty_ = names_.Intern("", 0);
  ns_.reserve(16);
}

XmlFastScanner::~XmlFastScanner() = default;

bool XmlFastScanner::Run() {
  for (;;) {
    token_ = pos_;
    tokenLine_ = line_;
    const Step step = rootStarted_ ? Token() : Prolog();
    if (step == Step::Done) {
      if (finished_ || stopped_) return true;
      continue;
    }
    pos_ = token_;
    line_ = tokenLine_;
    if (step == Step::More && Refill()) continue;
    PrepareHandOff();
    return false;
  }
}

// Keeps the current token, reads more after it. False when nothing more can
// come: the source ended or failed before, or the token is too long.
bool XmlFastScanner::Refill() {
  if (eof_) return false;
  const std::size_t keep = static_cast<std::size_t>(end_ - token_);
  if (keep >= options_.MaxTokenBytes) return false;
  if (capacity_ - keep < options_.BlockBytes) {
    const std::size_t grown = std::max(capacity_ * 2, keep + options_.BlockBytes);
    std::unique_ptr<unsigned char[]> bigger(new unsigned char[grown + kXmlScanPadding]);
    std::memcpy(bigger.get(), token_, keep);
    buffer_ = std::move(bigger);
    capacity_ = grown;
  } else if (token_ != buffer_.get()) {
    std::memmove(buffer_.get(), token_, keep);
  }
  token_ = pos_ = buffer_.get();
  end_ = buffer_.get() + keep;
  std::memset(end_, 0, kXmlScanPadding);
  std::size_t n = 0;
  try {
    n = source_.Read(end_, capacity_ - keep);
  } catch (...) {
    // libxml2 meets the failure where it would have without the scanner.
    failure_ = std::current_exception();
    eof_ = true;
    return false;
  }
  if (n == 0) eof_ = true;
  end_ += n;
  std::memset(end_, 0, kXmlScanPadding);
  return true;
}

void XmlFastScanner::PrepareHandOff() {
  handOff_.SourceEnded = eof_;
  handOff_.SourceFailure = failure_;
  if (!rootStarted_) {
    handOff_.Buffered =
        std::string_view(reinterpret_cast<const char*>(buffer_.get()), static_cast<std::size_t>(end_ - buffer_.get()));
    return;
  }
  // Each start tag begins on its element's line and the rest on its own, so
  // that libxml2's messages name the lines they name without the scanner.
  std::string& s = handOff_.Prefix;
  s = "<?xml version=\"1.0\"?>";
  int line = 1;
  for (std::size_t i = 0; i < depth_; ++i) {
    const Open& e = open_[i];
    s.append(static_cast<std::size_t>(e.Line - line), '\n');
    if (i > 0) s += '>';
    line = e.Line;
    s += '<';
    if (e.Prefix) {
      s.append(e.Prefix, e.PrefixLength);
      s += ':';
    }
    s.append(e.Local, e.LocalLength);
    const std::size_t nsEnd = i + 1 < depth_ ? open_[i + 1].NsBase : ns_.size();
    for (std::size_t k = e.NsBase; k < nsEnd; k += 2) {
      const char* prefix = static_cast<const char*>(ns_[k]);
      const char* uri = static_cast<const char*>(ns_[k + 1]);
      s += " xmlns";
      if (prefix) {
        s += ':';
        s += prefix;
      }
      const char quote = std::strchr(uri, '"') ? '\'' : '"';
      s += '=';
      s += quote;
      s += uri;
      s += quote;
    }
  }
  s.append(static_cast<std::size_t>(tokenLine_ - line), '\n');
  s += '>';
  handOff_.SyntheticElements = static_cast<int>(depth_);
  handOff_.Buffered = std::string_view(reinterpret_cast<const char*>(token_), static_cast<std::size_t>(end_ - token_));
}

XmlFastScanner::Step XmlFastScanner::Token() {
  const Byte* p = pos_;
  if (*p != '<') return Text();
  const Byte c = p[1];
  if (c == '/') return EndTag();
  if (XmlScanIs(c, kXmlScanNameStart)) return StartTag(p);
  return p + 1 == end_ ? Step::More : Step::Off;
}

// The XML declaration, blanks and the root's start tag, as one token from
// byte 0: until the root is reported, libxml2 can still take the whole
// document.
XmlFastScanner::Step XmlFastScanner::Prolog() {
  const Byte* p = buffer_.get();
  static constexpr char kOpen[] = "<?xml";
  std::size_t i = 0;
  while (i < 5 && p[i] == static_cast<Byte>(kOpen[i])) ++i;
  if (i < 5 && p + i == end_) return Step::More;
  if (i == 5) {
    const Step step = Declaration(p);
    if (step != Step::Done) return step;
  }
  for (;; ++p) {
    if (*p == '\n') {
      ++line_;
    } else if (*p != ' ' && *p != '\t' && *p != '\r') {
      break;
    }
  }
  if (*p != '<') return p == end_ ? Step::More : Step::Off;
  if (XmlScanIs(p[1], kXmlScanNameStart)) return StartTag(p);
  return p + 1 == end_ ? Step::More : Step::Off;
}

XmlFastScanner::Step XmlFastScanner::Declaration(const Byte*& p) {
  const auto blanks = [this](const Byte*& q) {
    const Byte* b = q;
    for (;; ++q) {
      if (*q == '\n') {
        ++line_;
      } else if (*q != ' ' && *q != '\t' && *q != '\r') {
        break;
      }
    }
    return q != b;
  };
  const auto literal = [this](const Byte*& q, std::string_view text) {
    for (char ch : text) {
      if (*q != static_cast<Byte>(ch)) return q == end_ ? Step::More : Step::Off;
      ++q;
    }
    return Step::Done;
  };
  // `name S? = S? 'value'`, the value (quotes off) into `value`.
  const auto pseudo = [&](const Byte*& q, std::string_view name, std::string_view& value) {
    Step step = literal(q, name);
    if (step != Step::Done) return step;
    blanks(q);
    step = literal(q, "=");
    if (step != Step::Done) return step;
    blanks(q);
    const Byte quote = *q;
    if (quote != '"' && quote != '\'') return q == end_ ? Step::More : Step::Off;
    const Byte* b = ++q;
    while (*q != quote && q - b < 16) {
      if (q == end_) return Step::More;
      ++q;
    }
    if (*q != quote) return Step::Off;
    value = std::string_view(reinterpret_cast<const char*>(b), static_cast<std::size_t>(q - b));
    ++q;
    return Step::Done;
  };

  const Byte* q = p + 5;
  if (!blanks(q)) return q == end_ ? Step::More : Step::Off;
  std::string_view value;
  Step step = pseudo(q, "version", value);
  if (step != Step::Done) return step;
  if (value != "1.0") return Step::Off;
  bool encoding = false, standalone = false;
  for (;;) {
    const bool blank = blanks(q);
    if (*q == '?') {
      if (q[1] == '>') break;
      return q + 1 == end_ ? Step::More : Step::Off;
    }
    if (q == end_) return Step::More;
    if (!blank) return Step::Off;
    if (*q == 'e' && !encoding && !standalone) {
      step = pseudo(q, "encoding", value);
      if (step != Step::Done) return step;
      if (value.size() != 5 || (value[0] | 0x20) != 'u' || (value[1] | 0x20) != 't' || (value[2] | 0x20) != 'f' ||
          value[3] != '-' || value[4] != '8') {
        return Step::Off;
      }
      encoding = true;
    } else if (*q == 's' && !standalone) {
      step = pseudo(q, "standalone", value);
      if (step != Step::Done) return step;
      if (value == "yes") {
        standalone_ = 1;
      } else if (value == "no") {
        standalone_ = 0;
      } else {
        return Step::Off;
      }
      standalone = true;
    } else {
      return Step::Off;
    }
  }
  p = q + 2;
  return Step::Done;
}

inline XmlFastScanner::Step XmlFastScanner::ReadName(const Byte*& p, Name& name) {
  const Byte* b = p;
  if (!XmlScanIs(*p, kXmlScanNameStart)) return p == end_ ? Step::More : Step::Off;
  ++p;
  while (XmlScanIs(*p, kXmlScanName)) ++p;
  std::size_t prefix = 0;
  if (*p == ':') {
    prefix = static_cast<std::size_t>(p - b);
    ++p;
    if (!XmlScanIs(*p, kXmlScanNameStart)) return p == end_ ? Step::More : Step::Off;
    ++p;
    while (XmlScanIs(*p, kXmlScanName)) ++p;
    if (*p == ':') return Step::Off;
  }
  if (p == end_) return Step::More;
  if (*p >= 0x80 || static_cast<std::size_t>(p - b) > kXmlScanMaxName) return Step::Off;
  name.Begin = b;
  name.PrefixLength = prefix;
  name.Length = static_cast<std::size_t>(p - b);
  return Step::Done;
}

inline XmlFastScanner::Step XmlFastScanner::ReadValue(const Byte*& p, const Byte*& begin, const Byte*& end) {
  const Byte quote = *p;
  if (quote != '"' && quote != '\'') return p == end_ ? Step::More : Step::Off;
  begin = ++p;
  for (;;) {
    // Where the run of plain bytes ends, a quote is most likely.
    p = XmlScanSkipPlain<'<', '&', '"', '\''>(p);
    const Byte c = *p;
    if (c == quote) {
      break;
    } else if (c == '"' || c == '\'') {
      ++p;
    } else if (c >= 0x80) {
      const int n = XmlScanUtf8(p, end_);
      if (n <= 0) return n < 0 ? Step::More : Step::Off;
      p += n;
    } else {
      // References and '<' go to libxml2, and so do control characters,
      // which it turns into spaces.
      return c == 0 && p == end_ ? Step::More : Step::Off;
    }
  }
  end = p++;
  return static_cast<std::size_t>(end - begin) > kXmlScanMaxValue ? Step::Off : Step::Done;
}

bool XmlFastScanner::ValidUri(const char* uri) {
  for (const char* known : validUris_) {
    if (known == uri) return true;
  }
  xmlURIPtr parsed = xmlParseURI(uri);
  if (!parsed) return false;
  xmlFreeURI(parsed);
  if (validUris_.size() < 64) validUris_.push_back(uri);
  return true;
}

// A namespace declaration of the start tag being read;
// false for whatever libxml2 objects to or treats specially.
bool XmlFastScanner::Declare(const char* prefix, const Byte* begin, const Byte* end) {
  if (ns_.size() / 2 >= XmlTagGuard::MaxNamespacesInScope) XmlTagGuard::TooManyNamespaces();
  if (prefix == xml_ || prefix == xmlns_) return false;
  if (prefix && begin == end) return false;
  for (std::size_t k = tagNsBase_; k < ns_.size(); k += 2) {
    if (ns_[k] == prefix) return false;
  }
  const std::size_t n = static_cast<std::size_t>(end - begin);
  const char* uri = names_.Intern(reinterpret_cast<const char*>(begin), n);
  if (uri == xmlUri_) return false;
  if (n > 0) {
    if (std::string_view(uri, n) == "http://www.w3.org/2000/xmlns/") return false;
    if (!ValidUri(uri)) return false;
  }
  ns_.push_back(prefix);
  ns_.push_back(uri);
  return true;
}

bool XmlFastScanner::Resolve(const char* prefix, const char*& uri) const {
  for (std::size_t k = ns_.size(); k >= 2; k -= 2) {
    if (ns_[k - 2] == prefix) {
      uri = static_cast<const char*>(ns_[k - 1]);
      return true;
    }
  }
  return false;
}

void XmlFastScanner::EmitStartDocument() {
  XmlDeclaration declaration;
  declaration.Standalone = standalone_;
  handler_.StartDocument(declaration);
}

XmlFastScanner::Step XmlFastScanner::StartTag(const Byte* lt) {
  const Byte* p = lt + 1;
  const int line = line_;
  Name name;
  Step step = ReadName(p, name);
  if (step != Step::Done) return step;
  std::size_t count = 0;
  std::size_t total = 0;  // attributes and declarations
  bool prefixed = false;
  tagNsBase_ = ns_.size();
  const std::size_t nsBase = tagNsBase_;
  const auto fail = [&](Step s) {
    if (ns_.size() != nsBase) ns_.resize(nsBase);
    return s;
  };
  bool empty = false;
  for (;;) {
    bool blank = false;
    for (;; ++p) {
      if (*p == '\n') {
        ++line_;
      } else if (*p != ' ' && *p != '\t') {
        break;
      }
      blank = true;
    }
    const Byte c = *p;
    if (c == '>') {
      ++p;
      break;
    }
    if (c == '/') {
      if (p[1] == '>') {
        p += 2;
        empty = true;
        break;
      }
      return fail(p + 1 == end_ ? Step::More : Step::Off);
    }
    if (!blank) return fail(p == end_ ? Step::More : Step::Off);
    Name attribute;
    step = ReadName(p, attribute);
    if (step != Step::Done) return fail(step);
    for (; *p == ' ' || *p == '\t' || *p == '\n'; ++p) {
      if (*p == '\n') ++line_;
    }
    if (*p != '=') return fail(p == end_ ? Step::More : Step::Off);
    ++p;
    for (; *p == ' ' || *p == '\t' || *p == '\n'; ++p) {
      if (*p == '\n') ++line_;
    }
    const Byte *vb, *ve;
    step = ReadValue(p, vb, ve);
    if (step != Step::Done) return fail(step);
    if (++total > XmlTagGuard::MaxAttributes) XmlTagGuard::TooManyAttributes();
    const char* b = reinterpret_cast<const char*>(attribute.Begin);
    const char* prefix = nullptr;
    const char* local;
    if (attribute.PrefixLength == 0) {
      local = names_.InternPadded(b, attribute.Length);
    } else {
      prefix = names_.InternPadded(b, attribute.PrefixLength);
      local = names_.InternPadded(b + attribute.PrefixLength + 1, attribute.Length - attribute.PrefixLength - 1);
    }
    if (!prefix && local == xmlns_) {
      if (!Declare(nullptr, vb, ve)) return fail(Step::Off);
    } else if (prefix == xmlns_) {
      if (!Declare(local, vb, ve)) return fail(Step::Off);
    } else {
      if (count == kXmlScanMaxAttributes) return fail(Step::Off);
      const void** a = attrs_ + 5 * count++;
      a[0] = local;
      a[1] = prefix;
      a[2] = nullptr;
      a[3] = vb;
      a[4] = ve;
      prefixed |= prefix != nullptr;
    }
  }
  if (depth_ >= kMaxDepth) return fail(Step::Off);

  const char* b = reinterpret_cast<const char*>(name.Begin);
  const char* prefix = nullptr;
  const char* local;
  std::size_t localLength = name.Length;
  if (name.PrefixLength == 0) {
    local = names_.InternPadded(b, name.Length);
  } else {
    prefix = names_.InternPadded(b, name.PrefixLength);
    localLength = name.Length - name.PrefixLength - 1;
    local = names_.InternPadded(b + name.PrefixLength + 1, localLength);
  }
  const char* defaultUri = depth_ == 0 ? nullptr : open_[depth_ - 1].DefaultUri;
  for (std::size_t k = nsBase; k < ns_.size(); k += 2) {
    if (!ns_[k]) defaultUri = ns_[k + 1] == empty_ ? nullptr : static_cast<const char*>(ns_[k + 1]);
  }
  const char* uri = defaultUri;
  if (prefix && (prefix == xml_ || prefix == xmlns_ || !Resolve(prefix, uri))) return fail(Step::Off);
  for (std::size_t i = 0; prefixed && i < count; ++i) {
    const char* ap = static_cast<const char*>(attrs_[5 * i + 1]);
    if (!ap) continue;
    const char* au = nullptr;
    if (ap == xml_) {
      au = xmlUri_;
    } else if (!Resolve(ap, au)) {
      return fail(Step::Off);
    }
    attrs_[5 * i + 2] = au;
  }
  for (std::size_t i = 1; i < count; ++i) {
    for (std::size_t j = 0; j < i; ++j) {
      if (attrs_[5 * i] == attrs_[5 * j] &&
          (attrs_[5 * i + 1] == attrs_[5 * j + 1] || (attrs_[5 * i + 2] && attrs_[5 * i + 2] == attrs_[5 * j + 2]))) {
        return fail(Step::Off);
      }
    }
  }

  const bool root = !rootStarted_;
  if (root) {
    if (empty) {
      step = Tail(p);
      if (step != Step::Done) return fail(step);
    }
    rootStarted_ = true;
    pos_ = p;
    EmitStartDocument();
    if (stopped_) return Step::Done;
  }
  pos_ = p;
  if (!empty) {
    open_[depth_++] = Open{local, prefix, localLength, name.PrefixLength, defaultUri, nsBase, line};
  }
  const std::size_t declared = (ns_.size() - nsBase) / 2;
  handler_.StartElement(local, prefix, uri,
                        XmlNamespaces(declared ? ns_.data() + nsBase : nullptr, static_cast<int>(declared)),
                        XmlAttributes(attrs_, static_cast<int>(count), true));
  if (empty) {
    if (ns_.size() != nsBase) ns_.resize(nsBase);
    if (root) finished_ = true;
    if (stopped_) return Step::Done;
    endReported_ = true;
    handler_.EndElement();
    endReported_ = false;
  }
  return Step::Done;
}

XmlFastScanner::Step XmlFastScanner::EndTag() {
  const Byte* p = pos_ + 2;
  const Byte* b = p;
  while (XmlScanIs(*p, kXmlScanQName)) ++p;
  if (p == end_) return Step::More;
  if (*p >= 0x80) return Step::Off;
  const Open& e = open_[depth_ - 1];
  const std::size_t n = static_cast<std::size_t>(p - b);
  const char* q = reinterpret_cast<const char*>(b);
  if (e.Prefix) {
    if (n != e.PrefixLength + 1 + e.LocalLength || !XmlScanSame(q, e.Prefix, e.PrefixLength) ||
        q[e.PrefixLength] != ':' || !XmlScanSame(q + e.PrefixLength + 1, e.Local, e.LocalLength)) {
      return Step::Off;
    }
  } else if (n != e.LocalLength || !XmlScanSame(q, e.Local, n)) {
    return Step::Off;
  }
  for (; *p == ' ' || *p == '\t' || *p == '\n'; ++p) {
    if (*p == '\n') ++line_;
  }
  if (*p != '>') return p == end_ ? Step::More : Step::Off;
  ++p;
  if (depth_ == 1) {
    const Step step = Tail(p);
    if (step != Step::Done) return step;
    finished_ = true;
  }
  pos_ = p;
  if (ns_.size() != e.NsBase) ns_.resize(e.NsBase);
  --depth_;
  endReported_ = true;
  handler_.EndElement();
  endReported_ = false;
  return Step::Done;
}

// After the root only blanks may follow, up to a clean end of the source.
XmlFastScanner::Step XmlFastScanner::Tail(const Byte* p) {
  for (;; ++p) {
    if (*p == '\n') {
      ++line_;
    } else if (*p != ' ' && *p != '\t' && *p != '\r') {
      break;
    }
  }
  if (p != end_) return Step::Off;
  if (!eof_) return Step::More;
  return failure_ ? Step::Off : Step::Done;
}

// A run of text up to the next '<', reported once it is known whole.
XmlFastScanner::Step XmlFastScanner::Text() {
  const Byte* p = pos_;
  bool references = false;
  for (;;) {
    p = XmlScanSkipPlain<'<', '&', ']', '<'>(p);
    const Byte c = *p;
    if (c == '<') {
      break;
    } else if (c == '\t') {
      ++p;
    } else if (c == '\n') {
      ++line_;
      ++p;
    } else if (c == '&') {
      std::uint32_t cp;
      const int n = XmlScanReference(p, end_, cp);
      if (n <= 0) return n < 0 ? Step::More : Step::Off;
      references = true;
      p += n;
    } else if (c == ']') {
      if (p[1] == ']') {
        if (p[2] == '>') return Step::Off;
        if (p + 2 == end_) return Step::More;
      } else if (p + 1 == end_) {
        return Step::More;
      }
      ++p;
    } else if (c >= 0x80) {
      const int n = XmlScanUtf8(p, end_);
      if (n <= 0) return n < 0 ? Step::More : Step::Off;
      p += n;
    } else {
      return c == 0 && p == end_ ? Step::More : Step::Off;
    }
  }
  const Byte* b = pos_;
  pos_ = p;
  if (!references) {
    handler_.Characters(std::string_view(reinterpret_cast<const char*>(b), static_cast<std::size_t>(p - b)));
    return Step::Done;
  }
  text_.clear();
  for (const Byte* q = b; q < p;) {
    if (*q != '&') {
      const Byte* r = q;
      while (r < p && *r != '&') ++r;
      text_.append(reinterpret_cast<const char*>(q), static_cast<std::size_t>(r - q));
      q = r;
      continue;
    }
    std::uint32_t cp = 0;
    q += XmlScanReference(q, end_, cp);
    XmlScanAppendUtf8(text_, cp);
  }
  handler_.Characters(text_);
  return Step::Done;
}

std::string_view XmlPlainTag::Value(std::string_view name) const noexcept {
  // Each attribute is ` name="value"` and no value holds a quote. Names and
  // values are a few bytes: walked here, not searched by calls per attribute.
  const char* p = Attributes.data();
  const char* const end = p + Attributes.size();
  while (p < end) {
    const char* const n = p + 1;
    const char* e = n;
    while (e < end && *e != '=') ++e;
    if (e + 1 >= end) break;
    const char* const v = e + 2;
    const char* close = v;
    while (close < end && *close != '"') ++close;
    if (close == end) break;
    if (static_cast<std::size_t>(e - n) == name.size() && XmlScanSame(n, name.data(), name.size()))
      return std::string_view(v, static_cast<std::size_t>(close - v));
    p = close + 1;
  }
  return {};
}

namespace {

// Bytes that text and attribute values written by XmlStreamWriter hold as
// they are, and that the scanner reports as they are: printable ASCII but
// for the markup it escapes, and (in text only) tabs and line feeds.
enum : Byte { kPlainText = 1, kPlainValue = 2 };

constexpr std::array<Byte, 256> MakePlainClasses() {
  std::array<Byte, 256> t{};
  for (int c = 0x20; c < 0x7F; ++c) {
    if (c == '<' || c == '>' || c == '&') continue;
    t[static_cast<std::size_t>(c)] = c == '"' ? kPlainText : kPlainText | kPlainValue;
  }
  t['\t'] = t['\n'] = kPlainText;
  return t;
}
constexpr std::array<Byte, 256> kPlainClass = MakePlainClasses();

// The end of a plain run of text (kPlainText, counting its line feeds into
// `lines`) or of an attribute value (kPlainValue) from p: the first byte the
// class does not hold. Runs are a few bytes, mostly ended within one load;
// the padding after the data holds a whole load past its 0.
template <Byte kClass>
inline const Byte* PlainRunEnd(const Byte* p, int& lines) {
#if defined(__SSE2__)
  constexpr bool kText = kClass == kPlainText;
  const __m128i below = _mm_set1_epi8(0x20), lineFeed = _mm_set1_epi8('\n'), tab = _mm_set1_epi8('\t');
  const __m128i lt = _mm_set1_epi8('<'), gt = _mm_set1_epi8('>'), amp = _mm_set1_epi8('&');
  const __m128i del = _mm_set1_epi8(0x7F), quote = _mm_set1_epi8('"');
  for (;; p += 16) {
    const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
    // Signed: below 0x20 and from 0x80 up alike.
    __m128i stop = _mm_cmplt_epi8(v, below);
    const __m128i feeds = _mm_cmpeq_epi8(v, lineFeed);
    if constexpr (kText) stop = _mm_andnot_si128(_mm_or_si128(feeds, _mm_cmpeq_epi8(v, tab)), stop);
    stop = _mm_or_si128(stop, _mm_or_si128(_mm_or_si128(_mm_cmpeq_epi8(v, lt), _mm_cmpeq_epi8(v, gt)),
                                           _mm_or_si128(_mm_cmpeq_epi8(v, amp), _mm_cmpeq_epi8(v, del))));
    if constexpr (!kText) stop = _mm_or_si128(stop, _mm_cmpeq_epi8(v, quote));
    const auto mask = static_cast<unsigned>(_mm_movemask_epi8(stop));
    const auto feedMask = static_cast<unsigned>(_mm_movemask_epi8(feeds));
    // Counted only where there are any: a count of bits may be a call.
    if (mask) {
      const int at = std::countr_zero(mask);
      if constexpr (kText)
        if (feedMask) lines += std::popcount(feedMask & ((1u << at) - 1));
      return p + at;
    }
    if constexpr (kText)
      if (feedMask) lines += std::popcount(feedMask);
  }
#else
  for (; kPlainClass[*p] & kClass; ++p) lines += *p == '\n';
  return p;
#endif
}

// Whether the n bytes at a and at b are the same, for an end tag's name
// against its start tag's: names are short, so most compare as one word.
// Both may be read 8 bytes on: the padding after the data covers it.
inline bool SameName(const Byte* a, const Byte* b, std::size_t n) {
  if (std::endian::native == std::endian::little && n <= 8) {
    std::uint64_t x, y;
    std::memcpy(&x, a, 8);
    std::memcpy(&y, b, 8);
    const std::uint64_t mask = n == 8 ? ~std::uint64_t{0} : (std::uint64_t{1} << (8 * n)) - 1;
    return ((x ^ y) & mask) == 0;
  }
  std::size_t i = 0;
  while (i < n && a[i] == b[i]) ++i;
  return i == n;
}

// A name without prefix, as the scanner reads one; its end, or null.
const Byte* PlainName(const Byte* p) {
  if (!XmlScanIs(*p, kXmlScanNameStart)) return nullptr;
  const Byte* const b = p;
  while (XmlScanIs(*p, kXmlScanName)) ++p;
  return p - b <= 64 ? p : nullptr;
}

}  // namespace

bool XmlFastScanner::TakeContentAsRead(XmlPlainTagFilter& filter, std::string_view& content) {
  const std::string_view tag = CurrentStartTag();
  if (tag.size() < 3 || tag[tag.size() - 2] == '/' || depth_ == 0) return false;
  return TakePlain(filter, true, content);
}

bool XmlFastScanner::TakeRunAsRead(XmlPlainTagFilter& filter, std::string_view& content) {
  if (depth_ == 0) return false;
  if (!endReported_) {
    const std::string_view tag = CurrentStartTag();
    if (tag.size() < 3 || tag[1] == '/' || tag[tag.size() - 2] == '/') return false;
  }
  return TakePlain(filter, false, content);
}

bool XmlFastScanner::TakePlain(XmlPlainTagFilter& filter, bool whole, std::string_view& content) {
  // Left unset until used: most calls see a row or two, and clearing the
  // arrays on each cost more than the rest of a short one.
  struct Span {
    const Byte* Data;
    std::size_t Length;
  };
  constexpr int kMaxNesting = 16;
  constexpr std::size_t kMaxAttributes = 32;
  Span open[kMaxNesting];
  Span names[kMaxAttributes];
  int depth = 0;
  int lines = 0;
  // Past the last child or text run taken whole, and the lines up to there.
  const Byte* boundary = pos_;
  int boundaryLines = 0;
  bool justOpened = whole;  // an end tag here would be written as a short empty tag
  bool complete = false;    // the parent's end tag was reached
  const Byte* p = pos_;
  for (;;) {
    if (*p != '<') {
      p = PlainRunEnd<kPlainText>(p, lines);
      if (*p != '<') break;
      justOpened = false;
      if (depth == 0) {
        boundary = p;
        boundaryLines = lines;
      }
    }
    if (p[1] == '/') {
      if (justOpened) break;
      if (depth == 0) {
        complete = true;
        break;
      }
      const Span& e = open[depth - 1];
      // The 0 after the data stops a name cut off there.
      if (!SameName(p + 2, e.Data, e.Length) || p[2 + e.Length] != '>') break;
      p += e.Length + 3;
      justOpened = false;
      if (--depth == 0) {
        boundary = p;
        boundaryLines = lines;
      }
      continue;
    }
    const Byte* const name = p + 1;
    const Byte* q = PlainName(name);
    if (!q) break;
    const Byte* const attributes = q;
    std::size_t count = 0;
    bool plainTag = true;
    while (*q == ' ') {
      const Byte* const a = q + 1;
      const Byte* const e = PlainName(a);
      if (!e || e[0] != '=' || e[1] != '"' || count == kMaxAttributes) {
        plainTag = false;
        break;
      }
      const Span n{a, static_cast<std::size_t>(e - a)};
      for (std::size_t i = 0; i < count && plainTag; ++i)
        plainTag = names[i].Length != n.Length || !SameName(names[i].Data, n.Data, n.Length);
      if (!plainTag || (n.Length == 5 && XmlScanSame(reinterpret_cast<const char*>(n.Data), "xmlns", 5))) {
        plainTag = false;
        break;
      }
      names[count++] = n;
      q = e + 2;
      int noLines = 0;
      q = PlainRunEnd<kPlainValue>(q, noLines);
      if (*q != '"') {
        plainTag = false;
        break;
      }
      ++q;
    }
    const bool empty = q[0] == '/' && q[1] == '>';
    if (!plainTag || (!empty && q[0] != '>')) break;
    XmlPlainTag plain;
    plain.Depth = depth;
    plain.Name = std::string_view(reinterpret_cast<const char*>(name), static_cast<std::size_t>(attributes - name));
    plain.Attributes =
        std::string_view(reinterpret_cast<const char*>(attributes), static_cast<std::size_t>(q - attributes));
    if (!filter.Accept(plain)) break;
    if (empty) {
      p = q + 2;
      justOpened = false;
      if (depth == 0) {
        boundary = p;
        boundaryLines = lines;
      }
      continue;
    }
    if (depth == kMaxNesting) break;
    open[depth++] = Span{name, static_cast<std::size_t>(attributes - name)};
    p = q + 1;
    justOpened = true;
  }
  if (whole && !complete) return false;
  if (boundary == pos_) return false;
  content = std::string_view(reinterpret_cast<const char*>(pos_), static_cast<std::size_t>(boundary - pos_));
  pos_ = boundary;
  line_ += boundaryLines;
  return true;
}

}  // namespace Ruvex::Excel::Formats
