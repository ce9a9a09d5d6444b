/*
 * Decodes cell hyperlinks and their tooltips from raw record bodies into UTF-8 text.
 * XlsHyperlink::Parse() moves an offset p through optional parts whose presence the flags tell, so
 * each part must be passed in order even when its text is not wanted. The Walk helper checks
 * bounds and throws ShortBytes, which Parse() catches to return what it has so far. Only a body
 * too short for the cell range is an error to the caller.
 */
#include "Ruvex.Excel/Xls/Records/XlsHyperlink.h"

#include <cstring>

#include "Ruvex.Excel/Formats/LittleEndian.h"
#include "Ruvex.Excel/Xls/Records/BiffFragments.h"
#include "Ruvex.Excel/Xls/Records/BiffRecord.h"

namespace Ruvex::Excel::Xls {

using Formats::LoadU16;
using Formats::LoadU32;

namespace {

constexpr unsigned char kUrlMoniker[16] = {0xE0, 0xC9, 0xEA, 0x79, 0xF9, 0xBA, 0xCE, 0x11,
                                           0x8C, 0x82, 0x00, 0xAA, 0x00, 0x4B, 0xA9, 0x0B};
constexpr unsigned char kFileMoniker[16] = {0x03, 0x03, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00,
                                            0xC0, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x46};

struct ShortBytes {};  // the walk ran off the end

class Walk {
 public:
  explicit Walk(std::string_view b) : b_(b) {}
  void Need(std::size_t at, std::size_t n) const {
    // Testing at first keeps the subtraction from wrapping, and no sum is formed that could
    // overflow.
    if (at > b_.size() || b_.size() - at < n) throw ShortBytes{};
  }
  std::uint32_t U32(std::size_t at) const {
    Need(at, 4);
    return LoadU32(b_, at);
  }
  std::uint16_t U16(std::size_t at) const {
    Need(at, 2);
    return LoadU16(b_, at);
  }
  std::string_view Bytes(std::size_t at, std::uint64_t n) const {
    // Compared at 64 bits before the cast, so a huge count cannot shrink into a valid one.
    if (n > b_.size()) throw ShortBytes{};
    Need(at, static_cast<std::size_t>(n));
    return b_.substr(at, static_cast<std::size_t>(n));
  }
  // A hyperlink string: a character count (NUL included) and UTF-16 characters.
  std::string String(std::size_t& p) const {
    // Widened so that n * 2 cannot overflow. A count of 5 for four letters and a NUL moves p by 4
    // + 10 = 14 bytes; p stays put if the read fails.
    const std::uint64_t n = U32(p);
    const std::string text = NullTerminated(Bytes(p + 4, n * 2));
    p += 4 + static_cast<std::size_t>(n) * 2;
    return text;
  }

 private:
  std::string_view b_;
};

std::string Latin1Until0(std::string_view bytes) {
  const std::size_t nul = bytes.find('\0');
  std::string out;
  AppendLatin1(out, bytes.substr(0, nul));
  return out;
}

}  // namespace

std::string NullTerminated(std::string_view bytes) {
  std::string text = Utf16LeToUtf8(bytes.substr(0, bytes.size() & ~std::size_t{1}));
  // Searching after the conversion works because UTF-8 has a zero byte only for NUL itself.
  const std::size_t nul = text.find('\0');
  if (nul != std::string::npos) text.resize(nul);
  return text;
}

// A target "a.xls" with the location "Sheet1!A1" gives "a.xls#Sheet1!A1"; when one is empty the
// other stands alone, without "#".
std::string XlsHyperlink::Link() const {
  const std::string target = Target.value_or(std::string());
  if (Location.empty()) return target;
  if (target.empty()) return Location;
  return target + "#" + Location;
}

XlsHyperlink XlsHyperlink::Parse(std::string_view body) {
  if (body.size() < 8) throw XlsRecordException("HLINK record without its range");
  XlsHyperlink h;
  h.Range = {LoadU16(body, 0), LoadU16(body, 2), LoadU16(body, 4), LoadU16(body, 6)};
  const Walk w(body);
  std::uint32_t flags = 0;
  try {
    // Needs 32 bytes, so a body of 8 to 31 bytes yields the range alone.
    flags = w.U32(28);
    std::size_t p = 32;
    // Read only to move p past it, as is the frame.
    if (flags & 0x10) w.String(p);  // display name
    if (flags & 0x80) w.String(p);  // frame
    if (flags & 0x100) {
      h.Target = w.String(p);
    } else if (flags & 0x01) {
      const std::string_view clsid = w.Bytes(p, 16);
      if (std::memcmp(clsid.data(), kUrlMoniker, 16) == 0) {
        // Here the length counts bytes, unlike the character counts of Walk::String().
        const std::uint32_t n = w.U32(p + 16);
        h.Target = NullTerminated(w.Bytes(p + 20, n));
        p += 20 + n;
      } else if (std::memcmp(clsid.data(), kFileMoniker, 16) == 0) {
        const std::uint16_t steps = w.U16(p + 16);
        const std::uint32_t ansiLength = w.U32(p + 18);
        std::string address = Latin1Until0(w.Bytes(p + 22, ansiLength));
        // With p = 32 and 10 address bytes, q is 32 + 22 + 10 + 20 = 84, where the size of the
        // optional Unicode part stands.
        std::size_t q = p + 22 + ansiLength + 2 + 2 + 16;  // end server, version, reserved
        const std::uint32_t extra = w.U32(q);
        q += 4;
        if (extra > 0) {
          const std::uint32_t bytes = w.U32(q);
          // The characters start 6 bytes in, after the 4-byte length and 2 more bytes. This form
          // replaces the Latin-1 address read above.
          address = NullTerminated(w.Bytes(q + 6, bytes));
          // Moves by the declared size of the whole part, not by the text length, so the location
          // is looked for after it.
          q += extra;
        }
        if (!address.empty()) {
          std::string target;
          // Each step is one folder up: 2 steps and "a.xls" give "..\..\a.xls". With an empty
          // address Target stays unset.
          for (std::uint16_t i = 0; i < steps; ++i) target += "..\\";
          h.Target = target + address;
        }
        p = q;
      } else {
        throw ShortBytes{};  // another moniker: its length is unknown, nothing after it can be read
      }
    }
    if (flags & 0x08) h.Location = w.String(p);
  } catch (const ShortBytes&) {
    // The range and a target already read are kept.
    h.Location.clear();
  }
  return h;
}

std::optional<XlsTooltip> XlsTooltip::Parse(std::string_view s) {
  // The text starts at byte 14, so 16 is the least that holds one character.
  if (s.size() < 16) return std::nullopt;
  XlsTooltip t;
  t.Range = {LoadU16(s, 6), LoadU16(s, 8), LoadU16(s, 10), LoadU16(s, 12)};
  std::string text = Utf16LeToUtf8(s.substr(14, (s.size() - 14) & ~std::size_t{1}));
  // NULs are trimmed at both ends, and a text of nothing else counts as no tooltip.
  const std::size_t first = text.find_first_not_of('\0');
  if (first == std::string::npos) return std::nullopt;
  const std::size_t last = text.find_last_not_of('\0');
  t.Text = text.substr(first, last - first + 1);
  return t;
}

}  // namespace Ruvex::Excel::Xls
