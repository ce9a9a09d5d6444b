#pragma once
// Which index of list A goes with which index of list B; -1 stands for a
// missing partner. Every pairing in the system is a list of these.

#include <cstddef>
#include <functional>
#include <string>
#include <vector>

#include "Ruvex.Core/Common/RunList.h"

namespace Ruvex::Core::Matching {

struct Correspondence {
  int A = -1;
  int B = -1;

  // Checked constructors: negative indexes are out of range.
  static Correspondence Matched(int a, int b);
  static Correspondence OnlyA(int a);
  static Correspondence OnlyB(int b);

  constexpr bool IsMatched() const noexcept { return A >= 0 && B >= 0; }
  constexpr bool IsOnlyA() const noexcept { return B == -1; }
  constexpr bool IsOnlyB() const noexcept { return A == -1; }

  // "(3, -1)"
  std::string ToString() const;

  friend constexpr bool operator==(const Correspondence&, const Correspondence&) = default;
};

// A pairing of two lists: every A index and every B index exactly once.
using Pairing = std::vector<Correspondence>;

}  // namespace Ruvex::Core::Matching

// A run of a pairing steps by one line on each side it has.
template <>
struct Ruvex::Core::Common::RunStep<Ruvex::Core::Matching::Correspondence> {
  using Correspondence = Ruvex::Core::Matching::Correspondence;
  static constexpr bool Follows(const Correspondence& previous, const Correspondence& next) noexcept {
    if (previous.A < 0 && previous.B < 0) return false;
    return (previous.A < 0 ? next.A < 0 : next.A == previous.A + 1) &&
           (previous.B < 0 ? next.B < 0 : next.B == previous.B + 1);
  }
  static constexpr Correspondence Advance(const Correspondence& first, std::size_t k) noexcept {
    const int d = static_cast<int>(k);
    return {first.A < 0 ? first.A : first.A + d, first.B < 0 ? first.B : first.B + d};
  }
};

template <>
struct std::hash<Ruvex::Core::Matching::Correspondence> {
  std::size_t operator()(const Ruvex::Core::Matching::Correspondence& c) const noexcept {
    return std::hash<long long>{}((static_cast<long long>(c.A) << 32) ^ static_cast<unsigned>(c.B));
  }
};
