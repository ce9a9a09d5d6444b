/*
 * Gathers the tables of a package by walking from its sheet list to each worksheet's
 * relationships, and from there to the table parts, appending one entry per usable table to a
 * single list. Sheets of another kind are passed over. A table without a name or a readable range
 * is dropped on its own, so the others of its sheet still come through.
 */
#include "Ruvex.Excel/Ooxml/PackageTables.h"

#include "Ruvex.Core/Model/A1.h"
#include "Ruvex.Excel/Formats/FormatErrors.h"
#include "Ruvex.Excel/Ooxml/WorkbookPart.h"

namespace Ruvex::Excel {

// Without a colon both corners are the same cell. A second colon, or a corner outside the sheet,
// gives none. Rows and columns are sorted separately, so "C3:A1", and "A3:C1" too, equal "A1:C3".
std::optional<CellRange> PackageTables::ParseRange(const std::string* text) {
  if (!text || text->empty()) return std::nullopt;
  std::string_view s = *text;
  std::size_t colon = s.find(':');
  std::string_view first = s.substr(0, colon);
  std::string_view second = colon == std::string_view::npos ? first : s.substr(colon + 1);
  if (colon != std::string_view::npos && second.find(':') != std::string_view::npos) return std::nullopt;
  Core::Model::A1::Position a, b;
  if (!Core::Model::A1::TryParse(first, a) || !OoxmlParts::IsWithinSheet(a.first, a.second)) return std::nullopt;
  if (!Core::Model::A1::TryParse(second, b) || !OoxmlParts::IsWithinSheet(b.first, b.second)) return std::nullopt;
  return CellRange{std::min(a.first, b.first), std::max(a.first, b.first), std::min(a.second, b.second),
                   std::max(a.second, b.second)};
}

void PackageTables::ReadSheetTables(const ZipArchive& archive, const std::string& sheetPart,
                                    std::vector<TableRange>& out) {
  const Relationships& rels = OoxmlParts::ReadRelationships(archive, sheetPart);
  for (const auto& [id, rel] : rels.InOrder()) {
    // Only the end of the type is compared, so the namespace in front of it does not matter.
    if (!rel.Type || rel.Type->size() < 6 || !rel.Type->ends_with("/table")) continue;
    const std::string part = OoxmlParts::StoredName(archive, OoxmlParts::ResolvePartPath(sheetPart, rel.Target));
    try {
      auto root = OoxmlParts::LoadXml(archive, part);
      if (!root) continue;
      // The fallback serves a missing displayName only; one that is present but empty drops the
      // table.
      const std::string* name = root->Attr("displayName");
      if (!name) name = root->Attr("name");
      if (!name || name->empty()) continue;
      auto range = ParseRange(root->Attr("ref"));
      if (!range) continue;
      out.push_back({*name, sheetPart, range->FirstRow, range->LastRow, range->FirstColumn, range->LastColumn});
    } catch (const Formats::MalformedDataException&) {
      // An unreadable table is left out; its references read as outside any table.
    }
  }
}

std::vector<TableRange> PackageTables::ReadTables(const ZipArchive& archive) {
  std::vector<TableRange> tables;
  DateSystem dates;
  for (const SheetEntry& entry : WorkbookPart::ReadSheetEntriesAndDates(archive, dates)) {
    if (entry.Kind == Core::Model::SheetKind::Worksheet) ReadSheetTables(archive, entry.Part, tables);
  }
  return tables;
}

}  // namespace Ruvex::Excel
