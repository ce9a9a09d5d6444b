#pragma once
// Pieces of the diagnostic text forms of the three-way records.

#include <optional>
#include <string>
#include <type_traits>

#include "Ruvex.Core/Common/RecordText.h"
#include "Ruvex.Core/Comparison/ThreeWay/ThreeWayClass.h"

namespace Ruvex::Core::Comparison::ThreeWay::Text {

template <class T>
std::string Optional(const std::optional<T>& item) {
  if (!item) return "";
  if constexpr (std::is_same_v<T, std::string>)
    return *item;
  else if constexpr (std::is_enum_v<T>)
    return ThreeWay::ToString(*item);
  else
    return item->ToString();
}

// "[x, y]" of the items' text forms, by a function giving each one's text.
template <class List, class Fn>
std::string ListOf(const List& items, Fn text) {
  std::string out = "[";
  bool first = true;
  for (const auto& item : items) {
    if (!first) out += ", ";
    first = false;
    out += text(item);
  }
  return out + "]";
}

template <class List>
std::string Classes(const List& classes) {
  return ListOf(classes, [](ThreeWayClass c) { return std::string(ThreeWay::ToString(c)); });
}

template <class List>
std::string Records(const List& items) {
  return ListOf(items, [](const auto& r) { return r.ToString(); });
}

}  // namespace Ruvex::Core::Comparison::ThreeWay::Text
