/*
 * Reads a few fixed fields at the start of a stream to tell its version, and steps from record
 * header to record header to find the protection record. Both methods take a stream that is cut
 * short and answer with Unknown or None instead of throwing.
 */
#include "Ruvex.Excel/Formats/BiffProbe.h"

#include <cstdint>

#include "Ruvex.Excel/Formats/LittleEndian.h"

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

FilePassRecord BiffProbe::FindFilePass(std::string_view s) noexcept {
  std::size_t at = 0;
  for (int skipped = 0; skipped < 8 && at + 4 <= s.size(); ++skipped) {
    const std::uint16_t type = LoadU16(s, at), length = LoadU16(s, at + 2);
    if (type == kFilePass) {
      // A record too short to say its type is taken for RC4, the stronger
      // protection: asking for a password is the safer mistake.
      if (length < 2 || at + 6 > s.size()) return FilePassRecord{FilePassKind::Rc4, at, length};
      const std::uint16_t encryption = LoadU16(s, at + 4);
      const FilePassKind kind = encryption == 0   ? FilePassKind::Xor
                                : encryption == 1 ? FilePassKind::Rc4
                                                  : FilePassKind::UnknownType;
      return FilePassRecord{kind, at, length, encryption};
    }
    // The first record may be the BOF of the globals themselves, so a BOF ends the search only
    // from the second record on.
    if (skipped > 0 && type == kBof) break;
    if (at + 4 + length > s.size()) break;
    // The length leaves out the 4-byte header: a first record with 16 data bytes puts the next
    // header at 20.
    at += 4 + length;
  }
  return FilePassRecord{};
}

}  // namespace Ruvex::Excel::Formats
