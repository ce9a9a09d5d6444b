#pragma once
// The normal form in which chart texts are held, so that charts read from
// packages and from legacy workbooks compare alike: plain text with line ends
// unified and trimmed, references as "=" and their formula, literal lists as
// "{1,2.5}" or "{\"a\",\"b\"}".

#include <optional>
#include <string>
#include <string_view>

#include "Ruvex.Excel/Formats/XmlElement.h"

namespace Ruvex::Excel {

class ChartNormalForm {
 public:
  // CR LF and lone CR become LF, white space is trimmed; empty gives none.
  static std::optional<std::string> Normalize(const std::optional<std::string>& text);
  // "=" and the formula element's text.
  static std::string Formula(const Formats::XmlElement& formula);
  // "0" for zero, else the shortest round-trip text.
  static std::string FormatNumber(double value);
  // The text in double quotes, inner quotes doubled.
  static std::string QuoteLiteral(std::string_view text);
};

}  // namespace Ruvex::Excel
