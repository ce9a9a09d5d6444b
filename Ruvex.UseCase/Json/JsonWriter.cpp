/*
 * Turns calls for values, keys and brackets into JSON text collected in one buffer, which goes to
 * the sink whenever it reaches the chunk size. Commas come from a single flag: a value or closing
 * bracket sets it, an opening bracket or key clears it, and BeforeValue reads it before the next
 * item. There is no stack of open containers, so calls must come in document order and brackets
 * must be matched by the caller. A final Flush is needed, since the destructor does not hand on
 * what is left.
 */
#include "Ruvex.UseCase/Json/JsonWriter.h"

#include <charconv>
#include <cmath>
#include <system_error>

#include "Ruvex.Core/Common/ArgumentErrors.h"
#include "Ruvex.Core/Text/Utf8.h"

namespace Ruvex::UseCase {

namespace {

constexpr char kHexDigits[] = "0123456789ABCDEF";

void AppendUnicodeEscape(std::string& out, unsigned code) {
  out += "\\u00";
  out += kHexDigits[(code >> 4) & 0xF];
  out += kHexDigits[code & 0xF];
}

// Printable ASCII but for the quote and the backslash stands as it is in a JSON string.
bool IsPlain(unsigned char byte) { return byte >= 0x20 && byte < 0x7F && byte != '"' && byte != '\\'; }

// The C0 controls, DEL and the C1 controls are the control characters.
bool IsControl(char32_t cp) { return cp < 0x20 || (cp >= 0x7F && cp <= 0x9F); }

// The digits stand for d.ddd times ten to `exponent`. "25" with -1 needs no extra zero and gives
// "0.25"; "1" with 2 is padded to "100"; "125" with 1 is split after two digits into "12.5".
std::string FixedNotation(std::string_view digits, int exponent) {
  std::string text;
  if (exponent < 0) {
    text = "0.";
    text.append(static_cast<std::size_t>(-exponent - 1), '0');
    text += digits;
    return text;
  }
  const auto integerDigits = static_cast<std::size_t>(exponent) + 1;
  if (digits.size() <= integerDigits) {
    text = digits;
    text.append(integerDigits - digits.size(), '0');
    return text;
  }
  text = digits.substr(0, integerDigits);
  text += '.';
  text += digits.substr(integerDigits);
  return text;
}

// The exponent has at least two digits: "12" with 20 gives "1.2E+20", and "1" with -5 gives
// "1E-05". `digits` must not be empty.
std::string ExponentNotation(std::string_view digits, int exponent) {
  std::string text(1, digits[0]);
  if (digits.size() > 1) {
    text += '.';
    text += digits.substr(1);
  }
  text += exponent < 0 ? "E-" : "E+";
  const int magnitude = exponent < 0 ? -exponent : exponent;
  if (magnitude < 10) text += '0';
  text += std::to_string(magnitude);
  return text;
}

}  // namespace

JsonWriter::JsonWriter(Sink sink, std::size_t chunkSize) : sink_(std::move(sink)), chunkSize_(chunkSize) {
  // The spare 64 bytes let a short piece carry the buffer past the chunk size without a
  // reallocation before the flush.
  buffer_.reserve(chunkSize_ + 64);
}

void JsonWriter::Put(std::string_view text) {
  buffer_ += text;
  if (buffer_.size() >= chunkSize_) Flush();
}

void JsonWriter::Flush() {
  if (buffer_.empty()) return;
  // The sink sees a view of the buffer that is cleared right after, so it must copy whatever it
  // wants to keep.
  sink_(buffer_);
  buffer_.clear();
}

void JsonWriter::Raw(std::string_view json) {
  // Empty text must leave the comma flag alone, or the next value would follow a comma with
  // nothing before it.
  if (json.empty()) return;
  Put(json);
  needComma_ = true;
}

void JsonWriter::BeforeValue() {
  if (needComma_) Put(",");
  needComma_ = true;
}

void JsonWriter::BeginObject() {
  BeforeValue();
  Put("{");
  needComma_ = false;
}

void JsonWriter::EndObject() {
  Put("}");
  needComma_ = true;
}

void JsonWriter::BeginArray() {
  BeforeValue();
  Put("[");
  needComma_ = false;
}

void JsonWriter::EndArray() {
  Put("]");
  needComma_ = true;
}

void JsonWriter::Key(std::string_view name) {
  // The comma that separates members goes before the key; clearing the flag afterwards keeps one
  // from landing between the colon and the value.
  BeforeValue();
  PutQuoted(name);
  Put(":");
  needComma_ = false;
}

void JsonWriter::Null() {
  BeforeValue();
  Put("null");
}

void JsonWriter::Bool(bool value) {
  BeforeValue();
  Put(value ? "true" : "false");
}

void JsonWriter::Integer(std::int64_t value) {
  BeforeValue();
  // The longest 64-bit value, the minimum, takes 20 characters with its sign, so to_chars cannot
  // run out of room.
  char digits[24];
  const auto end = std::to_chars(digits, digits + sizeof digits, value).ptr;
  Put(std::string_view(digits, static_cast<std::size_t>(end - digits)));
}

void JsonWriter::Number(double value) {
  // Checked ahead of BeforeValue so that a rejected number leaves no stray comma behind.
  if (!std::isfinite(value)) throw Core::Common::ArgumentException("value", "JSON has no form for NaN or infinity.");
  BeforeValue();
  Put(NumberText(value));
}

void JsonWriter::String(std::string_view value) {
  BeforeValue();
  PutQuoted(value);
}

void JsonWriter::PutQuoted(std::string_view text) {
  // Straight into the buffer, runs of plain characters at once; handed on
  // after the closing quote as one Put of the whole would.
  std::string& out = buffer_;
  out += '"';
  std::size_t pos = 0;
  while (pos < text.size()) {
    std::size_t plain = pos;
    while (plain < text.size() && IsPlain(static_cast<unsigned char>(text[plain]))) ++plain;
    out.append(text.data() + pos, plain - pos);
    pos = plain;
    if (pos == text.size()) break;
    const auto byte = static_cast<unsigned char>(text[pos]);
    if (byte == '"' || byte == '\\') {
      out += '\\';
      out += static_cast<char>(byte);
      ++pos;
      continue;
    }
    // DecodeNext moves `pos` past the character, so `pos - start` is the number of bytes it took.
    const std::size_t start = pos;
    const char32_t cp = Core::Text::DecodeNext(text, pos);
    switch (cp) {
      case U'\n':
        out += "\\n";
        continue;
      case U'\r':
        out += "\\r";
        continue;
      case U'\t':
        out += "\\t";
        continue;
      case U'\b':
        out += "\\b";
        continue;
      case U'\f':
        out += "\\f";
        continue;
      default:
        break;
    }
    // A replacement character that took one byte stands for an invalid byte and is written out as
    // U+FFFD. A genuine U+FFFD takes three bytes in UTF-8 and is copied like any other character.
    if (IsControl(cp))
      AppendUnicodeEscape(out, static_cast<unsigned>(cp));
    else if (cp == Core::Text::ReplacementCharacter && pos - start == 1)
      Core::Text::AppendUtf8(out, cp);
    else
      out.append(text.substr(start, pos - start));
  }
  out += '"';
  if (buffer_.size() >= chunkSize_) Flush();
}

std::string JsonWriter::NumberText(double value) {
  // Negative zero compares equal to zero, so its sign has to be read from the sign bit.
  if (value == 0) return std::signbit(value) ? "-0" : "0";
  char buffer[64];
  const auto result = std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::scientific);
  const std::string_view scientific(buffer, static_cast<std::size_t>(result.ptr - buffer));
  // "-d.ddde+XX": split into sign, significant digits and decimal exponent.
  const bool negative = scientific.front() == '-';
  // For 0.25 the text is "2.5e-01", which yields the digits "25" and the exponent -1.
  const std::size_t e = scientific.find('e');
  std::string digits;
  for (const char c : scientific.substr(negative ? 1 : 0, e - (negative ? 1 : 0)))
    if (c != '.') digits += c;
  int exponent = 0;
  const std::string_view exponentText = scientific.substr(e + 1);
  // from_chars does not accept a leading plus sign, so it is skipped; a minus is left for it to
  // parse.
  std::from_chars(exponentText.data() + (exponentText.front() == '+' ? 1 : 0),
                  exponentText.data() + exponentText.size(), exponent);
  // 1e14 is still written as 100000000000000, while 1e15 becomes 1E+15.
  const bool fixed = exponent > -5 && exponent < 15;
  return (negative ? "-" : "") + (fixed ? FixedNotation(digits, exponent) : ExponentNotation(digits, exponent));
}

std::string JsonText(const std::function<void(JsonWriter&)>& write) {
  std::string text;
  JsonWriter writer([&](std::string_view chunk) { text += chunk; });
  write(writer);
  // Without this, text shorter than one chunk would never reach the string.
  writer.Flush();
  return text;
}

}  // namespace Ruvex::UseCase
