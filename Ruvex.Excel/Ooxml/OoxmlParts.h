#pragma once
// Package access for the Office Open XML reader: parts by name (case and URI
// escapes forgiven), XML parts loaded whole or streamed element by element,
// relationships and their targets, the text escapes of the format, and the
// marking of parse failures with the name of the part they happened in.
// The workbook part's own readers (sheet list, dates, names, external links,
// VBA project) are in WorkbookPart.h.

#include <cstdint>
#include <exception>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <vector>

#include "Ruvex.Excel/Formats/XmlElement.h"
#include "Ruvex.Excel/Formats/ZipArchive.h"

namespace Ruvex::Excel {

using Formats::XmlElement;
using Formats::ZipArchive;
using Formats::ZipEntryInfo;

struct Relationship {
  std::string Target;
  std::optional<std::string> Type;
};

// Relationships by Id, iterated in order of first appearance.
class Relationships {
 public:
  void Set(const std::string& id, Relationship rel);
  const Relationship* Find(std::string_view id) const;
  // Room for about `n` relationships.
  void Reserve(std::size_t n);
  const std::vector<std::pair<std::string, Relationship>>& InOrder() const noexcept { return items_; }
  bool Empty() const noexcept { return items_.empty(); }

 private:
  // Looked up by a view of the id, without a copy of it.
  struct IdHash {
    using is_transparent = void;
    std::size_t operator()(std::string_view id) const noexcept { return std::hash<std::string_view>{}(id); }
  };
  std::vector<std::pair<std::string, Relationship>> items_;
  std::unordered_map<std::string, std::size_t, IdHash, std::equal_to<>> index_;
};

class OoxmlParts {
 public:
  static constexpr int MaxRows = 1048576;
  static constexpr int MaxColumns = 16384;
  // A part loaded whole larger than this is refused as damaged.
  static constexpr std::uint64_t LoadLimit = 256ull << 20;
  static constexpr std::string_view TransitionalBase = "http://schemas.openxmlformats.org/";
  static constexpr std::string_view StrictBase = "http://purl.oclc.org/ooxml/";
  static constexpr std::string_view RelationshipsNamespace =
      "http://schemas.openxmlformats.org/officeDocument/2006/relationships";

  static const ZipEntryInfo* GetPart(const ZipArchive& archive, std::string_view name);
  // The stored spelling of a part when the package has it, else the name itself.
  static std::string StoredName(const ZipArchive& archive, const std::string& name);
  static std::unique_ptr<XmlElement> LoadXml(const ZipArchive& archive, const std::string& part);

  // Parse and damaged-data failures: marks them with the part name (the first
  // mark wins) and reports whether the failure is one.
  static bool IsMalformed(const std::exception& failure) noexcept;
  static void NoteMalformedPart(std::exception& failure, const std::string& part);
  static std::optional<std::string> MalformedPartOf(const std::exception& failure);

  static bool IsRelType(const std::optional<std::string>& type, std::string_view shortName);
  // The relationships of a part, parsed (streamed) once per archive and kept
  // with it: readers of comments, links, objects, charts and tables all ask.
  static const Relationships& ReadRelationships(const ZipArchive& archive, const std::string& part);
  // The relationships in a relationships part's bytes.
  // `partBytes`, when known, sizes the index ahead.
  static Relationships ParseRelationships(Formats::ByteSource& source, std::uint64_t partBytes = 0);
  static std::string RelsPathFor(std::string_view part);
  static std::string ResolvePartPath(std::string_view source, std::string_view target);
  static std::optional<std::string> FindPartByRelType(const ZipArchive& archive, const std::string& source,
                                                      std::string_view shortName);

  static std::string TextValue(const XmlElement& element, bool decode);
  static std::string DecodeEscapes(std::string_view text);
  // A raw text under the xml:space rule, given the nearest xml:space value.
  static std::string SpaceHandled(std::string text, const std::string* nearestSpace);

  // Streams every element of a local name of a part, with parse failures
  // marked with the part's name.
  static void StreamElements(const ZipArchive& archive, const ZipEntryInfo& entry, const std::string& part,
                             std::string_view localName, const std::function<void(const XmlElement&)>& visit);
  // Runs `body` and marks a malformed failure escaping it with the part name.
  static void MarkingFailures(const std::string& part, const std::function<void()>& body);

  static int NextIndex(const std::string* rowText, int previous);
  static bool IsWithinSheet(long long row, long long column) noexcept {
    return row >= 0 && row < MaxRows && column >= 0 && column < MaxColumns;
  }
  static void EnsureWithinSheet(long long row, long long column, const std::string& part);

  static std::string UnescapeUri(std::string_view text);
};

// Strict conformance packages use other namespace names; the readers of
// drawings, charts and hyperlinks see them under the transitional names.
class StrictNamespaces {
 public:
  static std::optional<std::string> ToTransitional(std::string_view namespaceName);
  static std::unique_ptr<XmlElement> LoadXml(const ZipArchive& archive, const std::string& part);
  static void ToTransitional(XmlElement& root);
  static bool IsStrict(std::string_view namespaceName) noexcept;
};

}  // namespace Ruvex::Excel
