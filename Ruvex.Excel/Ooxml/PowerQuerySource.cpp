/*
 * Turns a custom XML item into queries in stages: a SAX pass collects the base64 text, the decoded
 * container yields its section documents, and a hand-written scanner cuts each document into
 * members. The scanner steps share no state: each takes a byte position and hands back the next
 * one, so ParseSection threads a single index through them. Strings and comments are stepped over
 * whole, which keeps delimiters inside them from ending a member.
 */
#include "Ruvex.Excel/Ooxml/PowerQuerySource.h"

#include <unicode/uchar.h>

#include <cstring>

#include "Ruvex.Core/Common/FormatException.h"
#include "Ruvex.Core/Text/Utf8.h"
#include "Ruvex.Core/Text/WhiteSpace.h"
#include "Ruvex.Excel/Errors/PackageException.h"
#include "Ruvex.Excel/Formats/Base64.h"
#include "Ruvex.Excel/Formats/ByteSource.h"
#include "Ruvex.Excel/Formats/DataMashup.h"
#include "Ruvex.Excel/Formats/FormatErrors.h"
#include "Ruvex.Excel/Formats/XmlSaxParser.h"

namespace Ruvex::Excel {

using Core::Model::PowerQuery;
using Formats::InvalidDataException;

namespace {

constexpr const char* kMashupNamespace = "http://schemas.microsoft.com/DataMashup";

// Collects the text of the root element when it is a DataMashup, and stops at
// the root of any other item: custom XML items hold other software's data
// (bibliographies, document properties), which are none of ours, well-formed
// or not.
class MashupItemHandler final : public Formats::XmlSaxHandler {
 public:
  // Must be called before parsing starts; without it a foreign item is read to its end, though
  // still not collected.
  void StopOtherItems(Formats::XmlSaxParser& parser) noexcept { parser_ = &parser; }

  void StartElement(const char* localName, const char*, const char* uri, const Formats::XmlNamespaces&,
                    const Formats::XmlAttributes&) override {
    // Only the root, met at depth 0, decides isMashup_; nested elements merely count, so that
    // EndElement brings the depth back to 0 with the root.
    if (depth_++ != 0) return;
    isMashup_ = std::strcmp(localName, "DataMashup") == 0 && uri && std::strcmp(uri, kMashupNamespace) == 0;
    if (!isMashup_ && parser_) parser_->Stop();
  }
  void EndElement() override { --depth_; }
  void Characters(std::string_view text) override {
    if (isMashup_ && depth_ > 0) text_.append(text);
  }

  bool IsMashup() const noexcept { return isMashup_; }
  const std::string& Text() const noexcept { return text_; }

