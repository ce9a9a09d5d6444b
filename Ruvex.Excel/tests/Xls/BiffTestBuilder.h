/*
 * Composes byte strings from the bottom up: U16, U32 and F64 give little-endian fields, Rec puts
 * an id and a length before a body, and the record helpers fill in the bodies. Workbook joins such
 * records into a whole stream, and XlsFile wraps a stream in a compound file. The helpers keep no
 * state and check no ranges: values are cut to the width of their field. Tests can therefore also
 * assemble malformed records from the same pieces.
 */
#pragma once
// Builds BIFF8 record streams for tests: records from bytes, the common cell
// and globals records, and a legacy workbook file around a stream.

#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "Ruvex.Excel/tests/Formats/CfbTestBuilder.h"

namespace Ruvex::Excel::Xls::Testing {

// Low byte first, so 0x0809 becomes 09 08.
inline std::string U16(std::uint16_t v) { return {static_cast<char>(v & 0xFF), static_cast<char>(v >> 8)}; }
inline std::string U32(std::uint32_t v) {
  return U16(static_cast<std::uint16_t>(v)) + U16(static_cast<std::uint16_t>(v >> 16));
}
// Copies the bits of the double and writes the low half first: 1.0 gives six zero bytes, then F0
// 3F.
inline std::string F64(double d) {
  std::uint64_t bits;
  std::memcpy(&bits, &d, sizeof bits);
  return U32(static_cast<std::uint32_t>(bits)) + U32(static_cast<std::uint32_t>(bits >> 32));
}
// The length field has 16 bits, so a body of 65,536 bytes or more would wrap. Long bodies are not
// split either; a test that needs CONTINUE records adds them itself.
inline std::string Rec(std::uint16_t sid, const std::string& body) {
  return U16(sid) + U16(static_cast<std::uint16_t>(body.size())) + body;
}
inline std::string Bof(std::uint16_t type, std::uint16_t version = 0x0600) {
  return Rec(0x0809, U16(version) + U16(type) + std::string(12, '\0'));
}
inline std::string Eof() { return Rec(0x000A, ""); }
// The four-byte stream position stays 0 and does not point at the sheet's BOF. The name's length
// is one byte, which limits names to 255 characters, and the 0 after it means one byte per
// character.
inline std::string BoundSheet(const std::string& name, std::uint8_t type = 0) {
  return Rec(0x0085, U32(0) + std::string(1, '\0') + std::string(1, static_cast<char>(type)) +
                         std::string(1, static_cast<char>(name.size())) + std::string(1, '\0') + name);
}
// The height of 200 is in twentieths of a point, so 10 points, and 0x0008 is the strikeout bit.
// The \x05 is the length of "Arial" and must change with the name.
inline std::string Font(bool strike) {
  return Rec(0x0031, U16(200) + U16(strike ? 0x0008 : 0) + U16(0x7FFF) + U16(400) + std::string(6, '\0') +
                         std::string(1, '\x05') + std::string(1, '\0') + "Arial");
}
inline std::string Xf(std::uint16_t font) { return Rec(0x00E0, U16(font) + std::string(18, '\0')); }
inline std::string Number(int row, int col, double v, std::uint16_t xf = 0) {
  return Rec(0x0203, U16(static_cast<std::uint16_t>(row)) + U16(static_cast<std::uint16_t>(col)) + U16(xf) + F64(v));
}
// The character count is taken from the byte count, which holds for one byte per character. UTF-8
// text with accents would be counted too long.
inline std::string Label(int row, int col, const std::string& latin1, std::uint16_t xf = 0) {
  return Rec(0x0204, U16(static_cast<std::uint16_t>(row)) + U16(static_cast<std::uint16_t>(col)) + U16(xf) +
                         U16(static_cast<std::uint16_t>(latin1.size())) + std::string(1, '\0') + latin1);
}
inline std::string WsBool(bool dialog) { return Rec(0x0081, std::string(1, dialog ? '\x10' : '\0') + '\x04'); }
// A FORMULA with a number result and its tokens.
inline std::string Formula(int row, int col, double v, const std::string& tokens, std::uint16_t options = 0) {
  // Tokens start 22 bytes into the body, after the cell, the result, the options, four zero bytes
  // and the token length.
  return Rec(0x0006, U16(static_cast<std::uint16_t>(row)) + U16(static_cast<std::uint16_t>(col)) + U16(0) + F64(v) +
                         U16(options) + U32(0) + U16(static_cast<std::uint16_t>(tokens.size())) + tokens);
}
// ptgRef / ptgArea with relative rows and columns.
inline std::string PtgRef(int row, int col) {
  // The two top bits of the column field mark row and column as relative: PtgRef(0, 1) gives 24 00
  // 00 01 C0.
  return std::string(1, '\x24') + U16(static_cast<std::uint16_t>(row)) + U16(static_cast<std::uint16_t>(col | 0xC000));
}
// Unlike PtgRef, this writes the column fields as given, so a caller that wants relative
// references adds 0xC000 to c1 and c2.
inline std::string PtgArea(int r1, int r2, std::uint16_t c1, std::uint16_t c2) {
  return std::string(1, '\x25') + U16(static_cast<std::uint16_t>(r1)) + U16(static_cast<std::uint16_t>(r2)) + U16(c1) +
         U16(c2);
}
inline std::string PtgAttrSpace(std::uint8_t kind, std::uint8_t count) {
  return std::string{'\x19', '\x40', static_cast<char>(kind), static_cast<char>(count)};
}

// Globals with one FONT set and XF list, then one worksheet per body.
inline std::string Workbook(const std::vector<std::pair<std::string, std::string>>& sheets,
                            const std::string& globalsExtra = "") {
  std::string s = Bof(0x0005);
  // BIFF font numbering leaves out index 4, so the fifth FONT record, the struck-out one, is
  // number 5.
  for (int i = 0; i < 4; ++i) s += Font(false);
  s += Font(true);  // font index 5
  // A cell with xf 0 gets a plain font and one with xf 1 the struck-out font.
  s += Xf(0) + Xf(5);
  s += globalsExtra;
  // The sheet names stand in the globals and the sheet bodies after the globals' EOF, both in the
  // order of the list, so the nth name belongs to the nth worksheet.
  for (const auto& [name, body] : sheets) s += BoundSheet(name);
  s += Eof();
  for (const auto& [name, body] : sheets) s += Bof(0x0010) + body + Eof();
  return s;
}

inline std::string XlsFile(const std::string& stream, const std::string& name = "Workbook") {
  return Formats::Testing::BuildCfb({{name, stream}}).Bytes;
}

}  // namespace Ruvex::Excel::Xls::Testing
