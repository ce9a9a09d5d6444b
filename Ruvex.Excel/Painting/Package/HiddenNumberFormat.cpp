/*
 * Cuts a number-format code into its sections and fills the blank ones among the first four with a
 * visible format. Reveal drives it: Split makes the sections, Brackets and IsCondition tell
 * whether a condition is in play, IsEmpty picks the blank ones, and the pieces are joined again
 * with semicolons. No state is kept between calls.
 */
#include "Ruvex.Excel/Painting/Package/HiddenNumberFormat.h"

#include "Ruvex.Excel/Painting/Package/FormatCodeScan.h"

namespace Ruvex::Excel {

using FormatCodeScan::TokenKind;

std::vector<std::string> HiddenNumberFormat::Split(std::string_view formatCode) {
  std::vector<std::string> sections(1);
  for (std::size_t pos = 0; pos < formatCode.size();) {
    FormatCodeScan::Token t = FormatCodeScan::Next(formatCode, pos);
    pos += t.Text.size();
    // A semicolon inside a longer token stays in its section. An empty code still gives one
    // section, an empty one.
    if (t.Kind == TokenKind::Char && t.Text == ";") {
      sections.emplace_back();
    } else {
      sections.back().append(t.Text);
    }
  }
  return sections;
}

bool HiddenNumberFormat::IsEmpty(std::string_view section) {
  bool onlySpace = true;
  for (std::size_t i = 0; i < section.size(); ++i) {
    char c = section[i];
    if (c == '"') return false;
    if (c == '[') {
      std::size_t close = section.find(']', i + 1);
      // An unclosed bracket ends the scan, and the verdict rests on what came before it.
      if (close == std::string_view::npos) break;
      i = close;
      continue;
    }
    if (c != ' ' && c != '\t' && c != '\r' && c != '\n' && c != '\v' && c != '\f') onlySpace = false;
  }
  return onlySpace;
}

std::vector<std::string> HiddenNumberFormat::Brackets(std::string_view section) {
  std::vector<std::string> out;
  for (std::size_t pos = 0; pos < section.size();) {
    FormatCodeScan::Token t = FormatCodeScan::Next(section, pos);
    pos += t.Text.size();
    if (!t.Closed) break;
    if (t.Kind == TokenKind::Bracket) out.emplace_back(t.Text.substr(1, t.Text.size() - 2));
  }
  return out;
}

bool HiddenNumberFormat::IsCondition(std::string_view bracketText) {
  return !bracketText.empty() && (bracketText[0] == '<' || bracketText[0] == '=' || bracketText[0] == '>');
}

std::optional<std::string> HiddenNumberFormat::Reveal(std::string_view formatCode) {
  std::vector<std::string> sections = Split(formatCode);
  bool conditional = false;
  for (const std::string& s : sections) {
    for (const std::string& b : Brackets(s)) conditional = conditional || IsCondition(b);
  }
  bool replaced = false;
  for (std::size_t i = 0; i < sections.size() && i < 4; ++i) {
    if (!IsEmpty(sections[i])) continue;
    std::string revealed;
    for (const std::string& b : Brackets(sections[i])) revealed += "[" + b + "]";
    // The second section normally takes negative numbers and Excel adds no sign there, so the
    // minus is written out: ";;;" becomes "General;\-General;General;@". Once a section has a
    // condition, the second need not mean negative, so it gets no minus.
    if (i == 1) {
      revealed += conditional ? "General" : "\\-General";
    } else if (i == 3) {
      revealed += "@";
    } else {
      revealed += "General";
    }
    sections[i] = std::move(revealed);
    replaced = true;
  }
  if (!replaced) return std::nullopt;
  std::string out;
  for (std::size_t i = 0; i < sections.size(); ++i) {
    if (i > 0) out += ';';
    out += sections[i];
  }
  return out;
}

}  // namespace Ruvex::Excel
