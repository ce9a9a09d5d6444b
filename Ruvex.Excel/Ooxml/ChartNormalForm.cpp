/*
 * Brings chart texts, references and numbers into one spelling. The functions share no state and
 * can be called in any order; the chart parsers join their results, for instance FormatNumber and
 * QuoteLiteral items into a literal list.
 */
#include "Ruvex.Excel/Ooxml/ChartNormalForm.h"

#include "Ruvex.Core/Text/WhiteSpace.h"
#include "Ruvex.Excel/Ooxml/NumericText.h"
#include "Ruvex.Excel/Ooxml/OoxmlParts.h"

namespace Ruvex::Excel {

std::optional<std::string> ChartNormalForm::Normalize(const std::optional<std::string>& text) {
  if (!text) return std::nullopt;
  std::string unified;
  unified.reserve(text->size());
  for (std::size_t i = 0; i < text->size(); ++i) {
    const char c = (*text)[i];
    if (c != '\r') {
      unified.push_back(c);
    } else {
      unified.push_back('\n');
      // Takes the LF of a CR LF pair along, so "a\r\nb" gets one line break but "a\r\rb" two.
      if (i + 1 < text->size() && (*text)[i + 1] == '\n') ++i;
    }
  }
  const std::string_view trimmed = Core::Text::Trim(unified);
  if (trimmed.empty()) return std::nullopt;
  return std::string(trimmed);
}

std::string ChartNormalForm::Formula(const Formats::XmlElement& formula) {
  return "=" + OoxmlParts::TextValue(formula, false);
}

std::string ChartNormalForm::FormatNumber(double value) { return NumericText::Shortest(value); }

std::string ChartNormalForm::QuoteLiteral(std::string_view text) {
  std::string out = "\"";
  for (char c : text) {
    // A quote goes out twice.
    if (c == '"') out.push_back('"');
    out.push_back(c);
  }
  out.push_back('"');
  return out;
}

}  // namespace Ruvex::Excel
