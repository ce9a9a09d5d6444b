/*
 * Reads what the workbook part says about the book: its sheets and date settings, its defined
 * names, the paths of the external books it refers to and the place of its VBA project. Each
 * reader first locates the workbook part, then resolves relationship ids against that part's own
 * relationships. The sheet and defined name readers go through LoadWorkbook, which throws on an
 * unusable workbook; the raw names and external paths load the XML directly and come back empty
 * when there is none.
 */
#include "Ruvex.Excel/Ooxml/WorkbookPart.h"

#include "Ruvex.Core/Common/CaughtFailures.h"
#include "Ruvex.Core/Text/CaseFolding.h"
#include "Ruvex.Excel/Errors/PackageException.h"
#include "Ruvex.Excel/Formula/FormulaPrefixes.h"
#include "Ruvex.Excel/Formula/StructuredReferences.h"
#include "Ruvex.Excel/Ooxml/PackageTables.h"

namespace Ruvex::Excel {

using Core::Model::SheetKind;

std::string WorkbookPart::FindWorkbookPart(const ZipArchive& archive) {
  if (auto part = OoxmlParts::FindPartByRelType(archive, "", "officeDocument")) return *part;
  // The default name is returned without a check that the part exists; LoadWorkbook throws for a
  // missing one.
  return OoxmlParts::StoredName(archive, std::string(DefaultPart));
}

std::unique_ptr<XmlElement> WorkbookPart::LoadWorkbook(const ZipArchive& archive, const std::string& part) {
  auto root = OoxmlParts::LoadXml(archive, part);
  if (!root) throw CorruptPackageException::WorkbookPartMissing(part);
  if (root->LocalName != "workbook") throw NotWorkbookPackageException();
  auto sheets = root->Descendants("sheet");
  if (sheets.empty()) throw CorruptPackageException::UnreadablePart(part);
  // After this loop a caller can count on at least one sheet, each with a name that is not empty.
  for (const XmlElement* sheet : sheets) {
    const std::string* name = sheet->Attr("name");
    if (!name || name->empty()) throw CorruptPackageException::UnreadablePart(part);
  }
  return root;
}

bool WorkbookPart::IsXmlTrue(const std::string* value) {
  // A missing attribute arrives as null and counts as false.
  return value && (*value == "1" || Core::Text::EqualsOrdinalIgnoreCase(*value, "true"));
}

std::vector<SheetEntry> WorkbookPart::ReadSheetEntriesAndDates(const ZipArchive& archive, DateSystem& dates) {
  const std::string w = FindWorkbookPart(archive);
  auto root = LoadWorkbook(archive, w);
  const Relationships& rels = OoxmlParts::ReadRelationships(archive, w);

  // Reset only once the workbook and its relationships have loaded, so a failure up to here leaves
  // the caller's value as it was.
  dates = DateSystem{};
  bool compatibilitySeen = false;
  for (const XmlElement* pr : root->Descendants("workbookPr")) {
    // Any workbookPr can switch the 1904 system on, while the compatibility flag below comes from
    // the first one in the root's own namespace.
    if (IsXmlTrue(pr->Attr("date1904"))) dates.Uses1904 = true;
    if (!compatibilitySeen && pr->NamespaceUri == root->NamespaceUri) {
      compatibilitySeen = true;
      const std::string* c = pr->Attr("dateCompatibility");
      // On unless the attribute is exactly "0" or "false"; a missing attribute means on.
      dates.DateCompatibility = !(c && (*c == "0" || *c == "false"));
    }
  }

  std::vector<SheetEntry> entries;
  for (const XmlElement* sheet : root->Descendants("sheet")) {
    const std::string* rawName = sheet->Attr("name");
    std::string name = OoxmlParts::DecodeEscapes(rawName ? *rawName : "");
    // Matched in any namespace, since the transitional and strict forms of the format put
    // relationship ids in different ones.
    const Formats::XmlAttribute* id = sheet->AttrAnyNamespace("id");
    const Relationship* rel = id ? rels.Find(id->Value) : nullptr;
    if (!rel) throw CorruptPackageException::SheetReferenceMissing(name);
    SheetKind kind;
    if (OoxmlParts::IsRelType(rel->Type, "worksheet")) {
      kind = SheetKind::Worksheet;
    } else if (OoxmlParts::IsRelType(rel->Type, "chartsheet")) {
      kind = SheetKind::ChartSheet;
    } else {
      continue;  // dialog and macro sheets
    }
    entries.push_back(
        {std::move(name), OoxmlParts::StoredName(archive, OoxmlParts::ResolvePartPath(w, rel->Target)), kind});
  }
  return entries;
}

std::vector<Core::Model::DefinedName> WorkbookPart::ReadDefinedNames(const ZipArchive& archive,
                                                                     std::vector<std::string>& notes) {
  notes.clear();
  auto root = LoadWorkbook(archive, FindWorkbookPart(archive));
  std::vector<std::string> sheetNames;
  for (const XmlElement* sheet : root->Descendants("sheet")) {
    const std::string* n = sheet->Attr("name");
    sheetNames.push_back(OoxmlParts::DecodeEscapes(n ? *n : ""));
  }
  const auto bookPaths = ReadExternalBookPaths(archive);
  // Filled at the first name whose text holds a '[', so a book without such names never pays for
  // reading its tables.
  std::optional<std::vector<TableRange>> tables;
  const std::vector<TableRange> noTables;

  std::vector<Core::Model::DefinedName> names;
  for (const XmlElement* element : root->Descendants("definedName")) {
    const std::string* rawName = element->Attr("name");
    std::string name = OoxmlParts::DecodeEscapes(rawName ? *rawName : "");
    if (name.empty() || Core::Model::DefinedName::IsReserved(name)) continue;
    if (IsXmlTrue(element->Attr("hidden"))) continue;
    Core::Model::DefinedName defined;
    defined.Name = name;
    // The id is a zero-based position among all `sheet` elements, including those of kinds that
    // ReadSheetEntriesAndDates skips. With sheets "A" and "B", "1" gives scope "B"; "2" or "x"
    // marks the scope unreadable and adds the name to the notes, but the name itself is still
    // returned.
    if (const std::string* local = element->Attr("localSheetId")) {
      std::size_t index = 0;
      // Nine digits at most, so an accepted number fits a 32-bit index too. After a character that
      // is no digit, `index` is meaningless, but `ok` is then false and it goes unread.
      bool ok = !local->empty() && local->size() <= 9;
      for (char c : *local) {
        if (c < '0' || c > '9') ok = false;
        index = index * 10 + static_cast<std::size_t>(c - '0');
      }
      if (ok && index < sheetNames.size()) {
        defined.Scope = sheetNames[index];
      } else {
        defined.ScopeUnreadable = true;
        notes.push_back(name);
      }
    }
    std::string text = OoxmlParts::TextValue(*element, true);
    if (text.find('[') != std::string::npos && !tables) tables = PackageTables::ReadTables(archive);
    // Works from the inside out: external book references are expanded first, then prefixes
    // stripped, then structured references put in display form. The test for '[' looks at the same
    // unexpanded text as the one above, so `tables` is filled whenever it is dereferenced.
    defined.RefersTo =
        StructuredReferences::ToDisplay(FormulaPrefixes::Strip(ExternalBookRefExpander::Expand(text, bookPaths)),
                                        text.find('[') != std::string::npos ? *tables : noTables, "", -1, -1);
    names.push_back(std::move(defined));
  }
  return names;
}

std::vector<std::pair<std::string, std::string>> WorkbookPart::ReadRawDefinedNames(const ZipArchive& archive) {
  std::vector<std::pair<std::string, std::string>> names;
  // No name is filtered here: hidden and reserved ones are returned too, with their text neither
  // expanded nor stripped.
  auto root = OoxmlParts::LoadXml(archive, FindWorkbookPart(archive));
  if (!root) return names;
  for (const XmlElement* element : root->Descendants("definedName")) {
    const std::string* name = element->Attr("name");
    if (!name) continue;
    names.emplace_back(OoxmlParts::DecodeEscapes(*name), OoxmlParts::DecodeEscapes(element->Text()));
  }
  return names;
}

ExternalBookRefExpander::BookPaths WorkbookPart::ReadExternalBookPaths(const ZipArchive& archive) {
  ExternalBookRefExpander::BookPaths paths;
  const std::string w = FindWorkbookPart(archive);
  auto root = OoxmlParts::LoadXml(archive, w);
  if (!root) return paths;
  const XmlElement* refs =
      root->LocalName == "externalReferences" ? root.get() : root->FirstDescendant("externalReferences");
  if (!refs) return paths;
  const Relationships& rels = OoxmlParts::ReadRelationships(archive, w);
  for (const XmlElement* ref : refs->Children("externalReference")) {
    const Formats::XmlAttribute* id = ref->AttrAnyNamespace("id");
    const Relationship* rel = id ? rels.Find(id->Value) : nullptr;
    if (!rel) {
      // An unresolved reference still takes its slot, because formulas name external books by
      // position: if the first of three cannot be resolved, the second must stay at index 1.
      paths.emplace_back(std::nullopt);
      continue;
    }
    paths.push_back(
        TryReadExternalBookPath(archive, OoxmlParts::StoredName(archive, OoxmlParts::ResolvePartPath(w, rel->Target))));
  }
  return paths;
}

std::optional<std::string> WorkbookPart::TryReadExternalBookPath(const ZipArchive& archive, const std::string& part) {
  // One unreadable link part costs only its own path: the failure is reported and the entry left
  // empty, so the remaining references are still read.
  try {
    return ReadExternalBookPath(archive, part);
  } catch (...) {
    Core::Common::CaughtFailures::Report(std::current_exception(), "Excel.ReadExternalLink");
    return std::nullopt;
  }
}

std::optional<std::string> WorkbookPart::ReadExternalBookPath(const ZipArchive& archive, const std::string& part) {
  auto root = OoxmlParts::LoadXml(archive, part);
  if (!root) return std::nullopt;
  const XmlElement* book = root->LocalName == "externalBook" ? root.get() : root->FirstDescendant("externalBook");
  if (!book) return std::nullopt;
  const Formats::XmlAttribute* id = book->AttrAnyNamespace("id");
  if (!id) return std::nullopt;
  const Relationships& rels = OoxmlParts::ReadRelationships(archive, part);
  const Relationship* rel = rels.Find(id->Value);
  if (!rel) return std::nullopt;
  std::string path = OoxmlParts::UnescapeUri(rel->Target);
  auto startsWithIgnoreCase = [&](std::string_view prefix) {
    return path.size() >= prefix.size() &&
           Core::Text::EqualsOrdinalIgnoreCase(std::string_view(path).substr(0, prefix.size()), prefix);
  };
  if (path.size() >= 8 && startsWithIgnoreCase("file:///")) {
    path.erase(0, 8);
  } else if (path.size() >= 5 && startsWithIgnoreCase("file:")) {
    path.erase(0, 5);
  }
  if (path.empty()) return std::nullopt;
  for (char& c : path) {
    if (c == '/') c = '\\';
  }
  return path;
}

std::optional<std::string> WorkbookPart::FindVbaProjectPart(const ZipArchive& archive) {
  const std::string w = FindWorkbookPart(archive);
  const Relationships& rels = OoxmlParts::ReadRelationships(archive, w);
  for (const auto& [id, rel] : rels.InOrder()) {
    // The first relationship of this type wins; one without a type is passed over.
    if (rel.Type && *rel.Type == VbaProjectType) {
      return OoxmlParts::StoredName(archive, OoxmlParts::ResolvePartPath(w, rel.Target));
    }
  }
  return std::nullopt;
}

}  // namespace Ruvex::Excel
