#pragma once
// Hands out integer ids for texts, 0, 1, 2, ... in first-seen order; equal
// texts (ordinal) get equal ids. An open-addressing table of one word per
// slot (a tag of the hash and the id), so that interning the millions of
// cells of large sheets stays cheap; callers that walk many texts can hash
// ahead and prefetch what the lookups will read.
//
// A table copies the texts it is given, or (Keeping::Borrowed) keeps only
// where they are: the cells of a sheet hold their texts anyway, and a sheet
// of distinct values would otherwise be held twice over. Either way a text
// of up to 15 bytes is kept in the table's own 16 bytes for it, where the
// lookups that compare it find it without a trip to where it came from.

#include <cstddef>
#include <cstdint>
#include <deque>
#include <string>
#include <string_view>
#include <vector>

#include "Ruvex.Core/Common/DefaultInitAllocator.h"

namespace Ruvex::Core::Comparison {

class TextInterner {
 public:
  enum class Keeping {
    Copies,    // the table keeps a copy of each text
    Borrowed,  // the texts outlive the table, which keeps views of them
  };

  explicit TextInterner(Keeping keeping = Keeping::Copies) noexcept : keeping_(keeping) {}
  // A borrowing table of distinct texts, each with its position as its id.
  static TextInterner Borrowing(const std::vector<std::string_view>& texts);
  // Moves keep every text where it is; a copy could not.
  TextInterner(TextInterner&&) noexcept = default;
  TextInterner& operator=(TextInterner&&) noexcept = default;
  TextInterner(const TextInterner&) = delete;
  TextInterner& operator=(const TextInterner&) = delete;

  static std::uint64_t Hash(std::string_view text) noexcept;

  int Intern(std::string_view text) { return Intern(text, Hash(text)); }
  // `hash` must be Hash(text).
  int Intern(std::string_view text, std::uint64_t hash);
  // Hints for a later Intern of a text with this hash: the slot it starts at,
  // then (once that is at hand) the text that slot holds.
  void PrefetchSlot(std::uint64_t hash) const noexcept;
  void PrefetchText(std::uint64_t hash) const noexcept;
  // The id of the text, or -1 when it was never interned. Only reads the
  // table, so lookups may run side by side (while nothing is interned).
  int Find(std::string_view text) const noexcept { return Find(text, Hash(text)); }
  int Find(std::string_view text, std::uint64_t hash) const noexcept;
  // The ids here of all of `from`'s texts, by `from`'s id, interning those
  // not here yet in `from`'s id order: the ids interning them one by one
  // gives. Large tables are looked up on several threads. A borrowing table
  // takes only a borrowing one's texts (whose owners outlive it).
  std::vector<int> InternAll(const TextInterner& from);
  // InternAll of each of `from`'s tables in turn, the ids by table and by
  // its id, worked on all processors. Both this table and `from`'s borrow;
  // `from`'s are emptied (their memory given back as soon as it is read).
  // The list of texts keeps room for `roomAfter` more (as ReserveTexts), so
  // that a sheet interned next grows it in place instead of copying it whole.
  std::vector<std::vector<int>> InternAllInOrder(std::vector<TextInterner>& from, std::size_t roomAfter = 0);
  std::size_t Size() const noexcept { return texts_.size(); }
  // Hash(Text(id)), kept from interning.
  std::uint64_t HashOf(int id) const noexcept { return hashes_[static_cast<std::size_t>(id)]; }
  // Makes room for `count` texts in all without growing again.
  void Reserve(std::size_t count);
  // The same for the list of texts alone, leaving the lookup table to grow
  // as texts come (which fills it, where the list's room stays untouched).
  // Room for `roomAfter` texts more is kept where the lists with it are
  // mapped apart from the heap: their pages no text comes to are then
  // never resident, where in the heap they would idle the pages after them.
  void ReserveTexts(std::size_t count, std::size_t roomAfter = 0);
  // Gives the memory of the lookups back, for a table whose ids are all
  // handed out: Find, Intern, InternAll and HashOf need RestoreLookup first,
  // which hashes every text again. The texts and their ids stay.
  void ReleaseLookup() noexcept;
  void RestoreLookup();
  bool HasLookup() const noexcept { return hashes_.size() == texts_.size(); }
  // Valid until the next text is interned.
  std::string_view Text(int id) const noexcept { return texts_[static_cast<std::size_t>(id)].View(); }

 private:
  // Lists grown without clearing their room first: the join fills large
  // lists side by side, which then touches their fresh pages side by side too.
  using Words = Common::DefaultInitVector<std::uint64_t>;

  static constexpr std::uint64_t FreeSlot = ~std::uint64_t{0};
  static constexpr std::uint64_t TagMask = ~std::uint64_t{0} << 32;
  std::size_t Slot(std::string_view text, std::uint64_t hash) const noexcept;
  // Prefetches where looking up `from`'s texts [first, last) here will read.
  void FetchAhead(const TextInterner& from, std::size_t first, std::size_t last) const noexcept;
  void Grow();
  static std::size_t CapacityFor(std::size_t count) noexcept;
  static std::size_t RoomFor(std::size_t count, std::size_t roomAfter) noexcept;
  void Rehash(std::size_t capacity);

  // A text in 16 bytes: up to 15 of its own, or where a longer one lies.
  class Entry {
   public:
    static constexpr std::size_t Inline = 15;
    Entry() = default;
    // A longer `text` must outlive the entry.
    explicit Entry(std::string_view text) noexcept;
    std::string_view View() const noexcept;

   private:
    // The text and its size in the last byte; or where it lies and its size
    // with the top bit set, whose highest byte (the last, little-endian) no
    // inline size reaches.
    unsigned char bytes_[Inline + 1];
  };
  static_assert(sizeof(Entry) == 16);
  // The entry of a new text, its copy kept here when the table copies.
  Entry Keep(std::string_view text);

  Keeping keeping_;
  std::deque<std::string> copies_;  // what a copying table keeps; a deque never moves them
  Common::DefaultInitVector<Entry> texts_;
  Words hashes_;  // by id
  Words slots_;   // high half of the hash | id, or FreeSlot
};

}  // namespace Ruvex::Core::Comparison
