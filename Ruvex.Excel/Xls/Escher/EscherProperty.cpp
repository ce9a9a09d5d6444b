/*
 * Decodes a shape's property table and edits it in place. Read is the base of the lookups: it
 * takes the fixed-size entries first, then walks the data behind them and hands out views into the
 * record's own bytes. The two setters change those bytes directly, so properties read before an
 * edit must be read again afterwards. Neither setter updates the lengths of enclosing records, so
 * EscherRecord::FixLengths has to run on the tree before it is serialised.
 */
#include "Ruvex.Excel/Xls/Escher/EscherProperty.h"

#include <algorithm>

#include "Ruvex.Excel/Formats/LittleEndian.h"

namespace Ruvex::Excel::Xls::Escher {

using Formats::LoadU16;
using Formats::LoadU32;

namespace {

// A 2-byte id followed by a 4-byte value.
constexpr std::size_t kEntrySize = 6;
constexpr std::size_t kArrayHeader = 6;  // nElems, nElemsAlloc, cbElem

// The properties whose complex data is an array (IMsoArray).
bool IsArrayProperty(std::uint16_t number) noexcept {
  switch (number) {
    case 0x0145:  // pVertices
    case 0x0146:  // pSegmentInfo
    case 0x0151:  // pConnectionSites
    case 0x0152:  // pConnectionSitesDir
    case 0x0155:  // pAdjustHandles
    case 0x0156:  // pGuides
    case 0x0157:  // pInscribe
    case 0x0197:  // fillShadeColors
    case 0x01CE:  // lineDashStyle
    case 0x0383:  // pWrapPolygonVertices
    case 0x03A0:  // tableRowProperties
    case 0x054E:  // lineLeftDashStyle
    case 0x058E:  // lineTopDashStyle
    case 0x05CE:  // lineRightDashStyle
    case 0x060E:  // lineBottomDashStyle
      return true;
    default:
      return false;
  }
}

// Writers state an array's length either with or without its 6-byte header;
// a length equal to the elements alone leaves the header out.
std::size_t ArrayLength(std::string_view rest, std::size_t stated) {
  if (rest.size() < kArrayHeader) return stated;
  const std::size_t count = LoadU16(rest, 0);
  std::size_t element = LoadU16(rest, 4);
  if (element == 0xFFF0) element = 4;  // truncated 8-byte elements
  if (count * element == stated && stated + kArrayHeader <= rest.size()) return stated + kArrayHeader;
  return stated;
}

}  // namespace

bool EscherPropertyTable::IsPropertyTable(std::uint16_t type) noexcept {
  return type == RecordType::Fopt || type == RecordType::SecondaryFopt || type == RecordType::TertiaryFopt;
}

std::vector<EscherProperty> EscherPropertyTable::Read(const EscherRecord& table) {
  const std::string_view data = table.Data;
  // The instance field holds the entry count, cut to the whole entries present: an instance of 5
  // over 20 bytes gives 3 entries, with complex data starting at byte 18.
  const std::size_t count = std::min<std::size_t>(table.Instance(), data.size() / kEntrySize);
  std::vector<EscherProperty> properties;
  properties.reserve(count);
  for (std::size_t i = 0; i < count; ++i) {
    properties.push_back({LoadU16(data, i * kEntrySize), LoadU32(data, i * kEntrySize + 2), {}});
  }
  std::size_t at = count * kEntrySize;
  // Complex data has no offsets of its own; each start is the sum of the lengths before it, so no
  // complex property may be skipped here, even one nobody wants.
  for (EscherProperty& p : properties) {
    if (!p.IsComplex()) continue;
    const std::string_view rest = data.substr(at);
    std::size_t length = p.Value;
    if (IsArrayProperty(p.Number())) length = ArrayLength(rest, length);
    // The clamp keeps `at` within the data, so substr cannot throw; once the bytes run out, later
    // complex properties come out empty.
    length = std::min(length, rest.size());
    p.ComplexData = rest.substr(0, length);
    at += length;
  }
  return properties;
}

std::optional<std::uint32_t> EscherPropertyTable::Simple(const EscherRecord& table, std::uint16_t number) {
  for (const EscherProperty& p : Read(table))
    if (!p.IsComplex() && p.Number() == number) return p.Value;
  return std::nullopt;
}

void EscherPropertyTable::SetSimple(EscherRecord& table, std::uint16_t number, std::uint32_t value) {
  const std::size_t count = std::min<std::size_t>(table.Instance(), table.Data.size() / kEntrySize);
  // `at` equal to `count` means no entry with a higher number was found, which places a new entry
  // after the last one but still before the complex data.
  std::size_t at = count;
  for (std::size_t i = 0; i < count; ++i) {
    const std::uint16_t id = LoadU16(table.Data, i * kEntrySize);
    // The picture-reference bit is left out of the comparison, so an entry is found whether or not
    // it carries it; complex entries are never overwritten.
    if ((id & 0x3FFF) == (number & 0x3FFF) && (id & 0x8000) == 0) {
      Formats::StoreLE<std::uint16_t>(table.Data, i * kEntrySize, number);
      Formats::StoreLE<std::uint32_t>(table.Data, i * kEntrySize + 2, value);
      return;
    }
    if ((id & 0x3FFF) > (number & 0x3FFF) && at == count) at = i;
  }
  // The count lives in the 12-bit instance field, so 4095 entries is the most it can state.
  if (count >= 0x0FFF) throw EscherFormatException("a property table is full");
  std::string entry;
  Formats::AppendLE<std::uint16_t>(entry, number);
  Formats::AppendLE<std::uint32_t>(entry, value);
  table.Data.insert(at * kEntrySize, entry);
  // Keeps the version in the low four bits and raises the count: 0x0033 with 3 entries becomes
  // 0x0043.
  table.Options = static_cast<std::uint16_t>((table.Options & 0x000F) | ((count + 1) << 4));
}

bool EscherPropertyTable::SetComplex(EscherRecord& table, std::uint16_t number, std::string_view data) {
  const std::vector<EscherProperty> properties = Read(table);
  for (std::size_t i = 0; i < properties.size(); ++i) {
    const EscherProperty& p = properties[i];
    if (!p.IsComplex() || p.Number() != number || IsArrayProperty(number)) continue;
    // The view points into table.Data, so the pointer difference is the data's offset. It must be
    // taken before the replace, which leaves the views in `properties` stale.
    const std::size_t at = static_cast<std::size_t>(p.ComplexData.data() - table.Data.data());
    const std::size_t old = p.ComplexData.size();
    table.Data.replace(at, old, data);
    Formats::StoreLE<std::uint32_t>(table.Data, i * kEntrySize + 2, static_cast<std::uint32_t>(data.size()));
    table.StatedLength = static_cast<std::uint32_t>(table.Data.size());
    return true;
  }
  return false;
}

std::optional<std::string_view> EscherPropertyTable::ComplexData(const std::vector<const EscherRecord*>& tables,
                                                                 std::uint16_t number) {
  for (const EscherRecord* table : tables) {
    for (const EscherProperty& p : Read(*table)) {
      // The view outlives the temporary list because it points into the record. A property present
      // without data gives an empty view, not none.
      if (p.IsComplex() && p.Number() == number) return p.ComplexData;
    }
  }
  return std::nullopt;
}

}  // namespace Ruvex::Excel::Xls::Escher
