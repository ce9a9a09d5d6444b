/*
 * Turns JSON text with comments and trailing commas into a tree of values and writes such a tree
 * back as indented text. The reader moves a single position through the text, and each parsing
 * step leaves it just behind what it consumed, which is also how an error finds its line and
 * column. Scalars and member names are held twice, as the raw token for writing and as decoded
 * text for lookups, so an edit leaves the spelling of untouched values alone. The writer never
 * re-encodes: it copies raw tokens and adds only the layout.
 */
#include "RuvexGui/Services/AiIntegration/JsoncDocument.h"

#include <cstdint>

#include "Ruvex.Core/Text/Utf8.h"

namespace Ruvex::Gui::AiIntegration {

namespace {

int HexDigit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

bool IsDigit(char c) { return c >= '0' && c <= '9'; }

}  // namespace

// Recursive descent over the text; the depth cap keeps hostile nesting off the stack.
class JsoncReader {
 public:
  explicit JsoncReader(std::string_view text) : text_(text) {
    if (text_.substr(0, 3) == "\xEF\xBB\xBF") pos_ = 3;
  }

  JsoncValue Document() {
    SkipBlank();
    JsoncValue root = Value(0);
    SkipBlank();
    if (pos_ < text_.size()) Fail("unexpected text after the end of the document");
    return root;
  }

 private:
  // Recounts from the start of the text, so pos_ must stand at the fault when this is called.
  // UTF-8 continuation bytes are passed over, so a two-byte "é" counts as one column.
  [[noreturn]] void Fail(std::string_view what) const {
    std::size_t line = 1, column = 1;
    for (std::size_t i = 0; i < pos_ && i < text_.size(); ++i) {
      if (text_[i] == '\n') {
        ++line;
        column = 1;
      } else if ((static_cast<unsigned char>(text_[i]) & 0xC0) != 0x80) {
        ++column;
      }
    }
    throw JsonConfigError("Invalid JSON: " + std::string(what) + " (line " + std::to_string(line) + ", column " +
                          std::to_string(column) + ").");
  }

  bool AtEnd() const { return pos_ >= text_.size(); }
  // The zero at the end matches no bracket, comma or digit, so callers run into their own error
  // branch and do not read past the text.
  char Peek() const { return AtEnd() ? '\0' : text_[pos_]; }

  void SkipBlank() {
    while (!AtEnd()) {
      const char c = text_[pos_];
      if (c == ' ' || c == '\t' || c == '\n' || c == '\r') {
        ++pos_;
      } else if (c == '/' && pos_ + 1 < text_.size() && text_[pos_ + 1] == '/') {
        while (!AtEnd() && text_[pos_] != '\n') ++pos_;
      } else if (c == '/' && pos_ + 1 < text_.size() && text_[pos_ + 1] == '*') {
        const std::size_t end = text_.find("*/", pos_ + 2);
        if (end == std::string_view::npos) Fail("unterminated comment");
        pos_ = end + 2;
      } else {
        return;
      }
    }
  }

  // The depth is the number of containers already open around this value. The root has 0, so 64
  // nested containers are accepted and the 65th is refused.
  JsoncValue Value(int depth) {
    if (AtEnd()) Fail("unexpected end of the text");
    const char c = Peek();
    if (c == '{' || c == '[') {
      if (depth >= JsoncDocument::MaxDepth) Fail("nesting deeper than 64 levels");
      return c == '{' ? Object(depth + 1) : Array(depth + 1);
    }
    JsoncValue value;
    const std::size_t start = pos_;
    if (c == '"') {
      value.decoded_ = String();
      value.kind_ = JsoncValue::Kind::String;
    } else if (c == '-' || IsDigit(c)) {
      Number();
      value.kind_ = JsoncValue::Kind::Number;
    } else {
      // Only the beginning is compared: "trueish" is read as true, and the caller then fails on
      // the "i" that follows.
      for (std::string_view literal : {"true", "false", "null"}) {
        if (text_.substr(pos_, literal.size()) == literal) {
          pos_ += literal.size();
          value.kind_ = JsoncValue::Kind::Literal;
          value.raw_ = std::string(literal);
          return value;
        }
      }
      Fail("unexpected character");
    }
    value.raw_ = std::string(text_.substr(start, pos_ - start));
    return value;
  }

