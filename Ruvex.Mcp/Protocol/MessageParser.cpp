#include "Ruvex.Mcp/Protocol/MessageParser.h"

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

// Builds the document from the parser's events, the way nlohmann's own builder
// does, and notes where each non-integer number went together with its text.
class MessageBuilder {
 public:
  Json& Root() { return root_; }
  bool TooDeep() const { return tooDeep_; }
  const std::vector<std::pair<std::string, std::string>>& Floats() const { return floats_; }

  bool null() { return Scalar(Json(nullptr)); }
  bool boolean(bool value) { return Scalar(Json(value)); }
  bool number_integer(Json::number_integer_t value) { return Scalar(Json(value)); }
  bool number_unsigned(Json::number_unsigned_t value) { return Scalar(Json(value)); }
  bool number_float(Json::number_float_t value, const Json::string_t& text) {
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
};

}  // namespace

std::variant<ParsedMessage, MessageParseError> MessageParser::Parse(std::string_view line) {
  std::string sanitized;
  if (!Core::Text::IsValidUtf8(line)) {
    sanitized = Core::Text::SanitizeUtf8(line);
    line = sanitized;
  }
  MessageBuilder builder;
  bool parsed = false;
  try {
    parsed = Json::sax_parse(line.begin(), line.end(), &builder, Json::input_format_t::json, true, false);
  } catch (const std::exception&) {
    parsed = false;
  }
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