 private:
  Formats::XmlSaxParser* parser_ = nullptr;
  int depth_ = 0;
  bool isMashup_ = false;
  std::string text_;
};

[[noreturn]] void Invalid(const std::string& message) { throw InvalidDataException(message); }

// A lone slash is a division sign in a formula, so only a pair that opens a comment counts.
bool IsSlashPair(std::string_view text, std::size_t i) {
  return i + 1 < text.size() && text[i] == '/' && (text[i + 1] == '/' || text[i + 1] == '*');
}

// `i` stays as it is and `next` receives the position after the code point, so a caller can look
// at a character without consuming it.
char32_t CodePointAt(std::string_view text, std::size_t i, std::size_t& next) {
  next = i;
  return Core::Text::DecodeNext(text, next);
}

// Letters, decimal digits, "_" and "." continue an identifier.
bool ContinuesIdentifier(char32_t cp) {
  // Both are punctuation by Unicode category, so the switch below would refuse them.
  if (cp == '_' || cp == '.') return true;
  switch (u_charType(static_cast<UChar32>(cp))) {
    case U_UPPERCASE_LETTER:
    case U_LOWERCASE_LETTER:
    case U_TITLECASE_LETTER:
    case U_MODIFIER_LETTER:
    case U_OTHER_LETTER:
    case U_DECIMAL_DIGIT_NUMBER:
      return true;
    default:
      return false;
  }
}

}  // namespace

// Three outcomes are kept apart: none for an item that is not ours, a list (perhaps empty) for a
// readable one, and an exception for a query container that is damaged.
std::optional<PowerQuerySource::Queries> PowerQuerySource::TryRead(Formats::ByteSource& xml) {
  MashupItemHandler handler;
  Formats::XmlSaxParser parser(xml, handler);
  handler.StopOtherItems(parser);
  try {
    parser.Parse();
  } catch (const Formats::XmlParseException&) {
    // Only a query container that is not well-formed makes the queries unreadable.
    if (handler.IsMashup()) throw;
    // The flag is still false when the error comes before any root element, so such an item counts
    // as foreign too.
    return std::nullopt;
  }
  if (!handler.IsMashup()) return std::nullopt;
  std::string binary;
  try {
    binary = Formats::Base64::Decode(Core::Text::Trim(handler.Text()));
  } catch (const Core::Common::FormatException&) {
    // The decoding error travels along as the cause.
    throw CorruptPackageException::QueryDataBroken(std::current_exception());
  }
  return ReadBinary(binary);
}

std::optional<PowerQuerySource::Queries> PowerQuerySource::TryRead(std::string_view xml) {
  Formats::MemoryByteSource source(xml);
  return TryRead(source);
}

PowerQuerySource::Queries PowerQuerySource::ReadBinary(std::string_view binary) {
  std::string_view parts;
  try {
    parts = Formats::DataMashup::PackageParts(binary);
  } catch (const Formats::BrokenDataMashupException&) {
    throw CorruptPackageException::QueryDataBroken();
  }
  Queries queries;
  // Queries of several documents are joined in document order; one unreadable document fails the
  // whole read, since nothing is caught here.
  for (const Formats::MashupDocument& document : Formats::DataMashup::FormulaDocuments(parts)) {
    for (PowerQuery& q : ParseSection(document.Text)) queries.push_back(std::move(q));
  }
  return queries;
}

// Reads an optional section header, then members up to the end of the text. In "section S;shared Q
// = 1;" the header ends at the semicolon at 9, the name Q is read at 17, the equals sign stands at
// 19 and the closing semicolon at 22, so the formula is the two bytes from 20, " 1", which ToLines
// trims to "1".
PowerQuerySource::Queries PowerQuerySource::ParseSection(std::string_view text) {
  Queries queries;
  std::size_t i = SkipTrivia(text, 0);
  if (IsKeywordAt(text, i, "section")) i = ScanToSemicolon(text, i + 7) + 1;
  while (true) {
    i = SkipTrivia(text, i);
    if (i >= text.size()) return queries;
    // Attributes in brackets come before "shared", and trivia may stand between the two, so the
    // order of these steps follows the grammar.
    if (text[i] == '[') i = SkipTrivia(text, SkipBracket(text, i));
    if (IsKeywordAt(text, i, "shared")) i = SkipTrivia(text, i + 6);
    auto [name, j] = ReadName(text, i);
    const std::size_t k = SkipTrivia(text, j);
    if (k >= text.size() || text[k] != '=') Invalid("クエリ「" + name + "」の = が見つかりません。");
    const std::size_t e = ScanToSemicolon(text, k + 1);
    // The message above still needs the name, so it is moved out only here.
    queries.emplace_back(std::move(name), ToLines(text.substr(k + 1, e - (k + 1))));
    i = e + 1;
  }
}

std::size_t PowerQuerySource::SkipTrivia(std::string_view text, std::size_t i) {
  while (i < text.size()) {
    std::size_t next;
    // White space is tested on whole code points because some of it lies outside ASCII.
    if (Core::Text::IsWhiteSpace(CodePointAt(text, i, next))) {
      i = next;
      continue;
    }
    if (text.size() - i < 2) break;
    if (At(text, i, "//")) {
      // Stops at the line break, not after it; the next round takes the break as white space.
      const std::size_t eol = text.find_first_of("\r\n", i + 2);
      i = eol == std::string_view::npos ? text.size() : eol;
    } else if (At(text, i, "/*")) {
      const std::size_t close = text.find("*/", i + 2);
      if (close == std::string_view::npos) Invalid("閉じていないコメントがあります。");
      i = close + 2;
    } else {
      break;
    }
  }
  return i;
}

// `i` must be at the opening quote. In "a""b", quotes included, the pair at 2 and 3 is skipped and
// the quote at 5 ends the string, giving 6.
std::size_t PowerQuerySource::SkipString(std::string_view text, std::size_t i) {
  for (std::size_t j = i + 1; j < text.size(); ++j) {
    if (text[j] != '"') continue;
    if (j + 1 < text.size() && text[j + 1] == '"') {
      ++j;  // an escaped quote
      continue;
    }
    return j + 1;
  }
  Invalid("閉じていない文字列があります。");
}

// Returns the position of the semicolon itself, not the one after it, so callers add 1. A quoted
// identifier such as #"a;b" needs no case of its own: the # is passed as a plain byte and the
// quote then starts a string.
std::size_t PowerQuerySource::ScanToSemicolon(std::string_view text, std::size_t i) {
  while (i < text.size()) {
    const char c = text[i];
    if (c == ';') return i;
    if (c == '"') {
      i = SkipString(text, i);
    } else if (IsSlashPair(text, i)) {
      i = SkipTrivia(text, i);
    } else {
      ++i;
    }
  }
  Invalid("メンバーの終わりの ; が見つかりません。");
}

// `i` is at the opening bracket. Nested pairs are counted, and the position after the bracket that
// closes the first one is returned.
std::size_t PowerQuerySource::SkipBracket(std::string_view text, std::size_t i) {
  int depth = 0;
  while (i < text.size()) {
    const char c = text[i];
    if (c == '"') {
      i = SkipString(text, i);
    } else if (IsSlashPair(text, i)) {
      i = SkipTrivia(text, i);
    } else {
      ++i;
      if (c == '[') {
        ++depth;
      } else if (c == ']') {
        if (depth == 1) return i;
        --depth;
      }
    }
  }
  Invalid("閉じていない [ があります。");
}

// A quoted name is returned without its marks and with doubled quotes made single, so #"a""b"
// gives a"b. A plain name runs up to white space, an equals sign or a comment, and must not be
// empty.
std::pair<std::string, std::size_t> PowerQuerySource::ReadName(std::string_view text, std::size_t i) {
  if (At(text, i, "#\"")) {
    std::string name;
    for (std::size_t j = i + 2; j < text.size(); ++j) {
      if (text[j] != '"') {
        name.push_back(text[j]);
      } else if (j + 1 < text.size() && text[j + 1] == '"') {
        name.push_back('"');
        ++j;
      } else {
        return {std::move(name), j + 1};
      }
    }
    Invalid("閉じていない引用識別子があります。");
  }
  std::size_t j = i;
  while (j < text.size()) {
    std::size_t next;
    if (Core::Text::IsWhiteSpace(CodePointAt(text, j, next)) || text[j] == '=' || IsSlashPair(text, j)) break;
    j = next;
  }
  if (j == i) Invalid("クエリ名が見つかりません。");
  return {std::string(text.substr(i, j - i)), j};
}

// The word has to end there: "shared Q" and "shared#" match, "sharedX" and "shared.x" do not. The
// end of the text also ends the word.
bool PowerQuerySource::IsKeywordAt(std::string_view text, std::size_t i, std::string_view keyword) {
  if (!At(text, i, keyword)) return false;
  const std::size_t after = i + keyword.size();
  if (after >= text.size()) return true;
  std::size_t next;
  return !ContinuesIdentifier(CodePointAt(text, after, next));
}

// The first test comes before the subtraction, which would wrap round for a position past the end.
bool PowerQuerySource::At(std::string_view text, std::size_t i, std::string_view word) {
  return i <= text.size() && text.size() - i >= word.size() && text.compare(i, word.size(), word) == 0;
}

// For "\n  let\r\n    x = 1\n" the result is "let" and "    x = 1": blank lines go at both ends
// but stay in the middle, and only the first line loses its indentation.
std::vector<std::string> PowerQuerySource::ToLines(std::string_view expression) {
  std::vector<std::string> lines;
  std::size_t start = 0;
  // Equality is let in so that a text ending in a break, or an empty one, still yields its last
  // empty line, which is dropped below.
  while (start <= expression.size()) {
    const std::size_t end = expression.find_first_of("\r\n", start);
    const std::size_t stop = end == std::string_view::npos ? expression.size() : end;
    lines.emplace_back(Core::Text::TrimEnd(expression.substr(start, stop - start)));
    if (end == std::string_view::npos) break;
    // CR LF is one break; a lone CR or LF is one too.
    start = end + ((expression[end] == '\r' && end + 1 < expression.size() && expression[end + 1] == '\n') ? 2 : 1);
  }
  auto first = lines.begin();
  while (first != lines.end() && first->empty()) ++first;
  auto last = lines.end();
  while (last != first && (last - 1)->empty()) --last;
  std::vector<std::string> out(std::make_move_iterator(first), std::make_move_iterator(last));
  if (!out.empty()) out.front() = std::string(Core::Text::TrimStart(out.front()));
  return out;
}

}  // namespace Ruvex::Excel