  JsoncValue Object(int depth) {
    JsoncValue object = JsoncValue::NewObject();
    ++pos_;
    SkipBlank();
    // Tested again after a comma, which is what admits a trailing one. "{,}" still fails, since a
    // comma is no member name.
    while (Peek() != '}') {
      if (Peek() != '"') Fail("expected a member name");
      const std::size_t start = pos_;
      std::string name = String();
      std::string rawName(text_.substr(start, pos_ - start));
      if (object.Find(name) != nullptr) Fail("member name \"" + name + "\" appears twice");
      SkipBlank();
      if (Peek() != ':') Fail("expected ':'");
      ++pos_;
      SkipBlank();
      auto value = std::make_unique<JsoncValue>(Value(depth));
      object.members_.push_back({std::move(name), std::move(rawName), std::move(value)});
      SkipBlank();
      if (Peek() == ',') {
        ++pos_;
        SkipBlank();
        continue;
      }
      if (Peek() != '}') Fail("expected ',' or '}'");
    }
    ++pos_;
    return object;
  }

  JsoncValue Array(int depth) {
    JsoncValue array;
    array.kind_ = JsoncValue::Kind::Array;
    ++pos_;
    SkipBlank();
    // As in Object, a comma may be followed directly by the closing bracket.
    while (Peek() != ']') {
      array.items_.push_back(Value(depth));
      SkipBlank();
      if (Peek() == ',') {
        ++pos_;
        SkipBlank();
        continue;
      }
      if (Peek() != ']') Fail("expected ',' or ']'");
    }
    ++pos_;
    return array;
  }

  // Checks the form and moves on without converting, so a number of any size is accepted and
  // cannot overflow. Of "01" only the 0 is consumed, and the caller then fails on the 1.
  void Number() {
    if (Peek() == '-') ++pos_;
    if (Peek() == '0') {
      ++pos_;
    } else if (IsDigit(Peek())) {
      while (IsDigit(Peek())) ++pos_;
    } else {
      Fail("invalid number");
    }
    if (Peek() == '.') {
      ++pos_;
      if (!IsDigit(Peek())) Fail("invalid number");
      while (IsDigit(Peek())) ++pos_;
    }
    if (Peek() == 'e' || Peek() == 'E') {
      ++pos_;
      if (Peek() == '+' || Peek() == '-') ++pos_;
      if (!IsDigit(Peek())) Fail("invalid number");
      while (IsDigit(Peek())) ++pos_;
    }
  }

  std::uint32_t Hex4() {
    if (pos_ + 4 > text_.size()) Fail("invalid \\u escape");
    std::uint32_t value = 0;
    for (int i = 0; i < 4; ++i) {
      const int digit = HexDigit(text_[pos_++]);
      if (digit < 0) Fail("invalid \\u escape");
      value = value * 16 + static_cast<std::uint32_t>(digit);
    }
    return value;
  }

  // Reads a string literal at the quotation mark and gives its decoded text.
  std::string String() {
    ++pos_;
    std::string out;
    while (true) {
      if (AtEnd()) Fail("unterminated string");
      const char c = text_[pos_];
      if (c == '"') {
        ++pos_;
        return out;
      }
      if (static_cast<unsigned char>(c) < 0x20) Fail("control character in a string");
      if (static_cast<unsigned char>(c) >= 0x80) {
        // Kept byte for byte when written back, so it must be whole UTF-8:
        // anything else would go into the file as it came.
        std::size_t next = pos_;
        // The decoder reports bad bytes as the replacement character, which a file may also
        // contain in its own right. Its proper encoding, EF BF BD, is therefore let through.
        if (Core::Text::DecodeNext(text_, next) == Core::Text::ReplacementCharacter &&
            text_.substr(pos_, 3) != "\xEF\xBF\xBD")
          Fail("invalid UTF-8 in a string");
        out.append(text_.substr(pos_, next - pos_));
        pos_ = next;
        continue;
      }
      if (c != '\\') {
        out += c;
        ++pos_;
        continue;
      }
      ++pos_;
      // If the text ends after the backslash this is the zero character, which lands in the
      // default branch.
      const char e = Peek();
      ++pos_;
      switch (e) {
        case '"':
        case '\\':
        case '/':
          out += e;
          break;
        case 'b':
          out += '\b';
          break;
        case 'f':
          out += '\f';
          break;
        case 'n':
          out += '\n';
          break;
        case 'r':
          out += '\r';
          break;
        case 't':
          out += '\t';
          break;
        case 'u': {
          char32_t cp = Hex4();
          if (cp >= 0xD800 && cp <= 0xDBFF && text_.substr(pos_, 2) == "\\u") {
            // Remembered so that a second escape that is no low surrogate is read again as a
            // character of its own. A true pair is combined: D83D and DE00 give 0x10000 + 0xF400 +
            // 0x200 = 0x1F600.
            const std::size_t back = pos_;
            pos_ += 2;
            const std::uint32_t low = Hex4();
            if (low >= 0xDC00 && low <= 0xDFFF)
              cp = 0x10000 + ((cp - 0xD800) << 10) + (low - 0xDC00);
            else
              pos_ = back;
          }
          // A surrogate left without its partner is no character and becomes U+FFFD, in the
          // decoded text only; the raw token keeps the escape.
          out += Core::Text::FromCodePoints(std::u32string(1, cp >= 0xD800 && cp <= 0xDFFF ? char32_t{0xFFFD} : cp));
          break;
        }
        default:
          // Steps back onto the offending character so that the error names its column.
          --pos_;
          Fail("invalid escape in a string");
      }
    }
  }

