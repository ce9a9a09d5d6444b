#pragma once
// Typed reading of the members of a session file's objects. A member that is
// absent gives the zero value of its type (false, 0, empty, none), never the
// in-memory default; a value of the wrong JSON kind throws
// Core::Common::FormatException, which makes the whole file unreadable.
// Integers must be JSON integers inside the range of their type.

#include <cstdint>
#include <limits>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "Ruvex.Core/Common/FormatException.h"
#include "Ruvex.UseCase/Json/JsonText.h"

namespace Ruvex::UseCase::JsonFields {

[[noreturn]] void Malformed(std::string_view what, std::string_view expected);

// The member, or nullptr when the object does not have it.
const Json* Find(const Json& object, std::string_view key);

template <class Int>
Int IntegerValue(const Json& value, std::string_view what) {
  if (value.is_number_unsigned()) {
    const auto v = value.get<std::uint64_t>();
    if (v <= static_cast<std::uint64_t>(std::numeric_limits<Int>::max())) return static_cast<Int>(v);
  } else if (value.is_number_integer()) {
    const auto v = value.get<std::int64_t>();
    if (v >= std::numeric_limits<Int>::min() && v <= std::numeric_limits<Int>::max()) return static_cast<Int>(v);
  }
  Malformed(what, "an integer in range");
}

double RealValue(const Json& value, std::string_view what);
std::optional<std::string> TextOrNoneValue(const Json& value, std::string_view what);

// Absent gives 0; null is malformed.
template <class Int>
Int Integer(const Json& object, std::string_view key) {
  const Json* value = Find(object, key);
  return value ? IntegerValue<Int>(*value, key) : Int{0};
}
// Absent or null gives none.
std::optional<int> OptionalInteger(const Json& object, std::string_view key);
double Real(const Json& object, std::string_view key);
bool Truth(const Json& object, std::string_view key);
std::optional<bool> OptionalTruth(const Json& object, std::string_view key);
std::optional<std::string> TextOrNone(const Json& object, std::string_view key);
// Absent or null gives the empty text.
std::string Text(const Json& object, std::string_view key);
// The array, or nullptr when absent or null.
const Json* OptionalArray(const Json& object, std::string_view key);
// The object, or nullptr when absent or null.
const Json* OptionalObject(const Json& object, std::string_view key);
// An array of texts (a null element reads as the empty text), or none when absent or null.
std::optional<std::vector<std::string>> TextListOrNone(const Json& object, std::string_view key);
// Absent or null gives an empty list.
std::vector<std::string> TextList(const Json& object, std::string_view key);

// A member name that must be a decimal 32-bit integer ("-1", "12").
int IntegerKey(std::string_view name);

}  // namespace Ruvex::UseCase::JsonFields
