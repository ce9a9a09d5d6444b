#pragma once
// The built-in functions of BIFF8 formulas by their function index: the name
// and the number of arguments. Fixed-argument calls (ptgFunc) take their count
// from here; variable calls (ptgFuncVar) store their own.

#include <cstdint>
#include <string_view>

namespace Ruvex::Excel::Xls {

struct XlsFunction {
  std::string_view Name;
  int MinArgs = 0;
  int MaxArgs = 0;
};

class XlsFunctionTable {
 public:
  // The index of a user-defined or add-in call, whose name is its first operand.
  static constexpr std::uint16_t UserDefined = 255;
  // Null for an index that names no function.
  static const XlsFunction* Find(std::uint16_t index) noexcept;
};

}  // namespace Ruvex::Excel::Xls
