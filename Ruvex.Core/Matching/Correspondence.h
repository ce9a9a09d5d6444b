#pragma once
// Which index of list A goes with which index of list B; -1 stands for a
// missing partner. Every pairing in the system is a list of these.

#include <cstddef>
#include <functional>
#include <string>
#include <vector>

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

template <>
struct std::hash<Ruvex::Core::Matching::Correspondence> {
  std::size_t operator()(const Ruvex::Core::Matching::Correspondence& c) const noexcept {
    return std::hash<long long>{}((static_cast<long long>(c.A) << 32) ^ static_cast<unsigned>(c.B));
  }
};
