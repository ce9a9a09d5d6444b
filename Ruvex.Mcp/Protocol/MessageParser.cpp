#include "Ruvex.Mcp/Protocol/MessageParser.h"

#include <charconv>
#include <limits>
#include <map>
#include <optional>
#include <system_error>
#include <utility>
#include <vector>

#include "Ruvex.Core/Text/Utf8.h"

namespace Ruvex::Mcp {

namespace {

// Escapes a member name as one token of a JSON pointer.
std::string PointerToken(std::string_view name) {
  std::string token;
  token.reserve(name.size());
  for (const char c : name) {
    if (c == '~')
      token += "~0";
    else if (c == '/')
      token += "~1";
    else
      token += c;
  }
  return token;
}

// The numbers of a line, by their place among all its numbers, that are too
// large for a double, with their text. JSON sets no limit to a number, but
// nlohmann refuses such a line whole; it is read again with a stand-in for
// each of them, so that the request still gets its answer (a refusal of that
// one argument) instead of a parse error that names no request.
using OverflowingNumbers = std::map<std::size_t, std::string>;

// The length of the JSON number at the start of `text`, 0 when there is none.
std::size_t NumberLength(std::string_view text) {
  std::size_t i = 0;
  const auto digits = [&] {
    const std::size_t from = i;
    while (i < text.size() && text[i] >= '0' && text[i] <= '9') ++i;
    return i > from;
  };
  if (i < text.size() && text[i] == '-') ++i;
  if (i < text.size() && text[i] == '0')
    ++i;
  else if (!digits())
    return 0;
  if (i < text.size() && text[i] == '.') {
    ++i;
    if (!digits()) return 0;
  }
  if (i < text.size() && (text[i] == 'e' || text[i] == 'E')) {
    ++i;
    if (i < text.size() && (text[i] == '+' || text[i] == '-')) ++i;
    if (!digits()) return 0;
  }
  return i;
}

// True for a number beyond a double's range (not for one that only comes
// close to zero, which reads as 0).
bool Overflows(std::string_view number) {
  double value = 0;
  if (std::from_chars(number.data(), number.data() + number.size(), value).ec != std::errc::result_out_of_range)
    return false;
  return number.find_first_of("123456789") < number.find_first_of(".eE");
}

// Calls `visit(start, length)` for each number of the line outside strings, in order.
template <class Visit>
void ForEachNumber(std::string_view line, Visit visit) {
  for (std::size_t i = 0; i < line.size();) {
    const char c = line[i];
    if (c == '"') {
      for (++i; i < line.size() && line[i] != '"'; ++i)
        if (line[i] == '\\') ++i;
      ++i;
      continue;
    }
    const std::size_t length = (c == '-' || (c >= '0' && c <= '9')) ? NumberLength(line.substr(i)) : 0;
    if (length == 0) {
      ++i;
      continue;
    }
    visit(i, length);
    i += length;
  }
}

// The numbers of the line too large for a double, by their place among all its numbers.
OverflowingNumbers FindOverflowingNumbers(std::string_view line) {
  OverflowingNumbers found;
  std::size_t ordinal = 0;
  ForEachNumber(line, [&](std::size_t start, std::size_t length) {
    const std::string_view number = line.substr(start, length);
    if (Overflows(number)) found.emplace(ordinal, std::string(number));
    ++ordinal;
  });
  return found;
}

// The line with a finite stand-in for each number too large for a double.
std::string WithStandIns(std::string_view line) {
  std::string out;
  out.reserve(line.size());
  std::size_t copied = 0;
  ForEachNumber(line, [&](std::size_t start, std::size_t length) {
    if (!Overflows(line.substr(start, length))) return;
    out.append(line.substr(copied, start - copied));
    out += "0.0";
    copied = start + length;
  });
  out.append(line.substr(copied));
  return out;
}

// Builds the document from the parser's events, the way nlohmann's own builder
// does, and notes where each non-integer number went together with its text.
class MessageBuilder {
 public:
  explicit MessageBuilder(const OverflowingNumbers* overflowing = nullptr) : overflowing_(overflowing) {}

  Json& Root() { return root_; }
  bool TooDeep() const { return tooDeep_; }
  const std::vector<std::pair<std::string, std::string>>& Floats() const { return floats_; }

