/*
 * Keeps a workbook's color table in memory: the standard colors, overlaid by those of the palette
 * record in the globals. Lookups and edits work on that array alone, and Commit has to be called
 * to bring changes back into the book's records. Callers use indexes that start at First, while
 * the array starts at 0.
 */
#include "Ruvex.Excel/Xls/Writing/XlsPalette.h"

#include <cstdlib>
#include <stdexcept>

#include "Ruvex.Excel/Formats/LittleEndian.h"
#include "Ruvex.Excel/Xls/Records/BiffRecord.h"

namespace Ruvex::Excel::Xls {

namespace {

constexpr std::array<XlsPalette::Rgb, XlsPalette::Count> kStandard = {
    0x000000, 0xFFFFFF, 0xFF0000, 0x00FF00, 0x0000FF, 0xFFFF00, 0xFF00FF, 0x00FFFF, 0x800000, 0x008000,
    0x000080, 0x808000, 0x800080, 0x008080, 0xC0C0C0, 0x808080, 0x9999FF, 0x993366, 0xFFFFCC, 0xCCFFFF,
    0x660066, 0xFF8080, 0x0066CC, 0xCCCCFF, 0x000080, 0xFF00FF, 0xFFFF00, 0x00FFFF, 0x800080, 0x800000,
    0x008080, 0x0000FF, 0x00CCFF, 0xCCFFFF, 0xCCFFCC, 0xFFFF99, 0x99CCFF, 0xFF99CC, 0xCC99FF, 0xFFCC99,
    0x3366FF, 0x33CCCC, 0x99CC00, 0xFFCC00, 0xFF9900, 0xFF6600, 0x666699, 0x969696, 0x003366, 0x339966,
    0x003300, 0x333300, 0x993300, 0x993366, 0x333399, 0x333333};

// Sum of the absolute differences per channel: 0x102030 against 0x112233 gives 1 + 2 + 3 = 6.
int Distance(XlsPalette::Rgb a, XlsPalette::Rgb b) {
  int d = 0;
  for (int shift : {16, 8, 0})
    d += std::abs(static_cast<int>((a >> shift) & 0xFF) - static_cast<int>((b >> shift) & 0xFF));
  return d;
}

}  // namespace

XlsPalette::XlsPalette(XlsBook& book) : book_(book), colors_(kStandard) {
  for (const XlsRawRecord& r : book_.Globals()) {
    if (r.Sid != Sid::Palette || r.Body.size() < 2) continue;
    const std::size_t n = std::min<std::size_t>(Formats::LoadU16(r.Body, 0), Count);
    // A short record fills what it can and leaves standard colors in the rest. A 9-byte body
    // yields two colors, as the unused fourth byte of the last one may be missing.
    for (std::size_t i = 0; i < n && 2 + 4 * i + 3 <= r.Body.size(); ++i) {
      // Going through unsigned char keeps bytes from 0x80 up from sign-extending into the other
      // channels.
      const auto c = [&](std::size_t k) { return static_cast<Rgb>(static_cast<unsigned char>(r.Body[2 + 4 * i + k])); };
      colors_[i] = (c(0) << 16) | (c(1) << 8) | c(2);
    }
    break;
  }
}

XlsPalette::Rgb XlsPalette::At(std::uint16_t index) const {
  if (index < First || index >= First + Count) throw std::out_of_range("index");
  return colors_[index - First];
}

void XlsPalette::Set(std::uint16_t index, Rgb rgb) {
  if (index < First || index >= First + Count) throw std::out_of_range("index");
  if (colors_[index - First] != rgb) changed_ = true;
  colors_[index - First] = rgb & 0xFFFFFF;
  // Even when the color stays the same, the index is now taken, so Add will not hand it out.
  free_.erase(index);
}

// Of duplicate colors the lowest index wins: 0x0000FF is in the standard table twice, and First +
// 4 is returned.
std::optional<std::uint16_t> XlsPalette::Find(Rgb rgb) const {
  for (std::uint16_t i = 0; i < Count; ++i)
    if (colors_[i] == rgb) return static_cast<std::uint16_t>(First + i);
  return std::nullopt;
}

std::uint16_t XlsPalette::Nearest(Rgb rgb) const {
  std::uint16_t best = First;
  int bestDistance = Distance(colors_[0], rgb);
  for (std::uint16_t i = 1; i < Count; ++i) {
    const int d = Distance(colors_[i], rgb);
    // The strict comparison leaves ties with the lower index.
    if (d < bestDistance) best = static_cast<std::uint16_t>(First + i), bestDistance = d;
  }
  return best;
}

std::optional<std::uint16_t> XlsPalette::Add(Rgb rgb) {
  if (free_.empty()) return std::nullopt;
  const std::uint16_t index = *free_.begin();
  // Set also takes the index off the free list, so the next Add moves on to another one.
  Set(index, rgb);
  return index;
}

void XlsPalette::Commit() {
  // Without a change the globals stay as they were read, and no palette record is added.
  if (!changed_) return;
  std::string body;
  Formats::AppendLE<std::uint16_t>(body, Count);
  for (Rgb c : colors_) {
    body.push_back(static_cast<char>((c >> 16) & 0xFF));
    body.push_back(static_cast<char>((c >> 8) & 0xFF));
    body.push_back(static_cast<char>(c & 0xFF));
    body.push_back('\0');
  }
  const auto& globals = book_.Globals();
  std::optional<std::size_t> existing, after, boundSheet;
  for (std::size_t i = 0; i < globals.size(); ++i) {
    const std::uint16_t sid = globals[i].Sid;
    if (sid == Sid::Palette && !existing) existing = i;
    // Moves on with each match to end at the last such record, while the other two positions stay
    // at their first match.
    if (sid == Sid::Xf || sid == Sid::Style || sid == Sid::StyleExt || sid == Sid::TableStyles ||
        sid == Sid::TableStyle || sid == Sid::TableStyleElement)
      after = i;
    if (sid == Sid::BoundSheet && !boundSheet) boundSheet = i;
  }
  if (existing) {
    book_.Global(*existing).Body = std::move(body);
  } else {
    // After the styles, as writers place it; the globals hold XF records in every real book.
    const std::size_t at = after ? *after + 1 : boundSheet.value_or(globals.size() - 1);
    book_.InsertGlobal(at, {Sid::Palette, std::move(body)});
  }
  // A second Commit without further edits then does nothing.
  changed_ = false;
}

}  // namespace Ruvex::Excel::Xls
