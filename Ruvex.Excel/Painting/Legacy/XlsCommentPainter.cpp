#include "Ruvex.Excel/Painting/Legacy/XlsCommentPainter.h"

#include <algorithm>
#include <map>
#include <optional>

#include "Ruvex.Core/Model/A1.h"
#include "Ruvex.Excel/Formats/LittleEndian.h"
#include "Ruvex.Excel/Painting/Legacy/XlsBookColors.h"
#include "Ruvex.Excel/Xls/Drawing/XlsDrawingRecords.h"
#include "Ruvex.Excel/Xls/Escher/EscherProperty.h"
#include "Ruvex.Excel/Xls/Escher/EscherRecord.h"

namespace Ruvex::Excel {

namespace {

using Formats::LoadU16;
using Formats::LoadU32;
using Formats::StoreLE;
using Xls::Escher::EscherPropertyTable;

constexpr std::uint16_t kNoteShown = 0x0002;
constexpr std::uint16_t kFillColor = 0x0181, kShapeBooleans = 0x03BF;
constexpr std::uint32_t kHidden = 0x00000002, kUseHidden = 0x00020000;

// Offset of the last property table in a drawing record's bytes (containers
// walked into; lengths may pass the record, as the first record's do).
std::optional<std::size_t> LastPropertyTable(std::string_view bytes, std::size_t from, std::size_t to, int depth) {
  std::optional<std::size_t> found;
  std::size_t pos = from;
  while (pos + Xls::Escher::EscherRecord::HeaderSize <= to && depth < Xls::Escher::EscherRecord::MaxDepth) {
    const std::uint16_t options = LoadU16(bytes, pos), type = LoadU16(bytes, pos + 2);
    const std::size_t length = LoadU32(bytes, pos + 4);
    const std::size_t body = pos + Xls::Escher::EscherRecord::HeaderSize;
    const std::size_t end = length > to - body ? to : body + length;
    if ((options & 0x000F) == 0x000F) {
      if (auto inner = LastPropertyTable(bytes, body, end, depth + 1)) found = inner;
    } else if (type == Xls::Escher::RecordType::Fopt) {
      found = pos;
    }
    pos = end;
  }
  return found;
}

// Sets a simple property in place; false when the table does not hold it.
template <class F>
bool EditProperty(std::string& bytes, std::size_t table, std::uint16_t id, F edit) {
  const std::size_t count = LoadU16(bytes, table) >> 4;
  const std::size_t body = table + Xls::Escher::EscherRecord::HeaderSize;
  for (std::size_t k = 0; k < count && body + 6 * k + 6 <= bytes.size(); ++k) {
    const std::size_t at = body + 6 * k;
    if ((LoadU16(bytes, at) & 0x3FFF) != id) continue;
    StoreLE<std::uint32_t>(bytes, at + 2, edit(LoadU32(bytes, at + 2)));
    return true;
  }
  return false;
}

// The fill of a comment at an address, first that applies: the plan's own
// fill, the difference colour, the redundant colour; none hides it.
std::optional<std::string> CommentFillAt(const std::string& address, const SheetPaintPlan& plan,
                                         const PaintColors& colors) {
  if (auto it = plan.CommentFills->find(address); it != plan.CommentFills->end()) return it->second;
  if (plan.DiffCommentAddresses->count(address)) return colors.DiffCell;
  if (plan.RedundantCommentAddresses->count(address)) return colors.Redundant;
  return std::nullopt;
}

// The group booleans with fHidden (and its use bit) as the comment is shown or hidden.
std::uint32_t CommentVisibility(std::uint32_t flags, bool shown) {
  return (shown ? flags & ~kHidden : flags | kHidden) | kUseHidden;
}

}  // namespace

void XlsCommentPainter::PaintComments(Xls::XlsBook& book, std::size_t sheet, const SheetPaintPlan& plan,
                                      const PaintColors& colors) {
  auto& records = book.SheetRecords(sheet);
  // The drawing record before each comment object holds its shape.
  std::map<std::uint16_t, std::size_t> shapeOf;
  std::optional<std::size_t> lastDrawing;
  std::vector<std::size_t> notes;
  Xls::ForEachOwnRecord(records, [&](std::size_t i) {
    const Xls::XlsRawRecord& r = records[i];
    if (r.Sid == Xls::Sid::MsoDrawing) lastDrawing = i;
    if (r.Sid == Xls::Sid::Obj && r.Body.size() >= 8 && LoadU16(r.Body, 0) == 0x15 &&
        LoadU16(r.Body, 4) == Xls::ObjType::Comment && lastDrawing)
      shapeOf[LoadU16(r.Body, 6)] = *lastDrawing;
    if (r.Sid == Xls::Sid::Note && r.Body.size() >= 8) notes.push_back(i);
  });
  if (!lastDrawing) return;

  // Each comment: its fill (none: hidden), by the NOTE's object id.
  std::map<std::uint16_t, std::optional<std::string>> fills;
  for (std::size_t i : notes) {
    std::string& note = records[i].Body;
    const auto fill = CommentFillAt(Core::Model::A1::ToAddress(LoadU16(note, 0), LoadU16(note, 2)), plan, colors);
    const std::uint16_t grbit = LoadU16(note, 4);
    StoreLE<std::uint16_t>(note, 4, static_cast<std::uint16_t>(fill ? grbit | kNoteShown : grbit & ~kNoteShown));
    fills[LoadU16(note, 6)] = fill;
  }
  if (fills.empty()) return;

  // Through the drawing as a whole, a shape's table may take the fill colour
  // and the hidden flag when it lacks them.
  std::optional<Xls::XlsDrawingRecords> drawing;
  try {
    drawing = Xls::XlsDrawingRecords::Load(records);
  } catch (const Xls::Escher::EscherFormatException&) {
  }
  if (drawing) {
    auto shapes = drawing->ShapesById();
    for (const auto& [id, shape] : drawing->RecordsById()) {
      if (!shape.HasObj || shape.ObjectType != Xls::ObjType::Comment) continue;
      auto fill = fills.find(shape.ObjectId);
      auto container = shapes.find(id);
      if (fill == fills.end() || container == shapes.end()) continue;
      auto table = std::find_if(container->second->Children.begin(), container->second->Children.end(),
                                [](const auto& c) { return c.Type == Xls::Escher::RecordType::Fopt; });
      if (table == container->second->Children.end()) continue;
      const std::uint32_t flags = EscherPropertyTable::Simple(*table, kShapeBooleans).value_or(0);
      EscherPropertyTable::SetSimple(*table, kShapeBooleans, CommentVisibility(flags, fill->second.has_value()));
      if (fill->second) EscherPropertyTable::SetSimple(*table, kFillColor, XlsBookColors::DrawingColor(*fill->second));
    }
    book.ReplaceSheetRecords(sheet, drawing->First(), drawing->End(), drawing->Rebuild());
    return;
  }
  // A drawing that would not be written back exactly: the properties its tables hold, edited in place.
  for (const auto& [objectId, fill] : fills) {
    auto shape = shapeOf.find(objectId);
    if (shape == shapeOf.end()) continue;
    std::string& bytes = records[shape->second].Body;
    auto table = LastPropertyTable(bytes, 0, bytes.size(), 0);
    if (!table) continue;
    const bool shown = fill.has_value();
    EditProperty(bytes, *table, kShapeBooleans, [shown](std::uint32_t v) { return CommentVisibility(v, shown); });
    if (fill) {
      const std::uint32_t value = XlsBookColors::DrawingColor(*fill);
      EditProperty(bytes, *table, kFillColor, [&](std::uint32_t) { return value; });
    }
  }
}

}  // namespace Ruvex::Excel
