/*
 * Finds the parts of a zip package by name, loads or streams their XML, and follows relationships
 * from one part to another. Such a step reads the source's .rels part, picks a relationship by
 * type, resolves its target against the source's folder and ends with the spelling the archive
 * stores. Parsing runs inside MarkingFailures, so a malformed-data failure leaves here carrying
 * the name of its part. Parsed relationships are kept with the archive and handed out by
 * reference. The rest turns element text into cell text, reads row numbers, and renames strict
 * namespaces to transitional ones after a tree is loaded.
 */
#include "Ruvex.Excel/Ooxml/OoxmlParts.h"

#include <unicode/uchar.h>

#include <climits>

#include "Ruvex.Core/Common/HeapFootprint.h"
#include "Ruvex.Core/Text/Utf8.h"
#include "Ruvex.Excel/Errors/PackageException.h"
#include "Ruvex.Excel/Formats/FormatErrors.h"
#include "Ruvex.Excel/Formats/MemoryBudget.h"
#include "Ruvex.Excel/Formats/XmlSaxParser.h"

namespace Ruvex::Excel {

using Core::Common::HeapFootprint;
using Formats::MalformedDataException;

// The size of the list before the append is the place the new entry will get, so the index must be
// filled first and nothing may be removed from the list or reordered afterwards.
void Relationships::Set(const std::string& id, Relationship rel) {
  // One look-up: a part may hold a million relationships.
  const auto [it, added] = index_.try_emplace(id, items_.size());
  if (!added) {
    // A repeated Id takes the new target and type but keeps the place of its first appearance.
    items_[it->second].second = std::move(rel);
    return;
  }
  items_.emplace_back(id, std::move(rel));
}

// The pointer leads into the vector, so a later Set that appends may leave it dangling. Null means
// the Id is unknown.
const Relationship* Relationships::Find(std::string_view id) const {
  auto it = index_.find(id);
  return it == index_.end() ? nullptr : &items_[it->second].second;
}

void Relationships::Reserve(std::size_t n) {
  items_.reserve(n);
  index_.reserve(n);
}

// Decodes %XX once, from left to right: "a%20b" becomes "a b" and "%2541" becomes "%41", not "A".
// A percent sign without two hex digits after it is kept as it is.
std::string OoxmlParts::UnescapeUri(std::string_view text) {
  if (text.find('%') == std::string_view::npos) return std::string(text);
  auto hex = [](char c) -> int {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
  };
  std::string out;
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (text[i] == '%' && i + 2 < text.size() && hex(text[i + 1]) >= 0 && hex(text[i + 2]) >= 0) {
      out += static_cast<char>(hex(text[i + 1]) * 16 + hex(text[i + 2]));
      i += 2;
    } else {
      out += text[i];
    }
  }
  // Escapes that do not add up to UTF-8, such as a lone "%FF", give back the whole text undecoded
  // instead of a name with broken bytes.
  return Core::Text::IsValidUtf8(out) ? out : std::string(text);
}

// The closest spelling wins: the name as given, first exact and then in any case, before its
// unescaped form. An entry whose stored name really contains "%20" is therefore found before one
// with a space.
const ZipEntryInfo* OoxmlParts::GetPart(const ZipArchive& archive, std::string_view name) {
  if (const ZipEntryInfo* e = archive.FindExact(name)) return e;
  if (const ZipEntryInfo* e = archive.FindIgnoringCase(name)) return e;
  std::string unescaped = UnescapeUri(name);
  if (unescaped != name) {
    if (const ZipEntryInfo* e = archive.FindExact(unescaped)) return e;
    if (const ZipEntryInfo* e = archive.FindIgnoringCase(unescaped)) return e;
  }
  return nullptr;
}

std::string OoxmlParts::StoredName(const ZipArchive& archive, const std::string& name) {
  const ZipEntryInfo* e = GetPart(archive, name);
  return e ? Formats::EntryPath(*e) : name;
}

bool OoxmlParts::IsMalformed(const std::exception& failure) noexcept {
  return dynamic_cast<const MalformedDataException*>(&failure) != nullptr;
}

void OoxmlParts::NoteMalformedPart(std::exception& failure, const std::string& part) {
  if (auto* m = dynamic_cast<MalformedDataException*>(&failure)) m->NotePart(part);
}

std::optional<std::string> OoxmlParts::MalformedPartOf(const std::exception& failure) {
  if (auto* m = dynamic_cast<const MalformedDataException*>(&failure)) return m->PartName();
  return std::nullopt;
}

