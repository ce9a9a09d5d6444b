/*
 * Checks the JSON arguments of a tool call against a JSON schema and words the first problem found
 * as a Japanese message; no value means the arguments fit. Value is the centre: it resolves
 * references, reads the allowed types and looks for one that matches. For objects and arrays it
 * hands over to Object and Array, which call Value again for their members with a longer path, so
 * a message names the exact place. The checker's settings decide whether keys ignore case and
 * whether numbers may arrive as strings.
 */
#include <charconv>
#include <cmath>
#include <cstdint>

#include "Ruvex.Core/Text/CaseFolding.h"
#include "Ruvex.Mcp/ToolArguments.h"

namespace Ruvex::Mcp {

namespace {

// Bounds a chain of references, so that a schema whose references form a circle cannot loop
// forever.
constexpr int MaxReferences = 16;

std::string JoinedWith(const std::vector<std::string>& items, std::string_view separator) {
  std::string text;
  for (std::size_t i = 0; i < items.size(); ++i) {
    if (i > 0) text += separator;
    text += items[i];
  }
  return text;
}

// std::from_chars takes a leading minus but no plus, so a plus has to go before parsing.
std::string_view WithoutPlus(std::string_view text) {
  if (!text.empty() && text.front() == '+') text.remove_prefix(1);
  return text;
}

// An optional sign and decimal digits only, within the 32-bit range.
bool IsInt32Text(std::string_view text) {
  if (!text.empty() && (text.front() == '+' || text.front() == '-')) {
    if (text.size() == 1) return false;
  }
  const std::string_view digits = text.empty() || (text.front() != '+' && text.front() != '-') ? text : text.substr(1);
  // Done before the plus is removed: "+-5" fails here, whereas parsing what follows the plus would
  // accept it as -5. After this check parsing can fail on range alone.
  if (digits.empty() || !std::all_of(digits.begin(), digits.end(), [](char c) { return c >= '0' && c <= '9'; }))
    return false;
  const std::string_view parsed = WithoutPlus(text);
  std::int32_t value = 0;
  const auto [end, error] = std::from_chars(parsed.data(), parsed.data() + parsed.size(), value);
  // "2147483647" and "-2147483648" pass; "2147483648" is out of range and gives an error.
  return error == std::errc() && end == parsed.data() + parsed.size();
}

// An optional sign, digits with an optional decimal point, an optional exponent;
// nothing else (no white space, no separators, no names such as "Infinity").
bool IsNumberText(std::string_view text) {
  // The form is scanned by hand first because std::from_chars would also take "inf" and "nan".
  std::size_t i = 0;
  if (i < text.size() && (text[i] == '+' || text[i] == '-')) ++i;
  std::size_t digits = 0;
  while (i < text.size() && text[i] >= '0' && text[i] <= '9') ++i, ++digits;
  if (i < text.size() && text[i] == '.') {
    ++i;
    while (i < text.size() && text[i] >= '0' && text[i] <= '9') ++i, ++digits;
  }
  // Digits are counted on both sides of the point, so "5." and ".5" pass while "." and "-" do not.
  if (digits == 0) return false;
  if (i < text.size() && (text[i] == 'e' || text[i] == 'E')) {
    ++i;
    if (i < text.size() && (text[i] == '+' || text[i] == '-')) ++i;
    std::size_t exponent = 0;
    while (i < text.size() && text[i] >= '0' && text[i] <= '9') ++i, ++exponent;
    // An exponent mark needs digits after it: "1e" and "1e+" are refused.
    if (exponent == 0) return false;
  }
  if (i != text.size()) return false;
  const std::string_view parsed = WithoutPlus(text);
  double value = 0;
  const auto [end, error] = std::from_chars(parsed.data(), parsed.data() + parsed.size(), value);
  // The form alone is not enough: "1e999" is well formed but does not fit a double.
  return error == std::errc() && end == parsed.data() + parsed.size() && std::isfinite(value);
}

bool IsInt32Number(const Json& value) {
  // Unsigned values are tested first because is_number_integer is true for them too, and one above
  // the signed 64-bit range would turn negative when read as std::int64_t. Numbers stored as
  // floating point, such as 5.0, are not taken as integers.
  if (value.is_number_unsigned()) return value.get<std::uint64_t>() <= static_cast<std::uint64_t>(INT32_MAX);
  if (value.is_number_integer()) {
    const auto number = value.get<std::int64_t>();
    return number >= INT32_MIN && number <= INT32_MAX;
  }
  return false;
}

}  // namespace

// Follows "$ref" through the root schema and returns the last schema reached. A reference that
// cannot be followed is no error: the schema holding it is returned as it stands and, if it has no
// "type" of its own, Value then accepts anything.
const Json& ToolArguments::Checker::Resolve(const Json& schema) const {
  const Json* current = &schema;
  for (int step = 0; step < MaxReferences; ++step) {
    if (!current->is_object()) return *current;
    const auto reference = current->find("$ref");
    if (reference == current->end() || !reference->is_string()) return *current;
    const std::string& text = reference->get_ref<const std::string&>();
    // References that do not start with "#/" are left unresolved, "#" alone included.
    if (text.size() < 2 || text.compare(0, 2, "#/") != 0) return *current;

    const Json* node = &root_;
    std::size_t start = 2;
    for (;;) {
      const std::size_t slash = text.find('/', start);
      std::string part = text.substr(start, slash == std::string::npos ? std::string::npos : slash - start);
      // "~1" is decoded before "~0", as JSON Pointer requires: "~01" has to become "~1", and the
      // other order would turn it into "/". Each search goes on behind the character just written,
      // so nothing is decoded twice.
      for (std::size_t at = part.find("~1"); at != std::string::npos; at = part.find("~1", at + 1))
        part.replace(at, 2, "/");
      for (std::size_t at = part.find("~0"); at != std::string::npos; at = part.find("~0", at + 1))
        part.replace(at, 2, "~");
      // The walk goes through objects alone, so a pointer into an array element stays unresolved.
      if (!node->is_object()) return *current;
      const auto next = node->find(part);
      if (next == node->end()) return *current;
      node = &*next;
      if (slash == std::string::npos) break;
      start = slash + 1;
    }
    // Moves on once the whole pointer was found; a partly matched path returns the schema before
    // it.
    current = node;
  }
  return *current;
}

// An empty result means no restriction, which Value treats as acceptance. "type" may be one name
// or a list, and list items that are not strings are skipped.
std::vector<std::string> ToolArguments::Checker::Types(const Json& schema) {
  std::vector<std::string> types;
  if (!schema.is_object()) return types;
  const auto type = schema.find("type");
  if (type == schema.end()) return types;
  if (type->is_string()) {
    types.push_back(type->get<std::string>());
  } else if (type->is_array()) {
    for (const Json& item : *type)
      if (item.is_string()) types.push_back(item.get<std::string>());
  }
  return types;
}

std::string ToolArguments::Checker::Expected(const std::vector<std::string>& types) {
  std::vector<std::string> texts;
  for (const std::string& type : types) {
    // Left out because the message tells the caller what to supply: ["integer", "null"] reads as
    // "整数". Unknown type names are shown unchanged.
    if (type == "null") continue;
    if (type == "string")
      texts.emplace_back("文字列");
    else if (type == "boolean")
      texts.emplace_back("真偽値（true か false）");
    else if (type == "integer")
      texts.emplace_back("整数");
    else if (type == "number")
      texts.emplace_back("数");
    else if (type == "object")
      texts.emplace_back("オブジェクト（{…}）");
    else if (type == "array")
      texts.emplace_back("配列（[…]）");
    else
      texts.push_back(type);
  }
  return JoinedWith(texts, " か ");
}

std::string ToolArguments::Checker::Actual(const Json& value) {
  if (value.is_object()) return "オブジェクト";
  if (value.is_array()) return "配列";
  if (value.is_string()) return "文字列";
  if (value.is_number()) return "数";
  if (value.is_boolean()) return "真偽値";
  return "null";
}

// Tests the outer type and leaves members and items to Object and Array. A type name not listed
// here matches any value, so an unfamiliar schema does not refuse a call.
bool ToolArguments::Checker::Matches(const Json& value, std::string_view type) const {
  if (type == "null") return value.is_null();
  if (type == "array") return value.is_array();
  if (type == "object") return value.is_object();
  if (type == "string") return value.is_string();
  if (type == "boolean") return value.is_boolean();
  if (type == "number") {
    // One too large for a double reads as an infinity (MessageParser) and is no number here.
    if (value.is_number()) return !value.is_number_float() || std::isfinite(value.get<double>());
    // When the setting is on, a string such as "1.5" counts as a number; the value itself is not
    // converted here.
    return numbersFromStrings_ && value.is_string() && IsNumberText(value.get_ref<const std::string&>());
  }
  if (type == "integer") {
    if (value.is_number()) return IsInt32Number(value);
    return numbersFromStrings_ && value.is_string() && IsInt32Text(value.get_ref<const std::string&>());
  }
  return true;
}

// Used for the choice of message, after the value has already failed to match. Whole numbers
// outside 32 bits count, also in floating form: 3000000000 and 3e9 do, 2.5 and an infinity do not.
bool ToolArguments::Checker::IsOutOfIntRange(const Json& value) {
  if (value.is_number_unsigned()) return value.get<std::uint64_t>() > static_cast<std::uint64_t>(INT32_MAX);
  if (value.is_number_integer()) {
    const auto number = value.get<std::int64_t>();
    return number < INT32_MIN || number > INT32_MAX;
  }
  if (value.is_number_float()) {
    const double number = value.get<double>();
    return std::isfinite(number) && std::trunc(number) == number && (number < INT32_MIN || number > INT32_MAX);
  }
  return false;
}

bool ToolArguments::Checker::KeysEqual(std::string_view a, std::string_view b) const {
  return ignoreCase_ ? Core::Text::EqualsOrdinalIgnoreCase(a, b) : a == b;
}

// The path is used in messages alone.
std::optional<std::string> ToolArguments::Checker::Value(const std::string& path, const Json& value,
                                                         const Json& schema) const {
  const Json& resolved = Resolve(schema);
  const std::vector<std::string> types = Types(resolved);
  if (types.empty()) return std::nullopt;
  // Null is settled before the matching, so it gets its own message instead of the general one
  // about a wrong type.
  if (value.is_null()) {
    if (std::find(types.begin(), types.end(), "null") != types.end()) return std::nullopt;
    return "引数 '" + path + "' に null は使えません。" + Expected(types) + "で指定してください。";
  }
  // The first matching type decides: if an object then fails inside, its problem is returned and
  // later types are not tried.
  for (const std::string& type : types) {
    if (!Matches(value, type)) continue;
    if (type == "object") return Object(path, value, resolved);
    if (type == "array") return Array(path, value, resolved);
    return std::nullopt;
  }
  // Without this case 3000000000 would be refused with "expected an integer, got a number", which
  // does not show the caller that the range is the trouble.
  if (std::find(types.begin(), types.end(), "integer") != types.end() && value.is_number() && IsOutOfIntRange(value))
    return "引数 '" + path + "' は " + std::to_string(INT32_MIN) + "〜" + std::to_string(INT32_MAX) +
           " の整数で指定してください（渡された値: " +
           (numbers_ != nullptr ? numbers_->TextOf(value) : UseCase::DumpJson(value)) + "）。";
  return "引数 '" + path + "' は" + Expected(types) + "で指定してください（渡された値は" + Actual(value) + "）。";
}

std::optional<std::string> ToolArguments::Checker::Object(const std::string& path, const Json& value,
                                                          const Json& schema) const {
  // Static, so that the reference below has an object to bind to when the schema has no usable
  // "properties".
  static const Json noProperties = Json::object();
  const auto propertiesMember = schema.find("properties");
  const Json& properties =
      propertiesMember != schema.end() && propertiesMember->is_object() ? *propertiesMember : noProperties;
  const auto additional = schema.find("additionalProperties");
  const std::vector<std::string> required = ToolArguments::Required(schema);
  std::vector<std::string> known;
  for (auto member = properties.begin(); member != properties.end(); ++member) known.push_back(member.key());

  // All missing keys are gathered and reported together, before any value is checked. A key given
  // as null counts as present here.
  std::vector<std::string> missing;
  for (const std::string& name : required) {
    bool present = false;
    for (auto member = value.begin(); member != value.end() && !present; ++member)
      present = KeysEqual(member.key(), name);
    if (!present) missing.push_back(name);
  }
  if (!missing.empty())
    return "引数 '" + path + "' にキー '" + JoinedWith(missing, "', '") +
           "' がありません。必須のキー: " + JoinedWith(required, ", ");

  for (auto member = value.begin(); member != value.end(); ++member) {
    const std::string& key = member.key();
    // An exact match is preferred. If the schema has both "Name" and "name", the key "name" gets
    // its own schema even when case is ignored.
    const std::string* knownName = nullptr;
    for (const std::string& name : known)
      if (name == key) knownName = &name;
    if (knownName == nullptr)
      for (const std::string& name : known)
        if (KeysEqual(name, key)) {
          knownName = &name;
          break;
        }

    if (knownName == nullptr) {
      // An unknown key is refused when "additionalProperties" is false, checked against it when it
      // is a schema, and let through unchecked when it is true or absent.
      if (additional != schema.end() && additional->is_boolean() && !additional->get<bool>()) {
        const std::string head = "キー '" + path + "." + key + "' は使えません。" + path;
        if (known.empty()) return head + " はキーを取りません。";
        return head + " で使えるキー: " + JoinedWith(known, ", ");
      }
      if (additional != schema.end() && additional->is_object()) {
        if (auto problem = Value(path + "[\"" + key + "\"]", *member, *additional)) return problem;
      }
      continue;
    }

    // Resolved here already, so that a "default" behind a reference is seen by the next test.
    const Json& child = Resolve(properties.at(*knownName));
    // Null for an optional key without a default counts as leaving the key out. If the key is
    // required or has a default, null goes on to Value and passes if the type allows it or the
    // schema names no type.
    if (member->is_null() && std::find(required.begin(), required.end(), *knownName) == required.end() &&
        !(child.is_object() && child.contains("default")))
      continue;
    // The path uses the schema's spelling of the key, not the caller's.
    if (auto problem = Value(path + "." + *knownName, *member, child)) return problem;
  }
  return std::nullopt;
}

std::optional<std::string> ToolArguments::Checker::Array(const std::string& path, const Json& value,
                                                         const Json& schema) const {
  const auto items = schema.find("items");
  // Without a schema object in "items" the elements are not checked. Otherwise the same schema
  // applies to each element, the first problem ends the check with a path such as "rows[2]", and
  // an empty array passes.
  if (items == schema.end() || !items->is_object()) return std::nullopt;
  for (std::size_t i = 0; i < value.size(); ++i)
    if (auto problem = Value(path + "[" + std::to_string(i) + "]", value[i], *items)) return problem;
  return std::nullopt;
}

}  // namespace Ruvex::Mcp
