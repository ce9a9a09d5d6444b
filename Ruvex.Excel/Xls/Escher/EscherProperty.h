#pragma once
// The properties of an Office drawing property table (the FOPT records of a
// shape): a 16-bit id (property number in bits 0-13, bit 14 a picture
// reference, bit 15 complex) and a 32-bit value; the data of the complex
// properties follows the table in the order of their entries, each as long as
// its value says. The table is read from the record's bytes, which stay as
// they are, so a tree with tables reads and serialises back unchanged.

#include <cstdint>
#include <optional>
#include <string_view>
#include <vector>

#include "Ruvex.Excel/Xls/Escher/EscherRecord.h"

namespace Ruvex::Excel::Xls::Escher {

namespace PropertyId {
inline constexpr std::uint16_t ShapeName = 0x0380;  // wzName, UTF-16LE
inline constexpr std::uint16_t MetroBlob = 0x03A9;  // a zip package with the shape as DrawingML
}  // namespace PropertyId

struct EscherProperty {
  std::uint16_t Id = 0;
  std::uint32_t Value = 0;
  // A complex property's data (a view into its table record's bytes); empty otherwise.
  std::string_view ComplexData;

  std::uint16_t Number() const noexcept { return Id & 0x3FFF; }
  bool IsComplex() const noexcept { return (Id & 0x8000) != 0; }
};

class EscherPropertyTable {
 public:
  // The properties of one FOPT, secondary or tertiary FOPT record, in table
  // order. A count or a complex length past the record's bytes reads what is
  // there. The views live as long as the record.
  static std::vector<EscherProperty> Read(const EscherRecord& table);
  static bool IsPropertyTable(std::uint16_t type) noexcept;
  // The value of the table's simple property of that number; none when absent.
  static std::optional<std::uint32_t> Simple(const EscherRecord& table, std::uint16_t number);
  // Sets a simple property, adding it in number order when the table lacks it;
  // `number` may carry the picture-reference bit (0x4000), which is stored with it.
  static void SetSimple(EscherRecord& table, std::uint16_t number, std::uint32_t value);
  // Replaces the data of the first complex property of that number (not an
  // array property); false when the table has none.
  static bool SetComplex(EscherRecord& table, std::uint16_t number, std::string_view data);
  // Over the tables in order and their complex properties in order, the data
  // of the first property of that number; none when there is none.
  static std::optional<std::string_view> ComplexData(const std::vector<const EscherRecord*>& tables,
                                                     std::uint16_t number);
};

}  // namespace Ruvex::Excel::Xls::Escher
