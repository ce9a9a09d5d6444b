#pragma once
// An A-side and a B-side value of the same kind: the two sheets of a sheet
// comparison, the two objects of a matched pair.

#include <cstddef>
#include <functional>
#include <memory>
#include <ostream>
#include <type_traits>
#include <utility>

#include "Ruvex.Core/Common/HashMix.h"
#include "Ruvex.Core/Common/Side.h"

namespace Ruvex::Core::Common {

template <class T>
struct Pair {
  T A{};
  T B{};

  const T& operator[](Side side) const { return side == Side::A ? A : B; }
  T& operator[](Side side) { return side == Side::A ? A : B; }

  friend bool operator==(const Pair&, const Pair&) = default;
};

template <class T>
Pair(T, T) -> Pair<T>;

namespace detail {
template <class T>
struct IsNullable : std::is_pointer<T> {};
template <class T>
struct IsNullable<std::shared_ptr<T>> : std::true_type {};
template <class T>
struct IsNullable<std::unique_ptr<T>> : std::true_type {};

template <class T>
void PrintPairMember(std::ostream& os, const T& value) {
  if constexpr (IsNullable<T>::value) {
    if (value) os << *value;  // an absent member prints as nothing
  } else {
    os << value;
  }
}
}  // namespace detail

template <class T>
std::ostream& operator<<(std::ostream& os, const Pair<T>& pair) {
  os << "Pair { A = ";
  detail::PrintPairMember(os, pair.A);
  os << ", B = ";
  detail::PrintPairMember(os, pair.B);
  return os << " }";
}

}  // namespace Ruvex::Core::Common

template <class T>
struct std::hash<Ruvex::Core::Common::Pair<T>> {
  std::size_t operator()(const Ruvex::Core::Common::Pair<T>& p) const {
    return Ruvex::Core::Common::MixHash(std::hash<T>{}(p.A), std::hash<T>{}(p.B));
  }
};