void OoxmlParts::MarkingFailures(const std::string& part, const std::function<void()>& body) {
  try {
    body();
  } catch (MalformedDataException& e) {
    // The exception is caught by reference and rethrown with a bare throw, so its own type and the
    // mark both reach the caller.
    e.NotePart(part);
    throw;
  }
}

// Returns null only for a part the package does not have; a part that is there but cannot be read
// throws.
std::unique_ptr<XmlElement> OoxmlParts::LoadXml(const ZipArchive& archive, const std::string& part) {
  const ZipEntryInfo* entry = GetPart(archive, part);
  if (!entry) return nullptr;
  std::unique_ptr<XmlElement> root;
  MarkingFailures(part, [&] {
    auto reader = archive.Open(*entry, LoadLimit);
    root = Formats::LoadXmlTree(*reader);
  });
  return root;
}

bool OoxmlParts::IsRelType(const std::optional<std::string>& type, std::string_view shortName) {
  if (!type) return false;
  static const std::string transitional = std::string(TransitionalBase) + "officeDocument/2006/relationships/";
  static const std::string strict = std::string(StrictBase) + "officeDocument/relationships/";
  std::string_view t = *type;
  // The length is compared first, so prefix and short name must fill the type exactly: "styles"
  // matches a type ending in "relationships/styles" but not one ending in
  // "relationships/x/styles".
  return (t.size() == transitional.size() + shortName.size() && t.starts_with(transitional) &&
          t.ends_with(shortName)) ||
         (t.size() == strict.size() + shortName.size() && t.starts_with(strict) && t.ends_with(shortName));
}

// "xl/workbook.xml" gives "xl/_rels/workbook.xml.rels". An empty part name gives "_rels/.rels",
// the relationships of the package itself.
std::string OoxmlParts::RelsPathFor(std::string_view part) {
  std::size_t slash = part.rfind('/');
  if (slash == std::string_view::npos) return "_rels/" + std::string(part) + ".rels";
  return std::string(part.substr(0, slash)) + "/_rels/" + std::string(part.substr(slash + 1)) + ".rels";
}

namespace {

// Every `Relationship` element, at any depth, with its Id, Target and Type.
class RelationshipsHandler final : public Formats::XmlSaxHandler {
 public:
  explicit RelationshipsHandler(Relationships& rels) : rels_(rels) {}
  void StartElement(const char* localName, const char*, const char*, const Formats::XmlNamespaces&,
                    const Formats::XmlAttributes& attributes) override {
    if (std::string_view(localName) != "Relationship") return;
    std::optional<std::string> id, target, type;
    for (int i = 0; i < attributes.Count(); ++i) {
      // An attribute with a namespace is passed over, so a prefixed Id or Target is not taken for
      // the plain one.
      if (attributes.Uri(i)) continue;
      const std::string_view name = attributes.LocalName(i);
      if (name == "Id") {
        id = attributes.Value(i);
      } else if (name == "Target") {
        target = attributes.Value(i);
      } else if (name == "Type") {
        type = attributes.Value(i);
      }
    }
    // An element without Id or Target is dropped. One without Type is kept and can be found by Id,
    // but IsRelType matches it to nothing.
    if (!id || !target) return;
    // The entry and its texts, and the index's node (a copy of the Id, the
    // place, a link and the hash) with its share of the buckets.
    guard_.BeforeAppend(rels_.InOrder());
    // The sizes are taken before the next statement moves the target and type away. The Id counts
    // twice because the list and the index each hold a copy.
    guard_.Add(2 * HeapFootprint::Of(*id) + HeapFootprint::Of(*target) + HeapFootprint::Of(type) +
               HeapFootprint::Block(sizeof(std::string) + 3 * sizeof(void*)) + 2 * sizeof(void*));
    rels_.Set(*id, {std::move(*target), std::move(type)});
  }
  void EndElement() override {}
  void Characters(std::string_view) override {}

 private:
  Relationships& rels_;
  Formats::GrowthGuard guard_;
};

}  // namespace

