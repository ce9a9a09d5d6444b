/*
 * Decodes in one pass, looking each character up in a table built at compile time and collecting
 * 6-bit values until four places make a group of 24 bits. A full group gives three bytes, less one
 * for each padding character.
 */
#include "Ruvex.Excel/Formats/Base64.h"

#include <array>
#include <cstdint>

#include "Ruvex.Core/Common/FormatException.h"

namespace Ruvex::Excel::Formats {

namespace {

constexpr int kPad = 64, kSpace = 65, kBad = 66;

// Values 0 to 63 are digits; the three codes above them mark padding, white space and everything
// else, so one lookup classifies a character.
constexpr std::array<std::uint8_t, 256> MakeTable() {
  std::array<std::uint8_t, 256> t{};
  for (auto& v : t) v = kBad;
  const char* alphabet = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
  for (int i = 0; i < 64; ++i) t[static_cast<unsigned char>(alphabet[i])] = static_cast<std::uint8_t>(i);
  t['='] = kPad;
  for (char c : {' ', '\t', '\r', '\n'}) t[static_cast<unsigned char>(c)] = kSpace;
  return t;
}

constexpr auto kTable = MakeTable();

[[noreturn]] void Fail(const char* why) {
  throw Core::Common::FormatException(std::string("Invalid base64 text: ") + why);
}

}  // namespace

std::string Base64::Decode(std::string_view text) {
  std::string out;
  out.reserve(text.size() / 4 * 3);
  std::uint32_t group = 0;
  int filled = 0, padding = 0;
  bool finished = false;  // a padded group ends the data
  for (char c : text) {
    const std::uint8_t v = kTable[static_cast<unsigned char>(c)];
    if (v == kSpace) continue;
    if (v == kBad) Fail("character outside the alphabet");
    if (finished) Fail("data after padding");
    if (v == kPad) {
      // "=" may only fill the last one or two places of a group.
      if (filled < 2) Fail("misplaced padding");
      ++padding;
    } else {
      if (padding > 0) Fail("data after padding");
      group = (group << 6) | v;
    }
    if (++filled < 4) continue;
    // Padding adds no bits, so the shift moves the digits to the top of the 24 bits. "TQ==" holds
    // 19 and 16: 19 x 64 + 16 = 1232, shifted by 12, gives 77 in the top byte, "M".
    group <<= 6 * padding;
    out.push_back(static_cast<char>(group >> 16));
    if (padding < 2) out.push_back(static_cast<char>((group >> 8) & 0xFF));
    if (padding < 1) out.push_back(static_cast<char>(group & 0xFF));
    finished = padding > 0;
    group = 0;
    filled = 0;
  }
  if (filled != 0) Fail("length is not a multiple of four");
  return out;
}

}  // namespace Ruvex::Excel::Formats
