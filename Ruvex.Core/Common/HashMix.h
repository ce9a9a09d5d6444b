#pragma once
// Folding the hashes of a record's members into the record's hash, for the
// std::hash specialisations of model and comparison types. Two folds, each
// written once: MixHash for records (cheap), CombineHash where a key's bits
// must spread (boost's hash_combine step). A fold's formula decides the layout
// of every hash table keyed by its records, and so the order of a walk over
// one: change it only with the outputs compared before and after.

#include <cstddef>
#include <cstdint>
#include <functional>
#include <initializer_list>
#include <optional>

namespace Ruvex::Core::Common {

// What an absent optional member contributes.
inline constexpr std::size_t kAbsentHash = 0x9e3779b9u;

// `hash` with one more member's hash folded in (multiply, then exclusive or).
constexpr std::size_t MixHash(std::size_t hash, std::size_t next) noexcept { return hash * 1000003u ^ next; }

// The first hash with each later one folded in by MixHash, in order.
constexpr std::size_t MixHashes(std::initializer_list<std::size_t> hashes) noexcept {
  std::size_t hash = 0;
  bool first = true;
  for (const std::size_t next : hashes) {
    hash = first ? next : MixHash(hash, next);
    first = false;
  }
  return hash;
}

// The value's own hash, or kAbsentHash when there is none.
template <class T>
std::size_t OptionalHash(const std::optional<T>& value) noexcept {
  return value ? std::hash<T>{}(*value) : kAbsentHash;
}

// `seed` with `value` folded in so that every bit of both reaches the result.
constexpr std::uint64_t CombineHash(std::uint64_t seed, std::uint64_t value) noexcept {
  return seed ^ (value + 0x9e3779b97f4a7c15ull + (seed << 6) + (seed >> 2));
}

}  // namespace Ruvex::Core::Common
