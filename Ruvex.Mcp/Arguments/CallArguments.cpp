/*
 * Looks up one argument by its exact name and hands it back as a C++ value. The typed readers all
 * start from Value, which turns a missing object, a missing key and a JSON null into the same null
 * pointer, so each of them only has to pick its absent result and check the kind. Text and lists
 * are copied out, whereas Value returns a pointer into the caller's JSON, which must stay alive
 * and unchanged while it is used.
 */
#include "Ruvex.Mcp/Arguments/CallArguments.h"

#include <charconv>
#include <stdexcept>

namespace Ruvex::Mcp {

namespace {

[[noreturn]] void WrongKind(std::string_view name) {
  throw std::invalid_argument("argument '" + std::string(name) + "' is not of its declared type");
}

}  // namespace

const Json* CallArguments::Value(std::string_view name) const {
  if (arguments_ == nullptr || !arguments_->is_object()) return nullptr;
  const auto found = arguments_->find(name);
  if (found == arguments_->end() || found->is_null()) return nullptr;
  return &*found;
}

std::optional<std::string> CallArguments::Text(std::string_view name) const {
  const Json* value = Value(name);
  if (value == nullptr) return std::nullopt;
  if (!value->is_string()) WrongKind(name);
  return value->get<std::string>();
}

std::string CallArguments::RequiredText(std::string_view name) const {
  auto text = Text(name);
  if (!text) throw std::invalid_argument(std::string(name));
  // *text is an lvalue, so without the move the string would be copied on return.
  return std::move(*text);
}

bool CallArguments::Boolean(std::string_view name, bool fallback) const {
  const Json* value = Value(name);
  if (value == nullptr) return fallback;
  if (!value->is_boolean()) WrongKind(name);
  return value->get<bool>();
}

int CallArguments::Integer(std::string_view name, int fallback) const {
  const Json* value = Value(name);
  if (value == nullptr) return fallback;
  if (value->is_number_integer()) {
    // The JSON library keeps signed and unsigned integers apart, so each is range-checked in its
    // own 64-bit type before it is narrowed: 3000000000 fails the test and ends in WrongKind
    // instead of wrapping to a negative int.
    if (value->is_number_unsigned()) {
      const auto number = value->get<std::uint64_t>();
      if (number <= static_cast<std::uint64_t>(INT32_MAX)) return static_cast<int>(number);
    } else {
      const auto number = value->get<std::int64_t>();
      if (number >= INT32_MIN && number <= INT32_MAX) return static_cast<int>(number);
    }
    WrongKind(name);
  }
  if (value->is_string()) {
    std::string_view text = value->get_ref<const std::string&>();
    // from_chars does not accept a leading plus, so "+5" has to lose it to be read as 5.
    if (!text.empty() && text.front() == '+') text.remove_prefix(1);
    int number = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), number);
    // The whole text must be used up: "12px" stops at the p, " 12" fails at the blank and
    // "3000000000" overflows int, and they all fall through to WrongKind.
    if (error == std::errc() && end == text.data() + text.size() && !text.empty()) return number;
  }
  WrongKind(name);
}

std::optional<std::vector<std::string>> CallArguments::Texts(std::string_view name) const {
  const Json* value = Value(name);
  if (value == nullptr) return std::nullopt;
  if (!value->is_array()) WrongKind(name);
  std::vector<std::string> texts;
  texts.reserve(value->size());
  for (const Json& item : *value) {
    // One item of another kind rejects the whole list. An empty array gives an empty vector, which
    // stays distinct from the nullopt of an absent argument.
    if (!item.is_string()) WrongKind(name);
    texts.push_back(item.get<std::string>());
  }
  return texts;
}

}  // namespace Ruvex::Mcp
