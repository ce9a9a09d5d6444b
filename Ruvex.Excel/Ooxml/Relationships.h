#pragma once
// The relationships of one package part, by Id, in order of first
// appearance. A sheet may carry a million of them (one per hyperlink), so
// their texts are kept in a few large blocks rather than a string each, the
// few distinct types once, and the ids are found through an open-addressing
// table of one word per slot, built once all are in. Parts list their
// relationships in the order their users name them, so a look-up tries the
// entry after the one found last before it hashes.

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <string_view>
#include <utility>
#include <vector>

namespace Ruvex::Excel {

// Where a relationship points and of what type. The texts are views into the
// Relationships that holds it, valid while that lives (moves included).
struct Relationship {
  std::string_view Target;
  std::optional<std::string_view> Type;
};

class Relationships {
 public:
  using Entry = std::pair<std::string_view, Relationship>;

  Relationships() = default;
  Relationships(Relationships&& other) noexcept;
  Relationships& operator=(Relationships&& other) noexcept;
  // Views into the texts would outlive a copy's source.
  Relationships(const Relationships&) = delete;
  Relationships& operator=(const Relationships&) = delete;

  // Relationships as the part lists them, then Finish before the first
  // look-up: an id seen again keeps its first place and takes the target and
  // type it was given last.
  void Add(std::string_view id, std::string_view target, std::optional<std::string_view> type);
  void Finish();
  const Relationship* Find(std::string_view id) const noexcept;
  // Room for about `n` relationships in the list (taken only as they come).
  void Reserve(std::size_t n);
  const std::vector<Entry>& InOrder() const noexcept { return items_; }
  bool Empty() const noexcept { return items_.empty(); }
  // The blocks of texts and the lookup table, as taken from the heap.
  std::uint64_t TextAndIndexBytes() const noexcept { return textBytes_ + slots_.capacity() * sizeof(std::uint64_t); }

 private:
  static constexpr std::uint64_t FreeSlot = ~std::uint64_t{0};
  static constexpr std::size_t RecentTypes = 8;

  std::string_view Keep(std::string_view text);
  std::string_view KeepType(std::string_view type);
  std::size_t SlotOf(std::string_view id, std::uint64_t hash) const noexcept;
  void Index();

  std::vector<Entry> items_;
  // Slot: the high half of the id's hash and the entry's index.
  std::vector<std::uint64_t> slots_;
  std::vector<std::unique_ptr<char[]>> blocks_;
  char* free_ = nullptr;
  std::size_t left_ = 0;
  std::uint64_t textBytes_ = 0;
  // Types repeat: those met last are kept once and given out again.
  std::string_view recentTypes_[RecentTypes];
  std::size_t nextRecent_ = 0;
  // Where the next look-up looks first: only a hint, shared by the threads
  // that read the same part.
  mutable std::atomic<std::size_t> next_{0};
};

}  // namespace Ruvex::Excel
