#pragma once
// One record of a BIFF8 stream as the record reader hands it out: its id, its
// body and the bodies of the CONTINUE records that followed it. The views point
// into the stream the reader was given and live as long as it does.

#include <cstddef>
#include <cstdint>
#include <span>
#include <stdexcept>
#include <string>
#include <string_view>

namespace Ruvex::Excel::Xls {

// A record that cannot be read as its type says: too short, a count past its
// body, bytes left over, or a header whose length passes the end of the stream.
class XlsRecordException : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
  // The failure of one record, named as the user may be told it (RecordName).
  XlsRecordException(const std::string& message, std::string record)
      : std::runtime_error(message + ": " + record), record_(std::move(record)) {}
  // The damaged record's name; empty when the failure names none.
  const std::string& Record() const noexcept { return record_; }

  // "Workbook: 0x0085 @ 1234": the stream, the record's id and the offset of its header.
  static std::string RecordName(std::string_view stream, std::uint16_t sid, std::size_t offset);

 private:
  std::string record_;
};

namespace Sid {
inline constexpr std::uint16_t Formula = 0x0006;
inline constexpr std::uint16_t Eof = 0x000A;
inline constexpr std::uint16_t ExternSheet = 0x0017;
inline constexpr std::uint16_t Name = 0x0018;
inline constexpr std::uint16_t Note = 0x001C;
inline constexpr std::uint16_t DateMode = 0x0022;
inline constexpr std::uint16_t ExternName = 0x0023;
inline constexpr std::uint16_t FilePass = 0x002F;
inline constexpr std::uint16_t Font = 0x0031;
inline constexpr std::uint16_t Continue = 0x003C;
inline constexpr std::uint16_t Obj = 0x005D;
inline constexpr std::uint16_t WsBool = 0x0081;
inline constexpr std::uint16_t BoundSheet = 0x0085;
inline constexpr std::uint16_t WriteProt = 0x0086;
inline constexpr std::uint16_t MulRk = 0x00BD;
inline constexpr std::uint16_t InterfaceHdr = 0x00E1;
inline constexpr std::uint16_t Xf = 0x00E0;
inline constexpr std::uint16_t Sst = 0x00FC;
inline constexpr std::uint16_t LabelSst = 0x00FD;
inline constexpr std::uint16_t Qsi = 0x01AD;
inline constexpr std::uint16_t SupBook = 0x01AE;
inline constexpr std::uint16_t Txo = 0x01B6;
inline constexpr std::uint16_t HLink = 0x01B8;
inline constexpr std::uint16_t Number = 0x0203;
inline constexpr std::uint16_t Label = 0x0204;
inline constexpr std::uint16_t BoolErr = 0x0205;
inline constexpr std::uint16_t String = 0x0207;
inline constexpr std::uint16_t Array = 0x0221;
inline constexpr std::uint16_t Table = 0x0236;
inline constexpr std::uint16_t Rk = 0x027E;
inline constexpr std::uint16_t OldFormula = 0x0406;
inline constexpr std::uint16_t ShrFmla = 0x04BC;
inline constexpr std::uint16_t HLinkTooltip = 0x0800;
inline constexpr std::uint16_t Bof = 0x0809;
// Records the workbook writer edits or rebuilds.
inline constexpr std::uint16_t Window1 = 0x003D;
inline constexpr std::uint16_t Pane = 0x0041;
inline constexpr std::uint16_t Selection = 0x001D;
inline constexpr std::uint16_t DefColWidth = 0x0055;
inline constexpr std::uint16_t StandardWidth = 0x0099;
inline constexpr std::uint16_t MsoDrawing = 0x00EC;
inline constexpr std::uint16_t ColInfo = 0x007D;
inline constexpr std::uint16_t Palette = 0x0092;
inline constexpr std::uint16_t MulBlank = 0x00BE;
inline constexpr std::uint16_t RString = 0x00D6;
inline constexpr std::uint16_t DbCell = 0x00D7;
inline constexpr std::uint16_t Dimensions = 0x0200;
inline constexpr std::uint16_t Blank = 0x0201;
inline constexpr std::uint16_t Row = 0x0208;
inline constexpr std::uint16_t Index = 0x020B;
inline constexpr std::uint16_t DefaultRowHeight = 0x0225;
inline constexpr std::uint16_t Window2 = 0x023E;
inline constexpr std::uint16_t Style = 0x0293;
inline constexpr std::uint16_t Format = 0x041E;
inline constexpr std::uint16_t SheetExt = 0x0862;
inline constexpr std::uint16_t StyleExt = 0x0892;
inline constexpr std::uint16_t TableStyles = 0x088E;
inline constexpr std::uint16_t TableStyle = 0x088F;
inline constexpr std::uint16_t TableStyleElement = 0x0890;
// Ids the repair pass gives records that cannot be read, so that they arrive as unknown records.
inline constexpr std::uint16_t RepairedFont = 0x7F31;
inline constexpr std::uint16_t RepairedObj = 0x7F5D;
inline constexpr std::uint16_t RepairedInterfaceHdr = 0x7FE1;
}  // namespace Sid

// Object types of an OBJ record's common data (ftCmo).
namespace ObjType {
inline constexpr std::uint16_t Chart = 0x05;
inline constexpr std::uint16_t Comment = 0x19;
}  // namespace ObjType

// The longest body a BIFF8 record may have.
inline constexpr std::size_t MaxRecordBody = 8224;

struct BiffRecord {
  std::uint16_t Sid = 0;
  std::string_view Body;
  // Bodies of the CONTINUE records that followed, in order.
  std::span<const std::string_view> Continues;
  // Offset of the record header in the stream.
  std::size_t Offset = 0;

  // The 4-byte header and the body (without continuations), as stored.
  std::string Serialized() const;
  // Body and continuations joined.
  std::string Joined() const;
};

}  // namespace Ruvex::Excel::Xls
