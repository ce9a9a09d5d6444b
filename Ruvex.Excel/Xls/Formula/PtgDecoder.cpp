/*
 * Decodes the binary tokens of a BIFF8 formula into a flat list that keeps their stored order.
 * Decode moves two cursors: one over the tokens and one over the extra data, from which only array
 * constants and memory areas take bytes. Nothing but order links the extra data to its tokens, so
 * each such token must consume exactly its share. Both cursors check the bytes left before every
 * read, so truncated input ends in an exception. ForCell is a separate step that callers apply to
 * decoded tokens of a shared formula.
 */
#include <cstring>

#include "Ruvex.Excel/Formats/LittleEndian.h"
#include "Ruvex.Excel/Ooxml/NumericText.h"
#include "Ruvex.Excel/Xls/Formula/Ptg.h"
#include "Ruvex.Excel/Xls/Records/BiffFragments.h"

namespace Ruvex::Excel::Xls {

namespace {

class TokenBytes {
 public:
  explicit TokenBytes(std::string_view b) : b_(b) {}
  bool AtEnd() const noexcept { return p_ >= b_.size(); }
  // Each advance of `p_` follows a successful check, so `p_` never passes the end and the
  // subtraction cannot wrap around.
  void Need(std::size_t n) const {
    if (b_.size() - p_ < n) throw XlsFormulaException("formula tokens end inside a token");
  }
  std::uint8_t U8() {
    Need(1);
    return static_cast<std::uint8_t>(b_[p_++]);
  }
  std::uint16_t U16() {
    Need(2);
    const std::uint16_t v = Formats::LoadU16(b_, p_);
    p_ += 2;
    return v;
  }
  double F64() {
    Need(8);
    const std::uint64_t bits = Formats::LoadU64(b_, p_);
    p_ += 8;
    double v;
    std::memcpy(&v, &bits, sizeof v);
    return v;
  }
  void Skip(std::size_t n) {
    Need(n);
    p_ += n;
  }
  // `count` is in characters: 5 of them take 10 bytes with the high-byte flag and 5 without it,
  // where each byte is one Latin-1 character.
  std::string Characters(std::size_t count, bool highByte) {
    Need(count * (highByte ? 2 : 1));
    std::string out;
    if (highByte) {
      out = Utf16LeToUtf8(b_.substr(p_, count * 2));
      p_ += count * 2;
    } else {
      AppendLatin1(out, b_.substr(p_, count));
      p_ += count;
    }
    return out;
  }

