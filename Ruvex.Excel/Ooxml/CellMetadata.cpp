/*
 * Follows chains of indexes through the workbook's metadata to find which numbers stand for rich
 * errors and which for dynamic arrays. Read locates the parts by relationship type, gathers the
 * type names and makes two passes: one from valueMetadata through rich values and their structures
 * to an error text, one from cellMetadata to a dynamic flag. The links are positions, so each list
 * keeps a slot even for an unusable entry. A broken link skips just its own record, while a
 * missing metadata part gives an empty result.
 */
#include "Ruvex.Excel/Ooxml/CellMetadata.h"

#include <optional>

#include "Ruvex.Core/Common/IntegerText.h"
#include "Ruvex.Excel/Formats/FormatErrors.h"

namespace Ruvex::Excel {

namespace {

using Formats::XmlElement;

std::optional<int> Int(const std::string* text) {
  if (!text) return std::nullopt;
  return Core::Common::ParseInt32(*text);
}

// Entries of all blocks with this name are joined in document order; a record's v is an index into
// the joined list.
std::vector<const XmlElement*> FutureMetadata(const XmlElement& root, std::string_view name) {
  std::vector<const XmlElement*> out;
  for (const XmlElement* fm : root.Children("futureMetadata")) {
    const std::string* n = fm->Attr("name");
    if (!n || *n != name) continue;
    for (const XmlElement* bk : fm->Children("bk")) out.push_back(bk);
  }
  return out;
}

std::optional<int> Record(const XmlElement& bk, const std::vector<const std::string*>& types, std::string_view wanted) {
  const XmlElement* rc = bk.FirstChild("rc");
  if (!rc) return std::nullopt;
  std::optional<int> t = Int(rc->Attr("t"));
  // t counts from 1 but v from 0: t="1" v="0" means the first metadata type and the first entry in
  // its list.
  if (!t || *t <= 0 || *t > static_cast<int>(types.size())) return std::nullopt;
  const std::string* type = types[static_cast<std::size_t>(*t - 1)];
  if (!type || *type != wanted) return std::nullopt;
  std::optional<int> v = Int(rc->Attr("v"));
  if (!v || *v < 0) return std::nullopt;
  return v;
}

}  // namespace

const CellMetadata& CellMetadata::Empty() {
  static const CellMetadata empty;
  return empty;
}

const char* CellMetadata::ErrorText(int errorType) noexcept {
  switch (errorType) {
    case 2:
      return "#VALUE!";
    case 4:
      return "#NAME?";
    case 8:
      return "#SPILL!";
    case 9:
      return "#CONNECT!";
    case 10:
      return "#BLOCKED!";
    case 11:
      return "#UNKNOWN!";
    case 12:
      return "#FIELD!";
    case 13:
      return "#CALC!";
    case 14:
      return "#BUSY!";
    case 17:
      return "#BUSY!";
    case 19:
      return "#TIMEOUT!";
    default:
      return nullptr;
  }
}

CellMetadata CellMetadata::Read(const ZipArchive& archive, const std::string& workbookPart) {
  try {
    const Relationships& rels = OoxmlParts::ReadRelationships(archive, workbookPart);
    auto find = [&](std::string_view suffix) -> std::optional<std::string> {
      // Comparing only the last segment accepts whatever namespace comes before it, and the slash
      // keeps out a longer name with the same ending.
      const std::string tail = "/" + std::string(suffix);
      for (const auto& [id, rel] : rels.InOrder()) {
        if (rel.Type && rel.Type->ends_with(tail)) {
          return OoxmlParts::StoredName(archive, OoxmlParts::ResolvePartPath(workbookPart, rel.Target));
        }
      }
      return std::nullopt;
    };
    auto metadataPart = find("sheetMetadata");
    if (!metadataPart) return {};
    auto root = OoxmlParts::LoadXml(archive, *metadataPart);
    if (!root) return {};
    std::vector<const std::string*> types;
    for (const XmlElement* list : root->Children("metadataTypes")) {
      // A type without a name still takes a slot, as null, so that later t values point to the
      // right type.
      for (const XmlElement* type : list->Children("metadataType")) types.push_back(type->Attr("name"));
    }
    CellMetadata result;

    // Rich error values.
    auto valuesPart = find("rdRichValue"), structuresPart = find("rdRichValueStructure");
    std::unique_ptr<XmlElement> valuesRoot, structuresRoot;
    // Both parts are needed: the values hold bare texts, and only the structures tell which of
    // them is the error code.
    if (valuesPart && structuresPart) {
      valuesRoot = OoxmlParts::LoadXml(archive, *valuesPart);
      structuresRoot = OoxmlParts::LoadXml(archive, *structuresPart);
    }
    if (valuesRoot && structuresRoot) {
      std::vector<std::optional<int>> richValueIndexes;
      for (const XmlElement* bk : FutureMetadata(*root, "XLRICHVALUE")) {
        const XmlElement* rvb = bk->FirstDescendant("rvb");
        // An entry without a usable index is stored as nullopt, not left out, which would shift
        // those after it.
        richValueIndexes.push_back(rvb ? Int(rvb->Attr("i")) : std::nullopt);
      }
      struct Structure {
        const std::string* Type;
        std::vector<const std::string*> Keys;
      };
      std::vector<Structure> structures;
      for (const XmlElement* s : structuresRoot->Children("s")) {
        Structure st{s->Attr("t"), {}};
        for (const XmlElement* k : s->Children("k")) st.Keys.push_back(k->Attr("n"));
        structures.push_back(std::move(st));
      }
      // Texts run parallel to the Keys of the structure: text k belongs to key k.
      struct Value {
        std::optional<int> Structure;
        std::vector<std::string> Texts;
      };
      std::vector<Value> values;
      for (const XmlElement* rv : valuesRoot->Children("rv")) {
        Value v{Int(rv->Attr("s")), {}};
        for (const XmlElement* t : rv->Children("v")) v.Texts.push_back(t->Text());
        values.push_back(std::move(v));
      }
      int number = 0;
      for (const XmlElement* vm : root->Children("valueMetadata")) {
        for (const XmlElement* bk : vm->Children("bk")) {
          // Counted before any test can skip the block, so if the second block is unusable the
          // third is still number 3.
          ++number;
          auto r = Record(*bk, types, "XLRICHVALUE");
          if (!r || *r >= static_cast<int>(richValueIndexes.size())) continue;
          auto vi = richValueIndexes[static_cast<std::size_t>(*r)];
          if (!vi || *vi < 0 || *vi >= static_cast<int>(values.size())) continue;
          const Value& value = values[static_cast<std::size_t>(*vi)];
          if (!value.Structure || *value.Structure < 0 || *value.Structure >= static_cast<int>(structures.size()))
            continue;
          const Structure& st = structures[static_cast<std::size_t>(*value.Structure)];
          if (!st.Type || *st.Type != "_error") continue;
          // If errorType is the second key, the second text is the code; "8" there records #SPILL!
          // under this number.
          for (std::size_t k = 0; k < st.Keys.size(); ++k) {
            if (!st.Keys[k] || *st.Keys[k] != "errorType") continue;
            // A value may have fewer texts than its structure has keys; it then records no error.
            if (k < value.Texts.size()) {
              auto code = Core::Common::ParseInt32(value.Texts[k]);
              if (code && ErrorText(*code)) result.RichErrors[number] = ErrorText(*code);
            }
            break;
          }
        }
      }
    }

    // Dynamic arrays.
    std::vector<bool> dynamic;
    for (const XmlElement* bk : FutureMetadata(*root, "XLDAPR")) {
      const XmlElement* props = bk->FirstDescendant("dynamicArrayProperties");
      const std::string* f = props ? props->Attr("fDynamic") : nullptr;
      // Entries without the properties or the flag count as false but keep their position.
      dynamic.push_back(f && (*f == "1" || *f == "true"));
    }
    // Cell metadata has its own numbering, starting again from 1 and independent of the value
    // metadata above.
    int number = 0;
    for (const XmlElement* cm : root->Children("cellMetadata")) {
      for (const XmlElement* bk : cm->Children("bk")) {
        ++number;
        auto r = Record(*bk, types, "XLDAPR");
        if (r && *r < static_cast<int>(dynamic.size()) && dynamic[static_cast<std::size_t>(*r)]) {
          result.DynamicArrays.insert(number);
        }
      }
    }
    return result;
  } catch (const Formats::MalformedDataException&) {
    // Results gathered before the failure are dropped, so malformed data doesn't yield a
    // half-filled table. Other exceptions pass through.
    return {};
  }
}

}  // namespace Ruvex::Excel
