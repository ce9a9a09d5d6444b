/*
 * Makes small changes to a package's XML parts, part paths and entry attributes. The two XML edits
 * load the whole part, change it below the root in the root's own namespace and save it, and throw
 * when there is no root. RelativeTarget and CarriedAttributes are pure calculations, and no
 * function here depends on another's result.
 */
#include "Ruvex.Excel/Painting/Package/PackageEdits.h"

#include <set>
#include <stdexcept>

#include "Ruvex.Core/Text/CaseFolding.h"
#include "Ruvex.Excel/Painting/Package/XmlDom.h"

namespace Ruvex::Excel {

namespace {

// The parts are views into path, whose text must outlive them. Even an empty path gives one part,
// so the pop_back in RelativeTarget has something to remove.
std::vector<std::string_view> SplitPath(std::string_view path) {
  std::vector<std::string_view> parts;
  std::size_t start = 0;
  for (;;) {
    std::size_t slash = path.find('/', start);
    parts.push_back(path.substr(start, slash == std::string_view::npos ? std::string_view::npos : slash - start));
    if (slash == std::string_view::npos) return parts;
    start = slash + 1;
  }
}

}  // namespace

void PackageEdits::AddContentTypes(std::string_view input, Formats::XmlOutput& output,
                                   const std::vector<std::pair<std::string, std::string>>& additions,
                                   bool ensureRelsDefault) {
  XmlDocument doc = XmlDom::Load(input);
  if (!doc.Root) throw std::runtime_error("[Content_Types].xml が空です。");
  XmlElement& root = *doc.Root;
  const std::string ns = root.NamespaceUri;
  if (ensureRelsDefault) {
    bool present = false;
    for (XmlElement* d : XmlDom::Children(root, "Default", &ns)) {
      const std::string* ext = d->Attr("Extension");
      present = present || (ext && Core::Text::EqualsOrdinalIgnoreCase(*ext, "rels"));
    }
    if (!present) {
      auto d = XmlDom::NewElement(ns, "Default");
      XmlDom::SetAttr(*d, "Extension", "rels");
      XmlDom::SetAttr(*d, "ContentType", RelationshipsContentType);
      XmlDom::Insert(root, 0, std::move(d));
    }
  }
  for (const auto& [part, type] : additions) {
    // Content types name parts from the package root with a leading slash, while the additions
    // come without one. The Overrides are searched anew for each addition, so a repeated name
    // changes the element added before and makes no second one.
    const std::string name = "/" + part;
    XmlElement* found = nullptr;
    for (XmlElement* o : XmlDom::Children(root, "Override", &ns)) {
      const std::string* partName = o->Attr("PartName");
      if (partName && Core::Text::EqualsOrdinalIgnoreCase(*partName, name)) {
        found = o;
        break;
      }
    }
    if (found) {
      XmlDom::SetAttr(*found, "ContentType", type);
    } else {
      auto o = XmlDom::NewElement(ns, "Override");
      XmlDom::SetAttr(*o, "PartName", name);
      XmlDom::SetAttr(*o, "ContentType", type);
      XmlDom::Append(root, std::move(o));
    }
  }
  XmlDom::Save(doc, output);
}

void PackageEdits::AddStylesRelationship(std::string_view input, Formats::XmlOutput& output,
                                         const std::string& workbookPart, const std::string& stylesPart) {
  XmlDocument doc = XmlDom::Load(input);
  if (!doc.Root) throw std::runtime_error("ブックの .rels が空です。");
  XmlElement& root = *doc.Root;
  const std::string ns = root.NamespaceUri;
  std::set<std::string> ids;
  for (XmlElement* r : XmlDom::Children(root, "Relationship", &ns)) {
    if (const std::string* id = r->Attr("Id")) ids.insert(*id);
  }
  std::string id = "rIdRuvexStyles";
  for (int n = 2; ids.contains(id); ++n) id = "rIdRuvexStyles" + std::to_string(n);

  std::size_t slash = workbookPart.rfind('/');
  std::string folder = slash == std::string::npos ? std::string() : workbookPart.substr(0, slash + 1);
  // With the workbook at xl/workbook.xml, xl/styles.xml becomes styles.xml; a styles part outside
  // that folder gets an absolute target with a leading slash.
  std::string target = stylesPart.starts_with(folder) ? stylesPart.substr(folder.size()) : "/" + stylesPart;

  auto rel = XmlDom::NewElement(ns, "Relationship");
  XmlDom::SetAttr(*rel, "Id", id);
  XmlDom::SetAttr(*rel, "Type", StylesRelationshipType);
  XmlDom::SetAttr(*rel, "Target", target);
  XmlDom::Append(root, std::move(rel));
  XmlDom::Save(doc, output);
}

std::string PackageEdits::RelativeTarget(std::string_view from, std::string_view to) {
  std::vector<std::string_view> fromFolder = SplitPath(from);
  fromFolder.pop_back();
  std::vector<std::string_view> toParts = SplitPath(to);
  // The file name of the target is never counted as common. From xl/worksheets/sheet1.xml to
  // xl/drawings/drawing3.xml only xl is shared, so one "../" is followed by drawings/drawing3.xml.
  std::size_t common = 0;
  while (common < fromFolder.size() && common + 1 < toParts.size() && fromFolder[common] == toParts[common]) ++common;
  std::string out;
  for (std::size_t i = common; i < fromFolder.size(); ++i) out += "../";
  for (std::size_t i = common; i < toParts.size(); ++i) {
    if (i > common) out += '/';
    out.append(toParts[i]);
  }
  return out;
}

std::uint32_t PackageEdits::CarriedAttributes(std::uint32_t sourceAttributes) {
  if ((sourceAttributes >> 16) != 0) return sourceAttributes;
  // The upper 16 bits hold the Unix mode and 0x10 is the DOS directory flag. A directory gets
  // 040755 and a file 0100644, so attributes of 0 become 0x81A40000.
  const std::uint32_t mode = (sourceAttributes & 0x10u) ? 040755u : 0100644u;
  return sourceAttributes | (mode << 16);
}

}  // namespace Ruvex::Excel
