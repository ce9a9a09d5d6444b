/*
 * Builds the per-cell comments and hyperlinks of one sheet. ReadComments comes first, because its
 * map is an input to hyperlink expansion: a very large link range reaches only its top-left cell
 * and the cells that hold content or a comment. ReadHyperlinks registers each link once, then
 * sends its reference through ExpandHyperlinkRef and Expand, which call back for each cell
 * reached. Text that does not read as a reference is skipped, while one that reads but lies
 * outside the sheet raises an error for the part.
 */
#include "Ruvex.Excel/Ooxml/CommentsAndHyperlinks.h"

#include <algorithm>

#include "Ruvex.Core/Model/A1.h"
#include "Ruvex.Core/Text/CaseFolding.h"
#include "Ruvex.Excel/Errors/PackageException.h"
#include "Ruvex.Excel/Formats/MemoryBudget.h"
#include "Ruvex.Excel/Ooxml/RichText.h"

namespace Ruvex::Excel {

namespace {

// A parsed reference held against the sheet limits.
bool ReadCell(std::string_view text, const std::string& part, Core::Model::A1::Position& p) {
  if (!Core::Model::A1::TryParse(text, p)) return false;
  // False means "not a reference" and lets callers skip the item; a reference that reads but
  // exceeds the sheet raises instead, so p is within limits whenever true is returned.
  if (!OoxmlParts::IsWithinSheet(p.first, p.second)) throw CorruptPackageException::UnreadablePart(part);
  return true;
}

}  // namespace

bool CommentsReader::IsCommentsPart(std::string_view path) {
  std::size_t slash = path.rfind('/');
  std::string_view name = slash == std::string_view::npos ? path : path.substr(slash + 1);
  // Keeps both substr calls below in range. "comments1.xml" and "Comments.XML" pass, "comments"
  // alone does not.
  if (name.size() < 8) return false;
  return Core::Text::EqualsOrdinalIgnoreCase(name.substr(0, 8), "comments") &&
         Core::Text::EqualsOrdinalIgnoreCase(name.substr(name.size() - 4), ".xml");
}

PositionMap<std::string> CommentsReader::ReadComments(const ZipArchive& archive, const std::string& sheetPart) {
  PositionMap<std::string> comments;
  std::optional<std::string> part = OoxmlParts::FindPartByRelType(archive, sheetPart, "comments");
  // Without a relationship of the comments type, the first relationship whose target file name
  // looks like a comments part is taken.
  if (!part) {
    const Relationships& rels = OoxmlParts::ReadRelationships(archive, sheetPart);
    for (const auto& [id, rel] : rels.InOrder()) {
      if (IsCommentsPart(rel.Target)) {
        part = OoxmlParts::ResolvePartPath(sheetPart, rel.Target);
        break;
      }
    }
  }
  // A sheet with no comments part, or one whose part is not in the archive, gives an empty map
  // rather than an error.
  if (!part) return comments;
  const ZipEntryInfo* entry = OoxmlParts::GetPart(archive, *part);
  if (!entry) return comments;
  OoxmlParts::StreamElements(archive, *entry, *part, "comment", [&](const Formats::XmlElement& comment) {
    const std::string* ref = comment.Attr("ref");
    Core::Model::A1::Position p;
    if (!ref || !ReadCell(*ref, *part, p)) return;
    const Formats::XmlElement* text = comment.FirstChild("text");
    // A comment without a text element is still recorded, with empty text, so that its cell counts
    // as commented when a large link range is expanded.
    comments.Set(PositionKey(p.first, p.second), text ? RichTextReader::ConcatText(*text) : std::string());
  });
  return comments;
}

void HyperlinkExpansion::Expand(int rowA, int rowB, int columnA, int columnB, const CellTable& contents,
                                const PositionMap<std::string>& comments,
                                const std::function<void(int, int)>& produce) {
  // The corners may come in any order: B3:A1 covers the same cells as A1:B3.
  const int top = std::min(rowA, rowB), bottom = std::max(rowA, rowB);
  const int left = std::min(columnA, columnB), right = std::max(columnA, columnB);
  if (top < 0 || left < 0) return;
  // Counted in 64 bits, since a whole sheet of 1048576 rows by 16384 columns has 17179869184
  // cells, too many for an int.
  const std::int64_t count =
      (static_cast<std::int64_t>(bottom) - top + 1) * (static_cast<std::int64_t>(right) - left + 1);
  // A1:J1000 is exactly 10000 cells and is still expanded in full; A1:J1001, with 10010, takes the
  // sparse path below.
  if (count <= CellLimit) {
    for (int r = top; r <= bottom; ++r) {
      for (int c = left; c <= right; ++c) produce(r, c);
    }
    return;
  }
  // The top-left cell is reached even when empty. If it has content or a comment, a loop below
  // produces it again, so the callback must accept a repeated cell.
  produce(top, left);
  auto inside = [&](std::uint64_t key) {
    int r = KeyRow(key), c = KeyColumn(key);
    return top <= r && r <= bottom && left <= c && c <= right;
  };
  for (const Core::Model::Cell& cell : contents.EnteredCells()) {
    if (inside(CellTable::KeyOf(cell))) produce(cell.Row(), cell.Column());
  }
  for (const auto& [key, value] : comments.Entries()) {
    // Cells the table already holds are left out, which keeps a cell with both content and a
    // comment from being produced by both loops.
    if (inside(key) && !contents.Contains(key)) produce(KeyRow(key), KeyColumn(key));
  }
}

void HyperlinkReader::ExpandHyperlinkRef(std::string_view ref, const std::string& part, const CellTable& contents,
                                         const PositionMap<std::string>& comments,
                                         const std::function<void(int, int)>& produce) {
  // The reference may be a list separated by spaces: "A1 C3:D4" produces A1 and then the four
  // cells of the range. Repeated spaces give empty pieces, which are skipped.
  std::size_t i = 0;
  while (i < ref.size()) {
    std::size_t space = ref.find(' ', i);
    std::string_view piece = ref.substr(i, space == std::string_view::npos ? std::string_view::npos : space - i);
    i = space == std::string_view::npos ? ref.size() : space + 1;
    if (piece.empty()) continue;
    Core::Model::A1::Position a, b;
    std::size_t colon = piece.find(':');
    if (colon == std::string_view::npos) {
      if (ReadCell(piece, part, a)) produce(a.first, a.second);
      continue;
    }
    bool firstReads = Core::Model::A1::TryParse(piece.substr(0, colon), a);
    bool secondReads = Core::Model::A1::TryParse(piece.substr(colon + 1), b);
    // Both corners must read before either is held against the limits, so a range with one
    // unreadable corner is skipped even if the other lies outside the sheet.
    if (!firstReads || !secondReads) continue;
    if (!OoxmlParts::IsWithinSheet(a.first, a.second) || !OoxmlParts::IsWithinSheet(b.first, b.second)) {
      throw CorruptPackageException::UnreadablePart(part);
    }
    HyperlinkExpansion::Expand(a.first, b.first, a.second, b.second, contents, comments, produce);
  }
}

SheetHyperlinks HyperlinkReader::ReadHyperlinks(const ZipArchive& archive, const std::string& sheetPart,
                                                const std::vector<HyperlinkElement>& elements,
                                                const CellTable& contents, const PositionMap<std::string>& comments) {
  SheetHyperlinks links;
  const Relationships* rels = nullptr;
  Formats::GrowthGuard guard;
  std::uint64_t counted = 0;
  // Two separate buffers, because both decoded views are alive in the same AddLink call; a shared
  // one would let the tooltip overwrite the location.
  std::string location, tooltip;
  // Most texts hold no escape and are used as they are.
  auto decoded = [](const std::string& text, std::string& scratch) -> std::string_view {
    if (text.find("_x") == std::string::npos) return text;
    scratch = OoxmlParts::DecodeEscapes(text);
    return scratch;
  };
  auto targetOf = [&](const HyperlinkElement& h) {
    if (h.RelationshipId.empty()) return std::string_view();
    // The relationships are looked up only once a link names one, so sheets whose links are all
    // internal never ask for them.
    if (!rels) rels = &OoxmlParts::ReadRelationships(archive, sheetPart);
    const Relationship* rel = rels->Find(h.RelationshipId);
    // An unknown id gives an empty target, the same as a link without an id.
    return rel ? rel->Target : std::string_view();
  };
  // Sized ahead, as a sheet may hold a million links: their texts (escapes
  // only shorten them) and a cell for each.
  std::size_t count = 0, textBytes = 0;
  for (const HyperlinkElement& h : elements) {
    if (h.Ref.empty()) continue;
    ++count;
    textBytes += targetOf(h).size() + 1 + h.Location.size() + h.Tooltip.size();
  }
  links.Reserve(count, textBytes, count);
  for (const HyperlinkElement& h : elements) {
    if (h.Ref.empty()) continue;
    const std::string_view target = targetOf(h);
    const std::optional<std::uint32_t> link =
        links.AddLink(target, decoded(h.Location, location), decoded(h.Tooltip, tooltip));
    if (!link) continue;
    // LinkBytes is a running total, so the guard is told only the growth: going from 100 to 160
    // adds 60, and a link that adds no bytes adds nothing.
    if (const std::uint64_t held = links.LinkBytes(); held > counted) {
      guard.Add(held - counted);
      counted = held;
    }
    ExpandHyperlinkRef(h.Ref, sheetPart, contents, comments, [&](int row, int column) {
      // One link can reach thousands of cells, far beyond the single cell per link reserved above,
      // so the guard is asked ahead of each new entry.
      guard.BeforeAppend(links.Entries());
      links.Reach(PositionKey(row, column), *link);
    });
  }
  return links;
}

}  // namespace Ruvex::Excel
