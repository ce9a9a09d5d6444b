/*
 * Decides whether a sheet name can stand bare in formula text and puts it between apostrophes if
 * it can't. Format asks NeedsQuoting first and calls Quote only on a yes, while Quote by itself
 * adds the apostrophes without asking. No state is kept between calls.
 */
#include "Ruvex.Excel/Formula/SheetNameFormatter.h"

#include <cstdint>

#include "Ruvex.Core/Text/AsciiCase.h"
#include "Ruvex.Excel/Formula/FormulaScan.h"

namespace Ruvex::Excel {

namespace {

using namespace FormulaScan;

bool LooksLikeLegacyCellReference(std::string_view name) {
  std::size_t i = 0;
  std::int64_t column = 0;
  while (i < name.size() && IsAsciiLetter(static_cast<unsigned char>(name[i]))) {
    column = column * 26 + ((name[i] | 0x20) - 'a' + 1);
    // Checking after each letter stops a long name before the sum can overflow. IV gives 9 * 26 +
    // 22 = 256 and passes; IW gives 257 and isn't a reference.
    if (column > 256) return false;
    ++i;
  }
  if (i == 0 || i == name.size()) return false;
  std::int64_t row = 0;
  for (; i < name.size(); ++i) {
    if (!IsAsciiDigit(static_cast<unsigned char>(name[i]))) return false;
    row = row * 10 + (name[i] - '0');
    if (row > 65536) return false;
  }
  return row >= 1;
}

}  // namespace

bool SheetNameFormatter::NeedsQuoting(std::string_view name) {
  if (name.empty()) return false;
  if (IsDecimalDigit(At(name, 0))) return true;
  for (std::size_t i = 0; i < name.size();) {
    std::size_t len = 1;
    char32_t cp = At(name, i, &len);
    if (!(IsLetter(cp) || IsDecimalDigit(cp) || cp == '.' || cp == '_')) return true;
    i += len;
  }
  if (LooksLikeLegacyCellReference(name)) return true;
  return Core::Text::EqualsIgnoreAsciiCase(name, "TRUE") || Core::Text::EqualsIgnoreAsciiCase(name, "FALSE");
}

std::string SheetNameFormatter::Quote(std::string_view text) {
  std::string out = "'";
  for (char c : text) {
    out += c;
    if (c == '\'') out += '\'';
  }
  out += '\'';
  return out;
}

std::string SheetNameFormatter::Format(std::string_view name) {
  return NeedsQuoting(name) ? Quote(name) : std::string(name);
}

}  // namespace Ruvex::Excel
