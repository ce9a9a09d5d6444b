#pragma once
// Hands out integer ids for texts, 0, 1, 2, ... in first-seen order; equal
// texts (ordinal) get equal ids. An open-addressing table of one word per
// slot (a tag of the hash and the id), so that interning the millions of
// cells of large sheets stays cheap; callers that walk many texts can hash
// ahead and prefetch what the lookups will read.

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace Ruvex::Core::Comparison {

class TextInterner {
 public:
  TextInterner() = default;

  static std::uint64_t Hash(std::string_view text) noexcept;

  int Intern(std::string_view text) { return Intern(text, Hash(text)); }
  // `hash` must be Hash(text).
  int Intern(std::string_view text, std::uint64_t hash);
  // Hints for a later Intern of a text with this hash: the slot it starts at,
  // then (once that is at hand) the text that slot holds.
  void PrefetchSlot(std::uint64_t hash) const noexcept;
  void PrefetchText(std::uint64_t hash) const noexcept;
  // The id of the text, or -1 when it was never interned.
  int Find(std::string_view text) const noexcept;
  // The ids here of all of `from`'s texts, by `from`'s id, interning those
  // not here yet in `from`'s id order: the ids interning them one by one
  // gives. Large tables are looked up on several threads.
  std::vector<int> InternAll(const TextInterner& from);
  std::size_t Size() const noexcept { return texts_.size(); }
  // Hash(Text(id)), kept from interning.
  std::uint64_t HashOf(int id) const noexcept { return hashes_[static_cast<std::size_t>(id)]; }
  // Makes room for `count` texts in all without growing again.
  void Reserve(std::size_t count);
  // The same for the list of texts alone, leaving the lookup table to grow
  // as texts come (which fills it, where the list's room stays untouched).
  void ReserveTexts(std::size_t count);
  const std::string& Text(int id) const noexcept { return texts_[static_cast<std::size_t>(id)]; }

 private:
  static constexpr std::uint64_t FreeSlot = ~std::uint64_t{0};
  static constexpr std::uint64_t TagMask = ~std::uint64_t{0} << 32;
  std::size_t Slot(std::string_view text, std::uint64_t hash) const noexcept;
  // Prefetches where looking up `from`'s texts [first, last) here will read.
  void FetchAhead(const TextInterner& from, std::size_t first, std::size_t last) const noexcept;
  void Grow();
  void Rehash(std::size_t capacity);

  std::vector<std::string> texts_;
  std::vector<std::uint64_t> hashes_;  // by id
  std::vector<std::uint64_t> slots_;   // high half of the hash | id, or FreeSlot
};

}  // namespace Ruvex::Core::Comparison
