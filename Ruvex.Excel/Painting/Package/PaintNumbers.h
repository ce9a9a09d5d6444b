#pragma once
// Numbers in the attributes the painter reads and writes: integers as the
// workbook applications parse them, floating-point numbers in the invariant
// form (white space around, a sign, a decimal point, an exponent), and new
// numbers in their shortest round-trip text ("9", "1.75").

#include <optional>
#include <string>
#include <string_view>

namespace Ruvex::Excel::PaintNumbers {

std::optional<int> ParseInt(std::string_view text) noexcept;
std::optional<int> ParseInt(const std::string* text) noexcept;
std::optional<double> ParseDouble(std::string_view text) noexcept;
std::optional<double> ParseDouble(const std::string* text) noexcept;
std::string Format(double value);

}  // namespace Ruvex::Excel::PaintNumbers
