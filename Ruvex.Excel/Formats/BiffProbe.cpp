#include "Ruvex.Excel/Formats/BiffProbe.h"

#include "Ruvex.Excel/Formats/LittleEndian.h"

#include <cstdint>

namespace Ruvex::Excel::Formats {

namespace {

constexpr std::uint16_t kBof = 0x0809;
constexpr std::uint16_t kFilePass = 0x002F;

}  // namespace

BiffVersion BiffProbe::Version(std::string_view s) noexcept {
  if (s.size() < 8 || LoadU16(s, 0) != kBof) return BiffVersion::Unknown;
  std::uint16_t length = LoadU16(s, 2), version = LoadU16(s, 4);
  if (length < 4) return BiffVersion::Unknown;
  if (version == 0x0600) return BiffVersion::Biff8;
  if (version == 0x0500) return BiffVersion::Biff5;
  return BiffVersion::Unknown;
}

FilePassKind BiffProbe::FilePass(std::string_view s) noexcept {
  std::size_t at = 0;
  // The BOF, then at most a few records before FILEPASS.
  for (int record = 0; record < 8 && at + 4 <= s.size(); ++record) {
    std::uint16_t type = LoadU16(s, at), length = LoadU16(s, at + 2);
    if (at + 4 + length > s.size()) return FilePassKind::None;
    if (type == kFilePass) {
      if (length < 2) return FilePassKind::Other;
      std::uint16_t kind = LoadU16(s, at + 4);
      return kind == 0 ? FilePassKind::Xor : kind == 1 ? FilePassKind::Rc4 : FilePassKind::Other;
    }
    if (record > 0 && type == kBof) break;
    at += 4 + length;
  }
  return FilePassKind::None;
}

}  // namespace Ruvex::Excel::Formats