Relationships OoxmlParts::ParseRelationships(Formats::ByteSource& source, std::uint64_t partBytes) {
  Relationships rels;
  // A relationship takes some 100 bytes and more; a part of a million
  // hyperlinks would otherwise rehash its index twenty times.
  constexpr std::uint64_t kLeastRelationshipBytes = 100;
  // 100,000 bytes reserve 1,000 places, and an unknown size of 0 reserves none. The cap holds the
  // reservation to 16,777,216 places however large the stated size is.
  rels.Reserve(static_cast<std::size_t>(std::min<std::uint64_t>(partBytes / kLeastRelationshipBytes, 1u << 24)));
  RelationshipsHandler handler(rels);
  Formats::XmlSaxParser parser(source, handler);
  parser.Parse();
  return rels;
}

const Relationships& OoxmlParts::ReadRelationships(const ZipArchive& archive, const std::string& part) {
  // Shared by all parts without relationships; being static, it lets the function return a
  // reference in that case too.
  static const Relationships none;
  const std::string relsPart = RelsPathFor(part);
  const ZipEntryInfo* entry = GetPart(archive, relsPart);
  if (!entry) return none;
  // The key is the entry's index and not the name asked for, so different spellings that lead to
  // one entry share one parsed result.
  return archive.Derived<Relationships>("relationships:" + std::to_string(entry->Index), [&] {
    Relationships rels;
    MarkingFailures(relsPart, [&] {
      auto reader = archive.Open(*entry);
      rels = ParseRelationships(*reader, entry->Size);
    });
    return rels;
  });
}

// For source "xl/worksheets/sheet1.xml" and target "../drawings/drawing1.xml" the segments start
// as xl, worksheets; ".." removes the second, and the result is "xl/drawings/drawing1.xml". A
// target with a leading slash counts from the package root and is returned without its leading
// slashes, any dots in it left alone.
std::string OoxmlParts::ResolvePartPath(std::string_view source, std::string_view target) {
  if (!target.empty() && target[0] == '/') {
    while (!target.empty() && target[0] == '/') target.remove_prefix(1);
    return std::string(target);
  }
  std::vector<std::string> segments;
  std::size_t slash = source.rfind('/');
  if (slash != std::string_view::npos) {
    std::string_view folder = source.substr(0, slash);
    std::size_t start = 0;
    for (;;) {
      std::size_t next = folder.find('/', start);
      segments.emplace_back(
          folder.substr(start, next == std::string_view::npos ? std::string_view::npos : next - start));
      if (next == std::string_view::npos) break;
      start = next + 1;
    }
  }
  std::size_t start = 0;
  for (;;) {
    std::size_t next = target.find('/', start);
    std::string_view seg = target.substr(start, next == std::string_view::npos ? std::string_view::npos : next - start);
    if (seg == "..") {
      // A ".." beyond the package root is ignored, so the path cannot climb out of the package.
      if (!segments.empty()) segments.pop_back();
    } else if (!seg.empty() && seg != ".") {
      segments.emplace_back(seg);
    }
    if (next == std::string_view::npos) break;
    start = next + 1;
  }
  std::string out;
  for (std::size_t i = 0; i < segments.size(); ++i) {
    if (i) out += '/';
    out += segments[i];
  }
  return out;
}

// The first relationship of the type in file order wins. The name returned need not exist in the
// package, because StoredName hands back an unknown name unchanged; nullopt means only that no
// relationship has the type.
std::optional<std::string> OoxmlParts::FindPartByRelType(const ZipArchive& archive, const std::string& source,
                                                         std::string_view shortName) {
  for (const auto& [id, rel] : ReadRelationships(archive, source).InOrder()) {
    if (!IsRelType(rel.Type, shortName)) continue;
    return StoredName(archive, ResolvePartPath(source, rel.Target));
  }
  return std::nullopt;
}

