/*
 * Reads fields and strings across a record body and its continuations as if they were one run of
 * bytes. The position is a fragment index plus an offset in that fragment, and restLeft_ counts
 * the bytes beyond it. Readers of plain fields first ask Need() whether enough bytes remain, then
 * step from fragment to fragment. Character data goes through AppendCharacters() instead, because
 * there each new fragment begins with a flag byte that is not text.
 */
#include "Ruvex.Excel/Xls/Records/BiffFragments.h"

#include <cstring>

#include "Ruvex.Core/Text/Utf8.h"
#include "Ruvex.Excel/Formats/LittleEndian.h"

namespace Ruvex::Excel::Xls {

void AppendLatin1(std::string& out, std::string_view bytes) {
  for (char ch : bytes) {
    const auto b = static_cast<unsigned char>(ch);
    if (b < 0x80) {
      out.push_back(ch);
    } else {
      // Two UTF-8 bytes cover 0x80 to 0xFF: 0xE9 becomes 0xC3 0xA9.
      out.push_back(static_cast<char>(0xC0 | (b >> 6)));
      out.push_back(static_cast<char>(0x80 | (b & 0x3F)));
    }
  }
}

std::string Utf16LeToUtf8(std::string_view bytes) {
  std::u16string units(bytes.size() / 2, u'\0');
  for (std::size_t i = 0; i < units.size(); ++i) units[i] = static_cast<char16_t>(Formats::LoadU16(bytes, 2 * i));
  return Core::Text::FromUtf16(units);
}

// Only checks and never moves: the position may still stand at the end of a fragment afterwards,
// so callers step on themselves.
void BiffFragments::Need(std::size_t n) {
  // Plain fields never straddle fragments in files Excel writes, but a
  // reader must not care: a short fragment is continued by the next.
  if (Current().size() - pos_ >= n) return;
  if (Left() < n) throw XlsRecordException("record data ends before a field it declares");
}

bool BiffFragments::NextFragment() {
  if (index_ >= rest_.size()) return false;
  ++index_;
  pos_ = 0;
  // restLeft_ excludes the current fragment, so entering one takes its size off. This keeps Left()
  // free of a loop.
  restLeft_ -= Current().size();
  return true;
}

std::string BiffFragments::Bytes(std::size_t n) {
  Need(n);
  std::string out;
  out.reserve(n);
  while (n > 0) {
    // The result can be ignored, since Need() has shown that bytes remain. An empty fragment gives
    // k = 0 and the loop moves on.
    if (pos_ == Current().size()) NextFragment();
    const std::size_t k = std::min(n, Current().size() - pos_);
    out.append(Current().substr(pos_, k));
    pos_ += k;
    n -= k;
  }
  return out;
}

std::uint8_t BiffFragments::U8() {
  // The byte this guarantees is also what ends the loop below, which may pass several empty
  // fragments.
  Need(1);
  while (pos_ == Current().size()) NextFragment();
  return static_cast<std::uint8_t>(Current()[pos_++]);
}

std::uint16_t BiffFragments::U16() {
  Need(2);
  if (Current().size() - pos_ >= 2) {
    const std::uint16_t v = Formats::LoadU16(Current(), pos_);
    pos_ += 2;
    return v;
  }
  // The value is split, for example one byte at the end of this fragment and one in the next, so
  // it is joined first.
  const std::string b = Bytes(2);
  return Formats::LoadU16(b, 0);
}

std::uint32_t BiffFragments::U32() {
  Need(4);
  if (Current().size() - pos_ >= 4) {
    const std::uint32_t v = Formats::LoadU32(Current(), pos_);
    pos_ += 4;
    return v;
  }
  const std::string b = Bytes(4);
  return Formats::LoadU32(b, 0);
}

double BiffFragments::F64() {
  const std::string b = Bytes(8);
  double v;
  const std::uint64_t bits = Formats::LoadU64(b, 0);
  std::memcpy(&v, &bits, sizeof v);
  return v;
}

void BiffFragments::Skip(std::size_t n) {
  Need(n);
  while (n > 0) {
    if (pos_ == Current().size()) NextFragment();
    const std::size_t k = std::min(n, Current().size() - pos_);
    pos_ += k;
    n -= k;
  }
}

void BiffFragments::AppendCharacters(std::u16string& out, std::size_t count, bool highByte) {
  while (count > 0) {
    if (pos_ == Current().size()) {
      // A string continued in the next fragment: a new flag byte first.
      if (!NextFragment()) throw XlsRecordException("string characters pass the end of the record");
      // An empty fragment has no flag byte to read; the current width stays until a fragment with
      // data comes.
      if (Current().empty()) continue;
      highByte = (static_cast<unsigned char>(Current()[pos_++]) & 0x01) != 0;
      // Back to the top, because the fragment may have held nothing but its flag byte.
      continue;
    }
    const std::string_view cur = Current();
    const std::size_t width = highByte ? 2 : 1;
    // Whole characters only: with 5 bytes left and two-byte characters k is at most 2, and the odd
    // byte then gives k = 0 and the exception below.
    std::size_t k = std::min(count, (cur.size() - pos_) / width);
    if (k == 0) throw XlsRecordException("a character is split across records");
    if (highByte) {
      for (std::size_t i = 0; i < k; ++i) out.push_back(static_cast<char16_t>(Formats::LoadU16(cur, pos_ + 2 * i)));
    } else {
      for (std::size_t i = 0; i < k; ++i) out.push_back(static_cast<unsigned char>(cur[pos_ + i]));
    }
    pos_ += k * width;
    count -= k;
  }
}

std::string BiffFragments::Characters(std::size_t count, bool highByte) {
  // Both conditions matter: past the fragment's end a flag byte would be taken for text, and
  // two-byte characters need conversion.
  if (!highByte && Current().size() - pos_ >= count) {
    // The common case: one-byte characters within the fragment.
    std::string out;
    const std::string_view bytes = Current().substr(pos_, count);
    pos_ += count;
    bool ascii = true;
    for (char c : bytes) ascii = ascii && static_cast<unsigned char>(c) < 0x80;
    if (ascii) return std::string(bytes);
    out.reserve(count + 8);
    AppendLatin1(out, bytes);
    return out;
  }
  std::u16string units;
  units.reserve(count);
  AppendCharacters(units, count, highByte);
  return Core::Text::FromUtf16(units);
}

std::string BiffFragments::UnicodeString() {
  const std::uint16_t count = U16();
  const std::uint8_t flags = U8();
  std::size_t runs = 0, ext = 0;
  if (flags & 0x08) runs = U16();
  if (flags & 0x04) ext = U32();
  std::string text = Characters(count, (flags & 0x01) != 0);
  // The sizes stand before the characters, their data after them: 2 runs of 4 bytes and ext = 10
  // skip 18 bytes. Capping at Left() lets a string with cut-off extras still be returned.
  Skip(std::min<std::size_t>(runs * 4 + ext, Left()));
  return text;
}

std::string BiffFragments::ShortUnicodeString() {
  const std::uint8_t count = U8();
  const std::uint8_t flags = U8();
  return Characters(count, (flags & 0x01) != 0);
}

}  // namespace Ruvex::Excel::Xls
