/*
 * Turns short format descriptions into shared, immutable cell formats and renders them as the XML
 * pieces of a spreadsheet style sheet. Parse reads the text into Fields, and Intern keeps one Data
 * for each distinct set of them, so equal formats share a pointer. The XML methods read that Data
 * and change nothing; colours in fonts, fills and borders all go through ColorXml, which passes
 * theme tints on to Tint. A changed format is made by copying the Fields and interning the copy.
 */
#include "Ruvex.Excel/Report/CellFormat.h"

#include <charconv>
#include <memory>
#include <mutex>
#include <unordered_map>
#include <utility>

#include "Ruvex.Core/Common/FormatException.h"
#include "Ruvex.Excel/Report/Markup.h"
#include "Ruvex.Excel/Report/NumberText.h"

namespace Ruvex::Excel::Report {

namespace {

using Ruvex::Core::Common::FormatException;

constexpr std::string_view kNumFmtKey = "numFmt=";

std::string Attr(std::string_view value) { return Markup::Escape(value); }

bool IsTrue(std::string_view value) { return value == "1" || value == "true"; }

// Writes the fields in a fixed order, so the order of the tokens in the source text does not
// matter: "vertical=center bold" becomes "bold vertical=center". The number format goes last
// because Parse reads everything after "numFmt=" as its value.
std::string DescribeFields(const CellFormat::Fields& f) {
  std::string text;
  auto add = [&](std::string_view token) {
    if (!text.empty()) text += ' ';
    text += token;
  };
  auto addValue = [&](std::string_view key, const CellFormat::OptText& value) {
    if (!value) return;
    if (!text.empty()) text += ' ';
    text += key;
    text += '=';
    text += *value;
  };
  if (f.Bold) add("bold");
  if (f.Underline) add("underline");
  if (f.Strike) add("strike");
  addValue("color", f.Color);
  addValue("size", f.Size);
  addValue("fill", f.Fill);
  addValue("left", f.Left);
  addValue("right", f.Right);
  addValue("top", f.Top);
  addValue("bottom", f.Bottom);
  addValue("horizontal", f.Horizontal);
  addValue("vertical", f.Vertical);
  if (f.Wrap) add("wrapText=1");
  if (f.Shrink) add("shrinkToFit=1");
  addValue("numFmt", f.NumFmt);
  return text;
}

// A side reads "style" or "style:colour": "thin:FF0000" gives a thin red line, and "thin" alone
// takes the automatic colour. A side that is not set still gets an empty element.
void AppendSide(std::string& out, std::string_view element, const CellFormat::OptText& side) {
  if (!side) {
    out += '<';
    out += element;
    out += "/>";
    return;
  }
  std::string_view value = *side;
  std::string_view style = value;
  std::string_view colour = "auto";
  if (const auto colon = value.find(':'); colon != std::string_view::npos) {
    style = value.substr(0, colon);
    colour = value.substr(colon + 1);
  }
  out += '<';
  out += element;
  out += " style=\"";
  out += Attr(style);
  out += "\">";
  out += CellFormat::ColorXml(colour, "color");
  out += "</";
  out += element;
  out += '>';
}

}  // namespace

// Entries are never removed, so the returned pointer stays valid as formats come and go. The mutex
// covers both search and insertion; otherwise two threads could each add the same format.
const CellFormat::Data* CellFormat::Intern(Fields fields) {
  // Keyed by the canonical text, and checked member by member, so that two
  // formats whose values hold spaces can never be taken for one another.
  static std::mutex mutex;
  static std::unordered_multimap<std::string, std::unique_ptr<const Data>> formats;
  std::string describe = DescribeFields(fields);
  const std::lock_guard lock(mutex);
  const auto [from, to] = formats.equal_range(describe);
  for (auto it = from; it != to; ++it) {
    if (it->second->fields == fields) return it->second.get();
  }
  // The text is copied here because it is moved into the map as the key just after; the raw
  // pointer is likewise taken before its owner moves.
  auto data = std::make_unique<const Data>(Data{std::move(fields), describe});
  const Data* interned = data.get();
  formats.emplace(std::move(describe), std::move(data));
  return interned;
}

CellFormat::CellFormat() {
  // Interned once, so later default formats need neither the lock nor the lookup.
  static const Data* const kDefault = Intern(Fields{});
  data_ = kDefault;
}

CellFormat::CellFormat(Fields fields) : data_(Intern(std::move(fields))) {}

CellFormat CellFormat::Parse(std::string_view text) {
  Fields f;
  std::string_view tokens = text;
  // The number format is cut off first because it may hold spaces: "bold numFmt=yyyy/m/d h:mm"
  // leaves "bold " to be split and keeps "yyyy/m/d h:mm" whole. It must therefore come last in the
  // text.
  if (const auto at = text.find(kNumFmtKey); at != std::string_view::npos) {
    f.NumFmt = std::string(text.substr(at + kNumFmtKey.size()));
    tokens = text.substr(0, at);
  }
  std::size_t pos = 0;
  while (pos < tokens.size()) {
    std::size_t end = tokens.find(' ', pos);
    if (end == std::string_view::npos) end = tokens.size();
    const std::string_view token = tokens.substr(pos, end - pos);
    pos = end + 1;
    // Repeated or trailing spaces yield empty tokens, which are skipped.
    if (token.empty()) continue;
    const auto eq = token.find('=');
    // Without an equals sign eq is npos, so the key is the whole token and the value is empty.
    const std::string_view key = token.substr(0, eq);
    const std::string value(eq == std::string_view::npos ? std::string_view{} : token.substr(eq + 1));
    if (key == "bold") {
      f.Bold = true;
    } else if (key == "underline") {
      f.Underline = true;
    } else if (key == "strike") {
      f.Strike = true;
    } else if (key == "color") {
      // theme1 is stored as no colour, so "bold color=theme1" and "bold" become the same interned
      // format and FontXml writes no colour for either.
      f.Color = value == "theme1" ? OptText{} : OptText{value};
    } else if (key == "size") {
      f.Size = value;
    } else if (key == "fill") {
      f.Fill = value;
    } else if (key == "left") {
      f.Left = value;
    } else if (key == "right") {
      f.Right = value;
    } else if (key == "top") {
      f.Top = value;
    } else if (key == "bottom") {
      f.Bottom = value;
    } else if (key == "horizontal") {
      f.Horizontal = value;
    } else if (key == "vertical") {
      f.Vertical = value;
    } else if (key == "wrapText") {
      f.Wrap = IsTrue(value);
    } else if (key == "shrinkToFit") {
      f.Shrink = IsTrue(value);
    } else {
      // An unknown key is an error rather than ignored; the message carries both the token and the
      // whole description.
      throw FormatException("セルの書式の記述が読めません: '" + std::string(token) + "'（" + std::string(text) + "）");
    }
  }
  return CellFormat(std::move(f));
}

std::string CellFormat::FontXml() const {
  const Fields& f = Get();
  std::string out = "<font>";
  if (f.Bold) out += "<b/>";
  if (f.Strike) out += "<strike/>";
  if (f.Underline) out += "<u/>";
  out += "<sz val=\"";
  // A format without a size is written with 11.
  out += f.Size ? Attr(*f.Size) : "11";
  out += "\"/>";
  if (f.Color) out += ColorXml(*f.Color, "color");
  out += "<name val=\"Yu Gothic\"/><family val=\"2\"/><scheme val=\"minor\"/></font>";
  return out;
}

std::string CellFormat::FillXml() const {
  // An empty result means that the format has no fill; BorderXml reports a format without borders
  // the same way.
  if (!Get().Fill) return {};
  return "<fill><patternFill patternType=\"solid\">" + ColorXml(*Get().Fill, "fgColor") +
         "<bgColor indexed=\"64\"/></patternFill></fill>";
}

std::string CellFormat::BorderXml() const {
  const Fields& f = Get();
  // One set side is enough for the whole element, in which the other sides then appear empty.
  if (!f.Left && !f.Right && !f.Top && !f.Bottom) return {};
  std::string out = "<border>";
  AppendSide(out, "left", f.Left);
  AppendSide(out, "right", f.Right);
  AppendSide(out, "top", f.Top);
  AppendSide(out, "bottom", f.Bottom);
  out += "<diagonal/></border>";
  return out;
}

std::string CellFormat::AlignmentXml() const {
  const Fields& f = Get();
  std::string out = "<alignment";
  if (f.Horizontal) out += " horizontal=\"" + Attr(*f.Horizontal) + "\"";
  // Vertical alignment is written even when the format sets none, with center as the default.
  out += " vertical=\"" + (f.Vertical ? Attr(*f.Vertical) : std::string("center")) + "\"";
  if (f.Wrap) out += " wrapText=\"1\"";
  if (f.Shrink) out += " shrinkToFit=\"1\"";
  out += "/>";
  return out;
}

// Reads four notations: "auto", "theme4~0.4" (theme 4 with a tint), "indexed64", and otherwise RGB
// digits, which get FF in front for full opacity, so "FF0000" becomes "FFFF0000". The prefixes
// cannot be mistaken for RGB, as no hex digit is a "t" or an "i".
std::string CellFormat::ColorXml(std::string_view value, std::string_view element) {
  std::string out = "<" + std::string(element);
  if (value == "auto") {
    out += " auto=\"1\"";
  } else if (value.starts_with("theme")) {
    const std::string_view rest = value.substr(5);
    if (const auto tilde = rest.find('~'); tilde != std::string_view::npos) {
      out += " theme=\"" + Attr(rest.substr(0, tilde)) + "\" tint=\"" + Attr(Tint(rest.substr(tilde + 1))) + "\"";
    } else {
      out += " theme=\"" + Attr(rest) + "\"";
    }
  } else if (value.starts_with("indexed")) {
    out += " indexed=\"" + Attr(value.substr(7)) + "\"";
  } else {
    out += " rgb=\"FF" + Attr(value) + "\"";
  }
  return out + "/>";
}

std::string CellFormat::Tint(std::string_view text) {
  // These five tints have fixed long forms, so "0.4" is written as 0.39997558519241921; other
  // values are parsed and written by NumberText.
  if (text == "0.8") return "0.79998168889431442";
  if (text == "0.6") return "0.59999389629810485";
  if (text == "0.4") return "0.39997558519241921";
  if (text == "-0.25") return "-0.249977111117893";
  if (text == "-0.5") return "-0.499984740745262";
  std::string_view number = text;
  while (!number.empty() && (number.front() == ' ' || number.front() == '\t')) number.remove_prefix(1);
  while (!number.empty() && (number.back() == ' ' || number.back() == '\t')) number.remove_suffix(1);
  // from_chars accepts no leading plus, so it is dropped here. "+-1" keeps its plus and is
  // rejected below.
  if (number.size() > 1 && number.front() == '+' && number[1] != '-') number.remove_prefix(1);
  double value = 0;
  const auto [ptr, ec] = std::from_chars(number.data(), number.data() + number.size(), value);
  // The whole text must be a number: "0.3x" stops at the "x" and throws.
  if (number.empty() || ec != std::errc{} || ptr != number.data() + number.size()) {
    throw FormatException("The input string '" + std::string(text) + "' was not in a correct format.");
  }
  return NumberText(value);
}

std::string CellFormat::ToString() const {
  const Fields& f = Get();
  auto b = [](bool v) { return v ? "True" : "False"; };
  // An unset value prints as nothing, so the text does not tell it from an empty one.
  auto t = [](const OptText& v) { return v ? *v : std::string(); };
  return std::string("CellFormat { Bold = ") + b(f.Bold) + ", Underline = " + b(f.Underline) +
         ", Strike = " + b(f.Strike) + ", Color = " + t(f.Color) + ", Size = " + t(f.Size) + ", Fill = " + t(f.Fill) +
         ", Left = " + t(f.Left) + ", Right = " + t(f.Right) + ", Top = " + t(f.Top) + ", Bottom = " + t(f.Bottom) +
         ", Horizontal = " + t(f.Horizontal) + ", Vertical = " + t(f.Vertical) + ", Wrap = " + b(f.Wrap) +
         ", Shrink = " + b(f.Shrink) + ", NumFmt = " + t(f.NumFmt) + " }";
}

CellFormat CellFormat::WithUnderline(bool underline) const {
  if (Get().Underline == underline) return *this;
  // Data is shared by every equal format, so the change is made on a copy of the fields; switching
  // the underline back leads to the first Data again.
  Fields f = Get();
  f.Underline = underline;
  return CellFormat(std::move(f));
}

}  // namespace Ruvex::Excel::Report
