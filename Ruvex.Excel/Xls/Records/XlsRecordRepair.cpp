#include "Ruvex.Excel/Xls/Records/XlsRecordRepair.h"

#include <algorithm>
#include <cstdint>

#include "Ruvex.Excel/Formats/LittleEndian.h"
#include "Ruvex.Excel/Xls/Records/BiffRecord.h"

namespace Ruvex::Excel::Xls {

using Formats::LoadU16;

namespace {

// FONT: fixed fields, then the name as an 8-bit count, a flag byte and the
// characters, filling the body exactly.
bool FontReads(std::string_view b) {
  if (b.size() < 16) return false;
  const std::size_t count = static_cast<unsigned char>(b[14]);
  const std::size_t width = (static_cast<unsigned char>(b[15]) & 0x01) ? 2 : 1;
  return b.size() == 16 + count * width;
}

// OBJ: sub-records (id, size, data) starting with the common data (ftCmo) and
// ending with ftEnd; only zero padding may follow. A list box's data (ftLbsData)
// has no reliable size and ends the walk.
bool ObjReads(std::string_view b) {
  std::size_t p = 0;
  bool first = true;
  while (p + 4 <= b.size()) {
    const std::uint16_t ft = LoadU16(b, p);
    const std::uint16_t cb = LoadU16(b, p + 2);
    if (first && (ft != 0x0015 || cb != 0x0012)) return false;
    first = false;
    if (ft == 0x0000) {
      for (std::size_t i = p + 4; i < b.size(); ++i) {
        if (b[i] != 0) return false;
      }
      return true;
    }
    if (ft == 0x0013) return true;
    if (p + 4 + cb > b.size()) return false;
    p += 4 + cb;
  }
  // Without ftEnd the sub-records must end on the body's end.
  return !first && p == b.size();
}

}  // namespace

bool XlsRecordRepair::IsReadable(std::uint16_t sid, std::string_view body) noexcept {
  switch (sid) {
    case Sid::Font:
      return FontReads(body);
    case Sid::Obj:
      return ObjReads(body);
    case Sid::InterfaceHdr:
      return body.empty() || body.size() == 2;
    default:
      return true;
  }
}

std::optional<std::string> XlsRecordRepair::SoundBody(std::uint16_t sid, std::string_view body,
                                                      std::optional<std::string_view> nameFrom) {
  if (IsReadable(sid, body)) return std::nullopt;
  if (sid == Sid::InterfaceHdr) return std::string(body.substr(0, body.size() >= 2 ? 2 : 0));
  if (sid != Sid::Font) return std::nullopt;
  // dyHeight 200, no flags, automatic colour, weight 400, then script, underline, family, charset, reserved.
  std::string font("\xC8\x00\x00\x00\xFF\x7F\x90\x01\x00\x00\x00\x00\x00\x00", 14);
  font.replace(0, std::min<std::size_t>(body.size(), 14), body.substr(0, 14));
  font[2] = static_cast<char>(font[2] & ~0x08);  // the reader took it for a font without strikeout
  if (nameFrom && FontReads(*nameFrom))
    font.append(nameFrom->substr(14));
  else
    font.append(
        "\x05\x00"
        "Arial",
        7);
  return font;
}

bool XlsRecordRepair::IsRecordFailure(std::exception_ptr failure) noexcept {
  if (!failure) return false;
  try {
    std::rethrow_exception(failure);
  } catch (const XlsRecordException&) {
    return true;
  } catch (const std::nested_exception& nested) {
    try {
      nested.rethrow_nested();
    } catch (const XlsRecordException&) {
      return true;
    } catch (...) {
      return false;
    }
  } catch (...) {
  }
  return false;
}

bool XlsRecordRepair::CanConstruct(std::string_view stream, std::size_t offset, std::size_t length) {
  if (offset > stream.size() || length > stream.size() - offset || length < 4) return false;
  const std::uint16_t sid = LoadU16(stream, offset);
  const std::size_t body = LoadU16(stream, offset + 2);
  if (body != length - 4) return false;
  return IsReadable(sid, stream.substr(offset + 4, body));
}

int XlsRecordRepair::Repair(std::string& stream) {
  int changed = 0;
  std::size_t p = 0;
  while (stream.size() - p >= 4) {
    const std::uint16_t sid = LoadU16(stream, p);
    const std::size_t length = LoadU16(stream, p + 2);
    const std::size_t next = p + 4 + length;
    if (next > stream.size()) break;
    std::uint16_t replacement = 0;
    if (sid == Sid::Font) replacement = Sid::RepairedFont;
    if (sid == Sid::Obj) replacement = Sid::RepairedObj;
    if (sid == Sid::InterfaceHdr) replacement = Sid::RepairedInterfaceHdr;
    if (replacement != 0 && !CanConstruct(stream, p, length + 4)) {
      stream[p] = static_cast<char>(replacement & 0xFF);
      stream[p + 1] = static_cast<char>(replacement >> 8);
      ++changed;
    }
    p = next;
  }
  return changed;
}

}  // namespace Ruvex::Excel::Xls