std::string OoxmlParts::DecodeEscapes(std::string_view s) {
  if (s.find("_x") == std::string_view::npos) return std::string(s);
  auto hex = [](char c) -> int {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
  };
  std::string out;
  // Decoding never lengthens the text: an escape of seven characters becomes at most three bytes,
  // and a pair of fourteen becomes four.
  out.reserve(s.size());
  for (std::size_t i = 0; i < s.size();) {
    // The form is _xHHHH_ with a small x and four hex digits. Decoded output is not scanned again,
    // so "_x005F_x000D_" yields the literal text "_x000D_": the first escape gives the underscore,
    // and what follows no longer begins with one.
    if (i + 6 < s.size() && s[i] == '_' && s[i + 1] == 'x' && s[i + 6] == '_' && hex(s[i + 2]) >= 0 &&
        hex(s[i + 3]) >= 0 && hex(s[i + 4]) >= 0 && hex(s[i + 5]) >= 0) {
      char16_t unit =
          static_cast<char16_t>((hex(s[i + 2]) << 12) | (hex(s[i + 3]) << 8) | (hex(s[i + 4]) << 4) | hex(s[i + 5]));
      // A surrogate pair may be written as two escapes.
      if (unit >= 0xD800 && unit <= 0xDBFF && i + 13 < s.size() && s[i + 7] == '_' && s[i + 8] == 'x' &&
          s[i + 13] == '_' && hex(s[i + 9]) >= 0 && hex(s[i + 10]) >= 0 && hex(s[i + 11]) >= 0 && hex(s[i + 12]) >= 0) {
        char16_t low = static_cast<char16_t>((hex(s[i + 9]) << 12) | (hex(s[i + 10]) << 8) | (hex(s[i + 11]) << 4) |
                                             hex(s[i + 12]));
        if (low >= 0xDC00 && low <= 0xDFFF) {
          // "_xD83D__xDE00_" gives 0x10000 + (0x3D << 10) + 0x200 = 0x1F600. Joining the halves
          // here matters because UTF-8 has no form for a single surrogate.
          Core::Text::AppendUtf8(out, 0x10000 + ((unit - 0xD800) << 10) + (low - 0xDC00));
          i += 14;
          continue;
        }
      }
      Core::Text::AppendUtf8(out, unit);
      i += 7;
      continue;
    }
    out += s[i++];
  }
  return out;
}

namespace {

bool IsUnicodeSpace(char32_t cp) { return u_isUWhiteSpace(static_cast<UChar32>(cp)); }
// Narrower than IsUnicodeSpace on purpose of the trimming below: a no-break space at an end passes
// the Unicode test but is not removed.
bool IsTrimmed(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; }

}  // namespace

std::string OoxmlParts::SpaceHandled(std::string value, const std::string* nearestSpace) {
  if (value.empty()) return value;
  // Most texts begin and end with a visible ASCII character: nothing to decode.
  const auto visibleAscii = [](char c) { return c > ' ' && c < 0x7F; };
  if (visibleAscii(value.front()) && visibleAscii(value.back())) return value;
  std::size_t pos = 0;
  char32_t first = Core::Text::DecodeNext(value, pos);
  // Steps back over continuation bytes (10xxxxxx) to the start of the last character, so that a
  // space of several bytes, such as E2 80 83, is decoded whole.
  std::size_t lastStart = value.size() - 1;
  while (lastStart > 0 && (static_cast<unsigned char>(value[lastStart]) & 0xC0) == 0x80) --lastStart;
  pos = lastStart;
  char32_t last = Core::Text::DecodeNext(value, pos);
  if (!IsUnicodeSpace(first) && !IsUnicodeSpace(last)) return value;
  // Only the exact value "preserve" keeps the blanks; no value or any other one lets them be
  // trimmed.
  if (nearestSpace && *nearestSpace == "preserve") return value;
  std::size_t b = 0, e = value.size();
  while (b < e && IsTrimmed(value[b])) ++b;
  while (e > b && IsTrimmed(value[e - 1])) --e;
  return value.substr(b, e - b);
}

std::string OoxmlParts::TextValue(const XmlElement& element, bool decode) {
  std::string value = element.Text();
  const std::string* space = nullptr;
  // The search begins at the element itself and stops at the first xml:space, so a nearer
  // "default" overrides a "preserve" further out.
  for (const XmlElement* e = &element; e && !space; e = e->Parent) {
    if (const auto* a = e->Attr("space", Formats::XmlNamespaceUri)) space = &a->Value;
  }
  // Trimming comes before decoding, so blanks written as escapes survive: "_x0020_a" ends as " a".
  // The other order would strip them.
  value = SpaceHandled(std::move(value), space);
  if (!decode || value.find("_x") == std::string::npos) return value;
  return DecodeEscapes(value);
}

void OoxmlParts::StreamElements(const ZipArchive& archive, const ZipEntryInfo& entry, const std::string& part,
                                std::string_view localName, const std::function<void(const XmlElement&)>& visit) {
  // `visit` runs inside the marking as well, so a malformed-data failure it throws is given this
  // part's name unless it already has one.
  MarkingFailures(part, [&] {
    auto reader = archive.Open(entry);
    Formats::XmlTreeLimits limits;
    limits.MaxNodes = 1'000'000;
    limits.MaxTextBytes = 64u << 20;
    Formats::StreamXmlElements(*reader, localName, visit, limits);
  });
}