  std::string_view text_;
  std::size_t pos_ = 0;
};

namespace {

void NewLine(int level, std::string& out) {
  out += '\n';
  out.append(static_cast<std::size_t>(level) * 2, ' ');
}

}  // namespace

JsoncValue JsoncValue::NewObject() {
  JsoncValue value;
  value.kind_ = Kind::Object;
  return value;
}

JsoncValue JsoncValue::NewString(std::string_view text) {
  JsoncValue value;
  value.kind_ = Kind::String;
  // Both forms must be set together: the writer uses the raw one, StringValue the decoded one.
  value.raw_ = JsoncDocument::Quote(text);
  value.decoded_ = std::string(text);
  return value;
}

std::string JsoncValue::StringValue() const {
  if (kind_ != Kind::String) throw JsonConfigError("The value is not a string.");
  return decoded_;
}

// Matches decoded names in order. Values of other kinds have no members and so give null.
JsoncValue* JsoncValue::Find(std::string_view name) {
  for (auto& member : members_)
    if (member.Name == name) return member.Value.get();
  return nullptr;
}

// The cast is sound because the other overload changes nothing.
const JsoncValue* JsoncValue::Find(std::string_view name) const { return const_cast<JsoncValue*>(this)->Find(name); }

// The kind is not checked, so call it on objects only: the writer ignores members of other kinds.
// An existing member keeps its place and the spelling of its name.
JsoncValue& JsoncValue::Set(std::string_view name, JsoncValue value) {
  if (JsoncValue* existing = Find(name)) {
    *existing = std::move(value);
    return *existing;
  }
  members_.push_back({std::string(name), JsoncDocument::Quote(name), std::make_unique<JsoncValue>(std::move(value))});
  // Each value has its own allocation, so this reference survives later additions, though not the
  // member's removal.
  return *members_.back().Value;
}

bool JsoncValue::Remove(std::string_view name) {
  for (auto it = members_.begin(); it != members_.end(); ++it) {
    if (it->Name == name) {
      members_.erase(it);
      return true;
    }
  }
  return false;
}

JsoncValue JsoncDocument::Parse(std::string_view text) { return JsoncReader(text).Document(); }

std::string JsoncDocument::Quote(std::string_view text) {
  static constexpr char Hex[] = "0123456789abcdef";
  std::string out = "\"";
  for (const char c : text) {
    switch (c) {
      case '"':
        out += "\\\"";
        break;
      case '\\':
        out += "\\\\";
        break;
      case '\b':
        out += "\\b";
        break;
      case '\f':
        out += "\\f";
        break;
      case '\n':
        out += "\\n";
        break;
      case '\r':
        out += "\\r";
        break;
      case '\t':
        out += "\\t";
        break;
      default:
        if (static_cast<unsigned char>(c) < 0x20) {
          out += "\\u00";
          out += Hex[(c >> 4) & 0xF];
          out += Hex[c & 0xF];
        } else {
          out += c;
        }
    }
  }
  return out + "\"";
}

void JsoncDocument::WriteValue(const JsoncValue& value, int level, std::string& out) {
  switch (value.kind_) {
    case JsoncValue::Kind::Object:
      // An empty object stays on one line; otherwise each member gets a line one level deeper and
      // the closing brace returns to this level.
      if (value.members_.empty()) {
        out += "{}";
        return;
      }
      out += '{';
      for (std::size_t i = 0; i < value.members_.size(); ++i) {
        if (i > 0) out += ',';
        NewLine(level + 1, out);
        out += value.members_[i].RawName;
        out += ": ";
        WriteValue(*value.members_[i].Value, level + 1, out);
      }
      NewLine(level, out);
      out += '}';
      return;
    case JsoncValue::Kind::Array:
      if (value.items_.empty()) {
        out += "[]";
        return;
      }
      out += '[';
      for (std::size_t i = 0; i < value.items_.size(); ++i) {
        if (i > 0) out += ',';
        NewLine(level + 1, out);
        WriteValue(value.items_[i], level + 1, out);
      }
      NewLine(level, out);
      out += ']';
      return;
    // Strings, numbers and literals alike go out as their raw token.
    default:
      out += value.raw_;
  }
}

std::string JsoncDocument::Write(const JsoncValue& value) {
  std::string out;
  WriteValue(value, 0, out);
  return out;
}

}  // namespace Ruvex::Gui::AiIntegration
