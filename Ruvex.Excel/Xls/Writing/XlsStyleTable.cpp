/*
 * Edits styles, fonts and number formats directly in the globals records of the book, so a change
 * needs no separate write-back. The table keeps only the positions of those records, and the
 * methods that insert or remove one rebuild the positions before they return. Code that shifts
 * globals records by other means leaves these positions stale. The XF field functions work on a
 * bare body and check its length before they touch it.
 */
#include "Ruvex.Excel/Xls/Writing/XlsStyleTable.h"

#include <algorithm>
#include <map>
#include <stdexcept>

#include "Ruvex.Core/Text/Utf8.h"
#include "Ruvex.Excel/Formats/LittleEndian.h"
#include "Ruvex.Excel/Xls/Records/BiffFragments.h"

namespace Ruvex::Excel::Xls {

namespace {

using Formats::LoadU16;
using Formats::LoadU32;
using Formats::StoreLE;

// The first index of formats a workbook defines itself.
constexpr std::uint16_t kFirstCustomFormat = 164;

// A lower bound only: a longer body passes, and the highest byte the field functions touch is 19.
void CheckXf(const std::string& xf) {
  if (xf.size() < XlsXf::Size) throw XlsRecordException("XF record too short");
}
std::uint32_t Bits(const std::string& xf, std::size_t at) { return LoadU32(xf, at); }
// Replaces only the bits under the shifted mask. A value too large for the mask is cut, not
// refused: 200 under 0x7F is stored as 72.
void SetBits(std::string& xf, std::size_t at, int shift, std::uint32_t mask, std::uint32_t value) {
  const std::uint32_t v = (LoadU32(xf, at) & ~(mask << shift)) | ((value & mask) << shift);
  StoreLE<std::uint32_t>(xf, at, v);
}

}  // namespace

std::uint16_t XlsXf::Font(const std::string& xf) { return CheckXf(xf), LoadU16(xf, 0); }
void XlsXf::SetFont(std::string& xf, std::uint16_t font) { CheckXf(xf), StoreLE<std::uint16_t>(xf, 0, font); }
std::uint16_t XlsXf::Format(const std::string& xf) { return CheckXf(xf), LoadU16(xf, 2); }
void XlsXf::SetFormat(std::string& xf, std::uint16_t format) { CheckXf(xf), StoreLE<std::uint16_t>(xf, 2, format); }
bool XlsXf::IsStyleXf(const std::string& xf) { return CheckXf(xf), (LoadU16(xf, 4) & 0x0004) != 0; }
// The parent is the upper 12 bits of the word: 0xFFF5 gives 0xFFF, while its low four bits, the
// style flag 0x0004 among them, are dropped.
std::uint16_t XlsXf::Parent(const std::string& xf) {
  return CheckXf(xf), static_cast<std::uint16_t>(LoadU16(xf, 4) >> 4);
}
// The low four bits are carried over, so that a new parent does not turn a cell XF into a style XF
// or back.
void XlsXf::SetParent(std::string& xf, std::uint16_t parent) {
  CheckXf(xf);
  StoreLE<std::uint16_t>(xf, 4, static_cast<std::uint16_t>((LoadU16(xf, 4) & 0x000F) | ((parent & 0x0FFF) << 4)));
}
// The pattern shares its 32-bit field with the top, bottom and diagonal border colours, and takes
// the top six bits.
std::uint8_t XlsXf::FillPattern(const std::string& xf) {
  return CheckXf(xf), static_cast<std::uint8_t>((Bits(xf, 14) >> 26) & 0x3F);
}
void XlsXf::SetFillPattern(std::string& xf, std::uint8_t pattern) { CheckXf(xf), SetBits(xf, 14, 26, 0x3F, pattern); }
std::uint8_t XlsXf::FillFore(const std::string& xf) {
  return CheckXf(xf), static_cast<std::uint8_t>(LoadU16(xf, 18) & 0x7F);
}
std::uint8_t XlsXf::FillBack(const std::string& xf) {
  return CheckXf(xf), static_cast<std::uint8_t>((LoadU16(xf, 18) >> 7) & 0x7F);
}
void XlsXf::SetFillFore(std::string& xf, std::uint8_t icv) {
  CheckXf(xf);
  StoreLE<std::uint16_t>(xf, 18, static_cast<std::uint16_t>((LoadU16(xf, 18) & ~0x007F) | (icv & 0x7F)));
}
void XlsXf::SetFillBack(std::string& xf, std::uint8_t icv) {
  CheckXf(xf);
  StoreLE<std::uint16_t>(xf, 18, static_cast<std::uint16_t>((LoadU16(xf, 18) & ~0x3F80) | ((icv & 0x7F) << 7)));
}
// Only colour bits change; the other bits of both fields, such as the fill pattern at offset 14,
// keep their values.
void XlsXf::SetBorderColors(std::string& xf, std::uint8_t icv) {
  CheckXf(xf);
  SetBits(xf, 10, 16, 0x7F, icv);  // left
  SetBits(xf, 10, 23, 0x7F, icv);  // right
  SetBits(xf, 14, 0, 0x7F, icv);   // top
  SetBits(xf, 14, 7, 0x7F, icv);   // bottom
  SetBits(xf, 14, 14, 0x7F, icv);  // diagonal
}
// Seven values in fixed order: fill fore, fill back, left, right, top, bottom, diagonal. Repeats
// stay in, and a colour is listed even if the XF has no fill or border to show it.
std::vector<std::uint8_t> XlsXf::Colors(const std::string& xf) {
  CheckXf(xf);
  const std::uint32_t a = Bits(xf, 10), b = Bits(xf, 14);
  return {FillFore(xf),
          FillBack(xf),
          static_cast<std::uint8_t>((a >> 16) & 0x7F),
          static_cast<std::uint8_t>((a >> 23) & 0x7F),
          static_cast<std::uint8_t>(b & 0x7F),
          static_cast<std::uint8_t>((b >> 7) & 0x7F),
          static_cast<std::uint8_t>((b >> 14) & 0x7F)};
}
std::string XlsXf::Default() {
  std::string xf(Size, '\0');
  xf[6] = '\x20';  // bottom-aligned, as every writer's default
  // Packs to 0x20C0, which FillFore reads as 64 and FillBack as 65. Both lie outside the palette
  // indexes 8 to 63.
  StoreLE<std::uint16_t>(xf, 18, static_cast<std::uint16_t>(64 | (65 << 7)));
  return xf;
}

XlsStyleTable::XlsStyleTable(XlsBook& book) : book_(book) { Reindex(); }

// Positions are gathered in stream order, so the place in xfs_ is the XF index itself.
void XlsStyleTable::Reindex() {
  xfs_.clear(), fonts_.clear(), formats_.clear();
  const auto& globals = book_.Globals();
  for (std::size_t i = 0; i < globals.size(); ++i) {
    if (globals[i].Sid == Sid::Xf) xfs_.push_back(i);
    if (globals[i].Sid == Sid::Font) fonts_.push_back(i);
    if (globals[i].Sid == Sid::Format) formats_.push_back(i);
  }
}

std::string& XlsStyleTable::Xf(std::size_t index) {
  std::string& body = book_.Global(xfs_.at(index)).Body;
  CheckXf(body);
  return body;
}

std::uint16_t XlsStyleTable::AddXf(std::string body) {
  if (xfs_.empty()) throw XlsRecordException("the workbook has no XF records");
  // Keeps the returned index within 16 bits. Going after the last XF leaves the existing indexes
  // as they are.
  if (xfs_.size() >= 0xFFFF) throw std::length_error("too many XF records");
  CheckXf(body);
  book_.InsertGlobal(xfs_.back() + 1, {Sid::Xf, std::move(body)});
  Reindex();
  return static_cast<std::uint16_t>(xfs_.size() - 1);
}

// Each later XF moves down by one index. Cells and parent fields that name those XFs are not
// adjusted here; that is up to the caller.
void XlsStyleTable::RemoveXf(std::size_t index) {
  book_.RemoveGlobal(xfs_.at(index));
  Reindex();
}

bool XlsStyleTable::HasFont(std::size_t index) const noexcept {
  if (index == 4) return false;
  // With five records the valid indexes are 0 to 3 and 5.
  return (index < 4 ? index : index - 1) < fonts_.size();
}

std::string& XlsStyleTable::Font(std::size_t index) {
  if (!HasFont(index)) throw std::out_of_range("index");
  std::string& body = book_.Global(fonts_[index < 4 ? index : index - 1]).Body;
  if (body.size() < 14) throw XlsRecordException("FONT record too short");
  return body;
}

std::uint16_t XlsStyleTable::AddFont(std::string body) {
  if (fonts_.empty()) throw XlsRecordException("the workbook has no FONT records");
  book_.InsertGlobal(fonts_.back() + 1, {Sid::Font, std::move(body)});
  Reindex();
  const std::size_t n = fonts_.size();
  // The count includes the new record: the fourth gets index 3, the fifth index 5, because 4 is
  // skipped.
  return static_cast<std::uint16_t>(n <= 4 ? n - 1 : n);
}

std::optional<std::string> XlsStyleTable::FormatText(std::uint16_t format) const {
  for (std::size_t i : formats_) {
    const std::string& body = book_.Globals()[i].Body;
    // Five bytes cover the format id, the character count and the string's flag byte. The first
    // record with the id wins, and a stored text goes before the built-in one.
    if (body.size() < 5 || LoadU16(body, 0) != format) continue;
    BiffFragments f(std::string_view(body).substr(2));
    return f.UnicodeString();
  }
  // Built-in formats with a colour, which writers need not store.
  static const std::map<std::uint16_t, std::string> builtIn = {{6, "\"$\"#,##0_);[Red]\\(\"$\"#,##0\\)"},
                                                               {8, "\"$\"#,##0.00_);[Red]\\(\"$\"#,##0.00\\)"},
                                                               {38, "#,##0_);[Red](#,##0)"},
                                                               {40, "#,##0.00_);[Red](#,##0.00)"}};
  if (auto it = builtIn.find(format); it != builtIn.end()) return it->second;
  return std::nullopt;
}

std::uint16_t XlsStyleTable::FormatIndex(const std::string& text) {
  std::uint16_t next = kFirstCustomFormat;
  for (std::size_t i : formats_) {
    const std::string& body = book_.Globals()[i].Body;
    if (body.size() < 5) continue;
    const std::uint16_t id = LoadU16(body, 0);
    BiffFragments f(std::string_view(body).substr(2));
    // Reuses whatever id carries the exact text, even one below 164. Only FORMAT records are
    // searched, not the built-in texts of FormatText.
    if (f.UnicodeString() == text) return id;
    // Stays above the ids seen so far: records 164 and 170 lead to 171.
    if (id >= next) next = static_cast<std::uint16_t>(id + 1);
  }
  const std::u16string units = Core::Text::ToUtf16(text);
  // The limit counts UTF-16 units, so a character outside the basic plane counts twice.
  if (units.size() > 255) throw std::invalid_argument("text");
  std::string body;
  Formats::AppendLE<std::uint16_t>(body, next);
  Formats::AppendLE<std::uint16_t>(body, static_cast<std::uint16_t>(units.size()));
  // The flag says that two-byte characters follow, which is how every text is written here, plain
  // ASCII included.
  body.push_back('\x01');
  for (char16_t u : units) Formats::AppendLE<std::uint16_t>(body, static_cast<std::uint16_t>(u));
  // Without a FORMAT record to follow, the new one goes before the first XF.
  const std::size_t at =
      !formats_.empty() ? formats_.back() + 1 : (!xfs_.empty() ? xfs_.front() : book_.Globals().size());
  book_.InsertGlobal(at, {Sid::Format, std::move(body)});
  Reindex();
  return next;
}

// The pointers lead into the book's own records, so use them before any record is added or
// removed. Bodies under two bytes are left out.
std::vector<std::string*> XlsStyleTable::StyleRecords() {
  std::vector<std::string*> out;
  for (std::size_t i = 0; i < book_.Globals().size(); ++i)
    if (book_.Globals()[i].Sid == Sid::Style && book_.Globals()[i].Body.size() >= 2)
      out.push_back(&book_.Global(i).Body);
  return out;
}

}  // namespace Ruvex::Excel::Xls
