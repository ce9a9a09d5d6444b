#pragma once
// Builds Office drawing (Escher) bytes for tests: atoms and containers, the
// shape records a legacy sheet's drawing holds, and a sheet's whole drawing.

#include <cstdint>
#include <string>

#include "Ruvex.Excel/Xls/Escher/EscherRecord.h"
#include "Ruvex.Excel/tests/Xls/BiffTestBuilder.h"

namespace Ruvex::Excel::Xls::Escher::Testing {

using Xls::Testing::U16;
using Xls::Testing::U32;

inline std::string Record(std::uint16_t type, const std::string& body, std::uint16_t instance = 0,
                          std::uint16_t version = 0) {
  return U16(static_cast<std::uint16_t>(version | (instance << 4))) + U16(type) +
         U32(static_cast<std::uint32_t>(body.size())) + body;
}
inline std::string Box(std::uint16_t type, const std::string& children) { return Record(type, children, 0, 0xF); }
inline std::string Fsp(int shapeType, std::uint32_t id) {
  return Record(RecordType::Fsp, U32(id) + U32(0x0A00), static_cast<std::uint16_t>(shapeType), 2);
}
inline std::string Anchor(std::uint16_t row, std::uint16_t column) {
  return Record(RecordType::ClientAnchor, U16(2) + U16(column) + U16(0) + U16(row) + U16(0) +
                                              U16(static_cast<std::uint16_t>(column + 2)) + U16(0) +
                                              U16(static_cast<std::uint16_t>(row + 2)) + U16(0));
}
inline std::string ClientData() { return Record(RecordType::ClientData, ""); }
inline std::string Utf16(const std::string& ascii) {
  std::string out;
  for (char c : ascii) out += std::string{c, '\0'};
  return out;
}
// A property table with the shape's name and, when given, an Office 2007 blob.
inline std::string Fopt(const std::string& name, const std::string& blob = "") {
  const std::string wz = Utf16(name) + std::string(2, '\0');
  std::string entries = U16(0x8380) + U32(static_cast<std::uint32_t>(wz.size()));
  std::string data = wz;
  std::uint16_t count = 1;
  if (!blob.empty()) {
    entries += U16(0x83A9) + U32(static_cast<std::uint32_t>(blob.size()));
    data += blob;
    ++count;
  }
  return Record(RecordType::Fopt, entries + data, count, 3);
}
inline std::string Shape(int shapeType, std::uint32_t id, const std::string& extra) {
  return Box(RecordType::SpContainer, Fsp(shapeType, id) + extra + ClientData());
}
// The drawing of a sheet: its group of everything with the patriarch shape first.
inline std::string SheetDrawing(const std::string& shapes) {
  const std::string patriarch =
      Box(RecordType::SpContainer, Record(RecordType::Fspgr, std::string(16, '\0'), 0, 1) + Fsp(0, 1024));
  return Box(RecordType::DgContainer,
             Record(RecordType::Dg, U32(3) + U32(1030), 1) + Box(RecordType::SpgrContainer, patriarch + shapes));
}

}  // namespace Ruvex::Excel::Xls::Escher::Testing