  bool null() { return Scalar(Json(nullptr)); }
  bool boolean(bool value) { return Scalar(Json(value)); }
  bool number_integer(Json::number_integer_t value) {
    ++numbers_;
    return Scalar(Json(value));
  }
  bool number_unsigned(Json::number_unsigned_t value) {
    ++numbers_;
    return Scalar(Json(value));
  }
  bool number_float(Json::number_float_t value, const Json::string_t& text) {
    const std::size_t ordinal = numbers_++;
    if (overflowing_ != nullptr) {
      if (const auto found = overflowing_->find(ordinal); found != overflowing_->end()) {
        floats_.emplace_back(PointerOfNext(), found->second);
        const double infinity = std::numeric_limits<double>::infinity();
        return Scalar(Json(found->second.front() == '-' ? -infinity : infinity));
      }
    }
    floats_.emplace_back(PointerOfNext(), text);
    return Scalar(Json(value));
  }
  bool string(Json::string_t& value) { return Scalar(Json(std::move(value))); }
  bool binary(Json::binary_t&) { return false; }

  bool start_object(std::size_t) { return Open(Json::object()); }
  bool start_array(std::size_t) { return Open(Json::array()); }
  bool key(Json::string_t& name) {
    key_ = name;
    slot_ = &(*stack_.back())[name];
    return true;
  }
  bool end_object() { return Close(); }
  bool end_array() { return Close(); }

  bool parse_error(std::size_t, const std::string&, const Json::exception&) { return false; }

 private:
  std::string TokenOfNext() const {
    if (stack_.empty()) return {};
    const Json& top = *stack_.back();
    return top.is_array() ? std::to_string(top.size()) : PointerToken(key_);
  }

  std::string PointerOfNext() const {
    std::string pointer;
    for (const std::string& token : tokens_) pointer += "/" + token;
    if (!stack_.empty()) pointer += "/" + TokenOfNext();
    return pointer;
  }

  Json* Place(Json&& value) {
    if (stack_.empty()) {
      root_ = std::move(value);
      return &root_;
    }
    Json& top = *stack_.back();
    if (top.is_array()) {
      top.push_back(std::move(value));
      return &top.back();
    }
    *slot_ = std::move(value);
    return slot_;
  }

  bool Scalar(Json&& value) {
    Place(std::move(value));
    return true;
  }

  bool Open(Json&& container) {
    if (stack_.size() >= static_cast<std::size_t>(MessageParser::MaxDepth)) {
      tooDeep_ = true;
      return false;
    }
    std::string token = TokenOfNext();
    const bool nested = !stack_.empty();
    stack_.push_back(Place(std::move(container)));
    if (nested) tokens_.push_back(std::move(token));
    return true;
  }

  bool Close() {
    // Every open container but the root has its token: closing a nested one drops it.
    stack_.pop_back();
    if (!tokens_.empty()) tokens_.pop_back();
    return true;
  }

  Json root_;
  std::vector<Json*> stack_;
  std::vector<std::string> tokens_;  // the pointer tokens of the open containers below the root
  Json* slot_ = nullptr;
  std::string key_;
  bool tooDeep_ = false;
  std::vector<std::pair<std::string, std::string>> floats_;
  const OverflowingNumbers* overflowing_;
  std::size_t numbers_ = 0;
};

bool SaxParse(std::string_view line, MessageBuilder& builder) {
  try {
    return Json::sax_parse(line.begin(), line.end(), &builder, Json::input_format_t::json, true, false);
  } catch (const std::exception&) {
    return false;
  }
}

}  // namespace

std::variant<ParsedMessage, MessageParseError> MessageParser::Parse(std::string_view line) {
  std::string sanitized;
  if (!Core::Text::IsValidUtf8(line)) {
    sanitized = Core::Text::SanitizeUtf8(line);
    line = sanitized;
  }
  MessageBuilder first;
  std::optional<OverflowingNumbers> overflowing;
  std::optional<MessageBuilder> second;
  bool parsed = SaxParse(line, first);
  if (!parsed && !first.TooDeep()) {
    overflowing = FindOverflowingNumbers(line);
    if (!overflowing->empty()) {
      second.emplace(&*overflowing);
      parsed = SaxParse(WithStandIns(line), *second);
    }
  }
  MessageBuilder& builder = second ? *second : first;
  if (!parsed)
    return MessageParseError{builder.TooDeep() ? "the message nests deeper than " + std::to_string(MaxDepth) + " levels"
                                               : "the message is not valid JSON"};

  ParsedMessage message{std::move(builder.Root()), {}};
  for (const auto& [pointer, text] : builder.Floats()) {
    try {
      const Json& node = message.Document.at(Json::json_pointer(pointer));
      if (node.is_number_float()) message.Numbers.Add(&node, text);
    } catch (const std::exception&) {
      // A later member of the same name replaced the number: nothing to keep.
    }
  }
  return message;
}

}  // namespace Ruvex::Mcp
