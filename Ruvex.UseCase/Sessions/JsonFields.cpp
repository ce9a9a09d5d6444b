#include "Ruvex.UseCase/Sessions/JsonFields.h"

#include <charconv>

namespace Ruvex::UseCase::JsonFields {

void Malformed(std::string_view what, std::string_view expected) {
  throw Core::Common::FormatException("\"" + std::string(what) + "\" must be " + std::string(expected) + ".");
}

const Json* Find(const Json& object, std::string_view key) {
  const auto it = object.find(key);
  return it == object.end() ? nullptr : &*it;
}

double RealValue(const Json& value, std::string_view what) {
  if (!value.is_number()) Malformed(what, "a number");
  return value.get<double>();
}

std::optional<std::string> TextOrNoneValue(const Json& value, std::string_view what) {
  if (value.is_null()) return std::nullopt;
  if (!value.is_string()) Malformed(what, "a text or null");
  return value.get<std::string>();
}

std::optional<int> OptionalInteger(const Json& object, std::string_view key) {
  const Json* value = Find(object, key);
  if (!value || value->is_null()) return std::nullopt;
  return IntegerValue<int>(*value, key);
}

double Real(const Json& object, std::string_view key) {
  const Json* value = Find(object, key);
  return value ? RealValue(*value, key) : 0.0;
}

bool Truth(const Json& object, std::string_view key) {
  const Json* value = Find(object, key);
  if (!value) return false;
  if (!value->is_boolean()) Malformed(key, "true or false");
  return value->get<bool>();
}

std::optional<bool> OptionalTruth(const Json& object, std::string_view key) {
  const Json* value = Find(object, key);
  if (!value || value->is_null()) return std::nullopt;
  if (!value->is_boolean()) Malformed(key, "true, false or null");
  return value->get<bool>();
}

std::optional<std::string> TextOrNone(const Json& object, std::string_view key) {
  const Json* value = Find(object, key);
  return value ? TextOrNoneValue(*value, key) : std::nullopt;
}

std::string Text(const Json& object, std::string_view key) { return TextOrNone(object, key).value_or(""); }

const Json* OptionalArray(const Json& object, std::string_view key) {
  const Json* value = Find(object, key);
  if (!value || value->is_null()) return nullptr;
  if (!value->is_array()) Malformed(key, "an array or null");
  return value;
}

const Json* OptionalObject(const Json& object, std::string_view key) {
  const Json* value = Find(object, key);
  if (!value || value->is_null()) return nullptr;
  if (!value->is_object()) Malformed(key, "an object or null");
  return value;
}

std::optional<std::vector<std::string>> TextListOrNone(const Json& object, std::string_view key) {
  const Json* array = OptionalArray(object, key);
  if (!array) return std::nullopt;
  std::vector<std::string> texts;
  texts.reserve(array->size());
  for (const Json& element : *array) texts.push_back(TextOrNoneValue(element, key).value_or(""));
  return texts;
}

std::vector<std::string> TextList(const Json& object, std::string_view key) {
  return TextListOrNone(object, key).value_or(std::vector<std::string>{});
}

int IntegerKey(std::string_view name) {
  int value = 0;
  const auto [end, error] = std::from_chars(name.data(), name.data() + name.size(), value);
  if (name.empty() || error != std::errc{} || end != name.data() + name.size())
    Malformed(name, "a decimal integer key");
  return value;
}

}  // namespace Ruvex::UseCase::JsonFields
