#pragma once
// Office drawing (Escher) records as a legacy workbook stores them in its
// drawing records: an 8-byte header (version and instance, type, body length)
// and a body that is either raw bytes (an atom) or further records (a
// container, version 0xF). A parsed record keeps everything it was read from,
// the stated length and any bytes a container holds after its last child
// included, so that serialising an unchanged tree gives the very bytes it was
// parsed from; an edited tree takes its lengths from FixLengths.
//
// Hostile input is bounded: nesting deeper than MaxDepth and more than
// MaxRecords records in one stream are refused with EscherFormatException; a
// stated length past the end of the bytes reads what is there.

#include <cstddef>
#include <cstdint>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

namespace Ruvex::Excel::Xls::Escher {

// Drawing bytes that cannot be read as records.
class EscherFormatException : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

namespace RecordType {
inline constexpr std::uint16_t DggContainer = 0xF000;
inline constexpr std::uint16_t DgContainer = 0xF002;
inline constexpr std::uint16_t SpgrContainer = 0xF003;
inline constexpr std::uint16_t SpContainer = 0xF004;
inline constexpr std::uint16_t Dg = 0xF008;
inline constexpr std::uint16_t Fspgr = 0xF009;
inline constexpr std::uint16_t Fsp = 0xF00A;
inline constexpr std::uint16_t Fopt = 0xF00B;
inline constexpr std::uint16_t ClientTextbox = 0xF00D;
inline constexpr std::uint16_t ChildAnchor = 0xF00F;
inline constexpr std::uint16_t ClientAnchor = 0xF010;
inline constexpr std::uint16_t ClientData = 0xF011;
inline constexpr std::uint16_t SecondaryFopt = 0xF121;
inline constexpr std::uint16_t TertiaryFopt = 0xF122;
}  // namespace RecordType

struct EscherRecord {
  static constexpr std::size_t HeaderSize = 8;
  static constexpr int MaxDepth = 64;
  static constexpr std::size_t MaxRecords = std::size_t{1} << 20;

  std::uint16_t Options = 0;  // version in bits 0-3, instance in bits 4-15
  std::uint16_t Type = 0;
  // The body length as stored; it may pass the end of the bytes read.
  std::uint32_t StatedLength = 0;
  // An atom's body; for a container, the bytes after its last child.
  std::string Data;
  std::vector<EscherRecord> Children;

  std::uint16_t Version() const noexcept { return Options & 0x000F; }
  std::uint16_t Instance() const noexcept { return static_cast<std::uint16_t>(Options >> 4); }
  bool IsContainer() const noexcept { return Version() == 0x000F; }

  // The first child of that type, or null.
  const EscherRecord* FirstChild(std::uint16_t type) const noexcept;
  // The body length the record has now (children serialised, then Data).
  std::size_t BodySize() const noexcept;
  // Sets every stated length to the body it has (after an edit).
  void FixLengths();
  void AppendTo(std::string& out) const;
};

// The records of one drawing byte stream, in order, and the bytes after the
// last record that are too few to be one.
struct EscherStream {
  std::vector<EscherRecord> Records;
  std::string Tail;

  static EscherStream Parse(std::string_view bytes);
  std::string Serialize() const;
};

}  // namespace Ruvex::Excel::Xls::Escher
