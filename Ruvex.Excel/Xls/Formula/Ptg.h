#pragma once
// The parsed-expression tokens of a BIFF8 formula (reverse Polish order), as
// decoded from a token array and its extra data (array constants, memory
// areas). Reference tokens keep their stored fields: a 16-bit row and a 16-bit
// column field whose low 14 bits are the column, 0x4000 marking the column
// relative and 0x8000 the row relative.

#include <cstdint>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

namespace Ruvex::Excel::Xls {

// A token array that cannot be decoded or rendered.
class XlsFormulaException : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

enum class PtgKind : std::uint8_t {
  Exp,
  Tbl,
  Add,
  Sub,
  Mul,
  Div,
  Power,
  Concat,
  Lt,
  Le,
  Eq,
  Ge,
  Gt,
  Ne,
  Isect,
  Union,
  Range,
  Uplus,
  Uminus,
  Percent,
  Paren,
  MissArg,
  Str,
  Attr,
  Err,
  Bool,
  Int,
  Num,
  Array,
  Func,
  FuncVar,
  Name,
  Ref,
  Area,
  MemArea,
  MemErr,
  MemNoMem,
  MemFunc,
  RefErr,
  AreaErr,
  RefN,
  AreaN,
  NameX,
  Ref3d,
  Area3d,
  RefErr3d,
  AreaErr3d,
};

// One value of an array constant, already in its formula text.
struct PtgArrayConstant {
  int Rows = 0;
  int Columns = 0;
  std::vector<std::string> Values;  // row by row
};

struct Ptg {
  PtgKind Kind = PtgKind::Num;
  std::uint16_t Row1 = 0, Row2 = 0;  // first and last row (a single reference uses Row1)
  std::uint16_t Col1 = 0, Col2 = 0;  // column fields with their relative flags
  std::uint16_t Ixti = 0;            // EXTERNSHEET index of 3-D tokens and ptgNameX
  std::uint16_t Index = 0;           // function index, name index, ptgAttr data word
  std::uint8_t ArgCount = 0;         // ptgFuncVar
  std::uint8_t AttrFlags = 0;        // ptgAttr
  double Number = 0;                 // ptgNum, ptgInt, ptgBool, ptgErr
  std::string Text;                  // ptgStr
  PtgArrayConstant Array;            // ptgArray

  bool IsArea() const noexcept { return Kind == PtgKind::Area || Kind == PtgKind::AreaN || Kind == PtgKind::Area3d; }
};

class PtgDecoder {
 public:
  // rgce and the extra data that follows it. Unknown tokens and truncated
  // tokens raise XlsFormulaException.
  static std::vector<Ptg> Decode(std::string_view tokens, std::string_view extra = {});
  // A shared formula's relative tokens (ptgRefN, ptgAreaN) turned into plain
  // references for the cell at (row, column).
  static std::vector<Ptg> ForCell(std::vector<Ptg> tokens, int row, int column);
  // The text of a BIFF8 error code; empty for an unknown code.
  static std::string_view ErrorText(std::uint8_t code) noexcept;
  // A string constant as formula text: in quotes, inner quotes doubled.
  static std::string Quoted(std::string_view text);
};

}  // namespace Ruvex::Excel::Xls