 private:
  std::string_view b_;
  std::size_t p_ = 0;
};

// The extra data of ptgArray: column and row counts, then the values.
void ReadArray(TokenBytes& extra, PtgArrayConstant& array) {
  // Both counts are stored less one, so a stored 2 means 3 columns and an array is never empty.
  array.Columns = extra.U8() + 1;
  array.Rows = extra.U16() + 1;
  const std::size_t count = static_cast<std::size_t>(array.Columns) * static_cast<std::size_t>(array.Rows);
  // Each value takes at least four bytes, so a count larger than the data ends in an exception
  // once the bytes run out.
  for (std::size_t i = 0; i < count; ++i) {
    const std::uint8_t type = extra.U8();
    switch (type) {
      case 0x00:
        // An empty value still fills 8 bytes, and it adds an empty text so that later values keep
        // their row and column position.
        extra.Skip(8);
        array.Values.emplace_back();
        break;
      case 0x01:
        array.Values.push_back(NumericText::Shortest(extra.F64()));
        break;
      case 0x02: {
        // Strings are the one value type here without a fixed size: a 16-bit length, a flag byte,
        // then the characters with no padding.
        const std::uint16_t n = extra.U16();
        const std::uint8_t flags = extra.U8();
        array.Values.push_back(PtgDecoder::Quoted(extra.Characters(n, (flags & 0x01) != 0)));
        break;
      }
      case 0x04: {
        const std::uint8_t b = extra.U8();
        // The value is one byte, padded to the same 8 bytes a number takes.
        extra.Skip(7);
        array.Values.emplace_back(b ? "TRUE" : "FALSE");
        break;
      }
      case 0x10: {
        const std::uint8_t code = extra.U8();
        extra.Skip(7);
        // An unknown error code gives an empty text here, not an exception.
        array.Values.emplace_back(PtgDecoder::ErrorText(code));
        break;
      }
      default:
        throw XlsFormulaException("unknown value type in an array constant");
    }
  }
}

}  // namespace

std::string PtgDecoder::Quoted(std::string_view text) {
  std::string out = "\"";
  for (char c : text) {
    // The text a"b comes out as "a""b".
    if (c == '"') out += '"';
    out += c;
  }
  out += '"';
  return out;
}

std::string_view PtgDecoder::ErrorText(std::uint8_t code) noexcept {
  switch (code) {
    case 0x00:
      return "#NULL!";
    case 0x07:
      return "#DIV/0!";
    case 0x0F:
      return "#VALUE!";
    case 0x17:
      return "#REF!";
    case 0x1D:
      return "#NAME?";
    case 0x24:
      return "#NUM!";
    case 0x2A:
      return "#N/A";
    default:
      return {};
  }
}

std::vector<Ptg> PtgDecoder::Decode(std::string_view tokens, std::string_view extraBytes) {
  TokenBytes in(tokens);
  TokenBytes extra(extraBytes);
  std::vector<Ptg> out;
  while (!in.AtEnd()) {
    const std::uint8_t id = in.U8();
    Ptg t;
    // Ids below 0x20 have a single form each. From 0x20 up, the low five bits name the token and
    // the bits above them give its operand class, which is why the second switch masks the id.
    if (id < 0x20) {
      switch (id) {
        case 0x01:
        case 0x02:
          t.Kind = id == 0x01 ? PtgKind::Exp : PtgKind::Tbl;
          t.Row1 = in.U16();
          t.Col1 = in.U16();
          break;
        case 0x03:
          t.Kind = PtgKind::Add;
          break;
        case 0x04:
          t.Kind = PtgKind::Sub;
          break;
        case 0x05:
          t.Kind = PtgKind::Mul;
          break;
        case 0x06:
          t.Kind = PtgKind::Div;
          break;
        case 0x07:
          t.Kind = PtgKind::Power;
          break;
        case 0x08:
          t.Kind = PtgKind::Concat;
          break;
        case 0x09:
          t.Kind = PtgKind::Lt;
          break;
        case 0x0A:
          t.Kind = PtgKind::Le;
          break;
        case 0x0B:
          t.Kind = PtgKind::Eq;
          break;
        case 0x0C:
          t.Kind = PtgKind::Ge;
          break;
        case 0x0D:
          t.Kind = PtgKind::Gt;
          break;
        case 0x0E:
          t.Kind = PtgKind::Ne;
          break;
        case 0x0F:
          t.Kind = PtgKind::Isect;
          break;
        case 0x10:
          t.Kind = PtgKind::Union;
          break;
        case 0x11:
          t.Kind = PtgKind::Range;
          break;
        case 0x12:
          t.Kind = PtgKind::Uplus;
          break;
        case 0x13:
          t.Kind = PtgKind::Uminus;
          break;
        case 0x14:
          t.Kind = PtgKind::Percent;
          break;
        case 0x15:
          t.Kind = PtgKind::Paren;
          break;
        case 0x16:
          t.Kind = PtgKind::MissArg;
          break;
        case 0x17: {
          t.Kind = PtgKind::Str;
          // The length is a single byte, so a string token holds at most 255 characters.
          const std::uint8_t n = in.U8();
          const std::uint8_t flags = in.U8();
          t.Text = in.Characters(n, (flags & 0x01) != 0);
          break;
        }
        case 0x19: {
          t.Kind = PtgKind::Attr;
          t.AttrFlags = in.U8();
          // Index must be read before the jump table, as it gives the table's size: 3 choices skip
          // (3 + 1) * 2 = 8 bytes.
          t.Index = in.U16();
          // An optimised CHOOSE carries its jump table: one offset per choice and one more.
          if (t.AttrFlags & 0x04) in.Skip((static_cast<std::size_t>(t.Index) + 1) * 2);
          break;
        }
        case 0x1C:
          t.Kind = PtgKind::Err;
          // Number keeps the raw error code; ErrorText turns it into text.
          t.Number = in.U8();
          break;
        case 0x1D:
          t.Kind = PtgKind::Bool;
          t.Number = in.U8();
          break;
        case 0x1E:
          t.Kind = PtgKind::Int;
          t.Number = in.U16();
          break;
        case 0x1F:
          t.Kind = PtgKind::Num;
          t.Number = in.F64();
          break;
        // A token's length follows from its id alone, so after an unknown id there is no way to
        // find the next token.
        default:
          throw XlsFormulaException("unsupported formula token " + std::to_string(id));
      }
      out.push_back(std::move(t));
      continue;
    }
    switch (id & 0x1F) {
      case 0x00:
        t.Kind = PtgKind::Array;
        // The token itself holds only 7 filler bytes; the dimensions and values come from the
        // extra data.
        in.Skip(7);
        ReadArray(extra, t.Array);
        break;
      case 0x01:
        t.Kind = PtgKind::Func;
        t.Index = in.U16();
        break;
      case 0x02:
        t.Kind = PtgKind::FuncVar;
        // The top bit is not part of the argument count: 0x83 means 3 arguments.
        t.ArgCount = in.U8() & 0x7F;
        t.Index = in.U16();
        break;
      case 0x03:
        t.Kind = PtgKind::Name;
        t.Index = in.U16();
        in.Skip(2);
        break;
      case 0x04:
      case 0x0A:
      case 0x0C:
        t.Kind = (id & 0x1F) == 0x04 ? PtgKind::Ref : (id & 0x1F) == 0x0A ? PtgKind::RefErr : PtgKind::RefN;
        // Both ends get the same cell, so ForCell can shift single references and areas with the
        // same steps.
        t.Row1 = t.Row2 = in.U16();
        t.Col1 = t.Col2 = in.U16();
        break;
      case 0x05:
      case 0x0B:
      case 0x0D:
        t.Kind = (id & 0x1F) == 0x05 ? PtgKind::Area : (id & 0x1F) == 0x0B ? PtgKind::AreaErr : PtgKind::AreaN;
        // Both rows are stored before both columns, not cell by cell.
        t.Row1 = in.U16();
        t.Row2 = in.U16();
        t.Col1 = in.U16();
        t.Col2 = in.U16();
        break;
      case 0x06:
      case 0x07:
      case 0x08: {
        t.Kind = (id & 0x1F) == 0x06 ? PtgKind::MemArea : (id & 0x1F) == 0x07 ? PtgKind::MemErr : PtgKind::MemNoMem;
        // Only the token's own fields are passed over; whatever follows them is decoded as
        // ordinary tokens.
        in.Skip(6);
        if (t.Kind == PtgKind::MemArea) {
          // The areas the memory token stands for: a count and 8 bytes each.
          const std::uint16_t n = extra.U16();
          // The areas are not kept, but must be consumed, or a later array constant would start
          // reading in the middle of them. A count of 2 skips 16 bytes.
          extra.Skip(static_cast<std::size_t>(n) * 8);
        }
        break;
      }
      case 0x09:
        t.Kind = PtgKind::MemFunc;
        in.Skip(2);
        break;
      case 0x19:
        t.Kind = PtgKind::NameX;
        t.Ixti = in.U16();
        t.Index = in.U16();
        in.Skip(2);
        break;
      case 0x1A:
      case 0x1C:
        t.Kind = (id & 0x1F) == 0x1A ? PtgKind::Ref3d : PtgKind::RefErr3d;
        // The 3-D forms are the plain ones with a sheet index in front.
        t.Ixti = in.U16();
        t.Row1 = t.Row2 = in.U16();
        t.Col1 = t.Col2 = in.U16();
        break;
      case 0x1B:
      case 0x1D:
        t.Kind = (id & 0x1F) == 0x1B ? PtgKind::Area3d : PtgKind::AreaErr3d;
        t.Ixti = in.U16();
        t.Row1 = in.U16();
        t.Row2 = in.U16();
        t.Col1 = in.U16();
        t.Col2 = in.U16();
        break;
      default:
        throw XlsFormulaException("unsupported formula token " + std::to_string(id));
    }
    out.push_back(std::move(t));
  }
  return out;
}

std::vector<Ptg> PtgDecoder::ForCell(std::vector<Ptg> tokens, int row, int column) {
  auto shiftRow = [&](std::uint16_t field, std::uint16_t colField) -> std::uint16_t {
    // The row's relative flag sits in the column field, so the row cannot be resolved from its own
    // field alone.
    if (!(colField & 0x8000)) return field;
    // Offsets wrap at 65536 rows, which makes large values negative: row 4 with 0xFFFE (-2) gives
    // 65538 & 0xFFFF = 2.
    return static_cast<std::uint16_t>((row + field) & 0xFFFF);
  };
  auto shiftCol = [&](std::uint16_t field) -> std::uint16_t {
    if (!(field & 0x4000)) return field;
    // The column offset is the low byte, read modulo the 256 columns.
    const int c = (column + (field & 0xFF)) & 0xFF;
    // The flags stay in the field, so the result still tells relative from absolute: column 3 with
    // 0xC0FF (-1) becomes 0xC002.
    return static_cast<std::uint16_t>((field & 0xC000) | c);
  };
  for (Ptg& t : tokens) {
    if (t.Kind != PtgKind::RefN && t.Kind != PtgKind::AreaN) continue;
    t.Row1 = shiftRow(t.Row1, t.Col1);
    t.Row2 = shiftRow(t.Row2, t.Col2);
    t.Col1 = shiftCol(t.Col1);
    t.Col2 = shiftCol(t.Col2);
    // With the kind changed, a second pass would leave the token alone instead of shifting it
    // twice.
    t.Kind = t.Kind == PtgKind::RefN ? PtgKind::Ref : PtgKind::Area;
  }
  return tokens;
}

}  // namespace Ruvex::Excel::Xls