// Turns a one-based number from the file into a zero-based index: "5" gives 4. Missing text, "0",
// a negative number or anything unreadable gives the place after `previous`. A readable number may
// still lie far outside the sheet, so the result needs a check such as EnsureWithinSheet.
int OoxmlParts::NextIndex(const std::string* text, int previous) {
  if (text) {
    std::string_view s = *text;
    while (!s.empty() && (s.front() == ' ' || (s.front() >= '\t' && s.front() <= '\r'))) s.remove_prefix(1);
    while (!s.empty() && (s.back() == ' ' || (s.back() >= '\t' && s.back() <= '\r'))) s.remove_suffix(1);
    bool negative = false;
    if (!s.empty() && (s[0] == '+' || s[0] == '-')) {
      negative = s[0] == '-';
      s.remove_prefix(1);
    }
    long long v = 0;
    bool ok = !s.empty();
    for (char c : s) {
      if (c < '0' || c > '9') {
        ok = false;
        break;
      }
      v = v * 10 + (c - '0');
      // Stopping at the first value above INT_MAX keeps the next multiplication within long long,
      // however many digits follow.
      if (v > INT_MAX) {
        ok = false;
        break;
      }
    }
    if (ok && !negative && v > 0) return static_cast<int>(v - 1);
  }
  // Counting stops at MaxRows, which IsWithinSheet already rejects, so a long run of rows without
  // numbers cannot overflow the int.
  return previous >= MaxRows ? previous : previous + 1;
}

// Both positions are zero-based: row 1048575 and column 16383 are the last ones accepted.
void OoxmlParts::EnsureWithinSheet(long long row, long long column, const std::string& part) {
  if (!IsWithinSheet(row, column)) throw CorruptPackageException::UnreadablePart(part);
}

bool StrictNamespaces::IsStrict(std::string_view name) noexcept {
  return name.size() > 26 && name.starts_with(OoxmlParts::StrictBase);
}

std::optional<std::string> StrictNamespaces::ToTransitional(std::string_view name) {
  if (!IsStrict(name)) return std::nullopt;
  std::string_view rest = name.substr(OoxmlParts::StrictBase.size());
  std::size_t k = rest.find('/');
  // The first segment must be followed by a slash, since the year goes between them:
  // "drawingml/main" after the strict base becomes "drawingml/2006/main" after the transitional
  // one. A bare "drawingml" has no such place and gives nullopt.
  if (k == std::string_view::npos || k == 0) return std::nullopt;
  return std::string(OoxmlParts::TransitionalBase) + std::string(rest.substr(0, k)) + "/2006" +
         std::string(rest.substr(k));
}

void StrictNamespaces::ToTransitional(XmlElement& root) {
  // The root's own namespace and its declarations decide for the whole tree, which spares a
  // transitional document the walk. Strict names that appear only on deeper elements do not start
  // it.
  bool strict = IsStrict(root.NamespaceUri);
  for (const auto& a : root.Attributes) strict |= a.IsNamespaceDeclaration && IsStrict(a.Value);
  if (!strict) return;
  std::function<void(XmlElement&)> walk = [&](XmlElement& e) {
    if (auto t = ToTransitional(e.NamespaceUri)) e.NamespaceUri = *t;
    for (auto& a : e.Attributes) {
      if (a.IsNamespaceDeclaration) {
        if (auto t = ToTransitional(a.Value)) a.Value = *t;
      } else if (!a.NamespaceUri.empty()) {
        if (auto t = ToTransitional(a.NamespaceUri)) a.NamespaceUri = *t;
      } else if (a.LocalName == "uri" && e.LocalName == "graphicData") {
        // Here the namespace name is the value of an ordinary attribute, so neither case above
        // reaches it; left alone, it would still be strict while the elements around it are
        // transitional.
        if (auto t = ToTransitional(a.Value)) a.Value = *t;
      }
    }
    for (auto& n : e.Nodes) {
      // Nodes that hold no element are skipped. The walk calls itself once for each level of
      // nesting.
      if (n.Element) walk(*n.Element);
    }
  };
  walk(root);
}

std::unique_ptr<XmlElement> StrictNamespaces::LoadXml(const ZipArchive& archive, const std::string& part) {
  auto root = OoxmlParts::LoadXml(archive, part);
  if (root) ToTransitional(*root);
  return root;
}

}  // namespace Ruvex::Excel
