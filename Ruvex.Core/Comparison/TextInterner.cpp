/*
 * Maps each distinct text to the index of its copy in texts_ by linear probing over two parallel
 * arrays. Intern makes room before it probes, while Find never allocates and so must handle the
 * empty table itself.
 */
#include "Ruvex.Core/Comparison/TextInterner.h"

#include <functional>

namespace Ruvex::Core::Comparison {

std::uint64_t TextInterner::Hash(std::string_view text) noexcept { return std::hash<std::string_view>{}(text); }

std::size_t TextInterner::Slot(std::string_view text, std::uint64_t hash) const noexcept {
  // The mask replaces a modulo because capacities start at 1024 and only double. The loop ends
  // because at least half the slots are free.
  const std::size_t mask = ids_.size() - 1;
  for (std::size_t slot = hash & mask;; slot = (slot + 1) & mask) {
    const std::int32_t id = ids_[slot];
    if (id < 0 || (hashes_[slot] == hash && texts_[static_cast<std::size_t>(id)] == text)) return slot;
  }
}

void TextInterner::Grow() {
  const std::size_t capacity = ids_.empty() ? 1024 : ids_.size() * 2;
  std::vector<std::uint64_t> hashes(capacity);
  std::vector<std::int32_t> ids(capacity, -1);
  const std::size_t mask = capacity - 1;
  for (std::size_t slot = 0; slot < ids_.size(); ++slot) {
    if (ids_[slot] < 0) continue;
    std::size_t to = hashes_[slot] & mask;
    while (ids[to] >= 0) to = (to + 1) & mask;
    ids[to] = ids_[slot];
    hashes[to] = hashes_[slot];
  }
  hashes_ = std::move(hashes);
  ids_ = std::move(ids);
}

int TextInterner::Intern(std::string_view text) {
  // With 512 texts stored, 513 * 2 = 1026 exceeds 1024, so the table doubles. Growing moves
  // entries, hence it precedes Slot.
  if ((texts_.size() + 1) * 2 > ids_.size()) Grow();  // at most half full
  const std::uint64_t hash = Hash(text);
  const std::size_t slot = Slot(text, hash);
  if (ids_[slot] >= 0) return ids_[slot];
  const int id = static_cast<int>(texts_.size());
  texts_.emplace_back(text);
  ids_[slot] = id;
  hashes_[slot] = hash;
  return id;
}

int TextInterner::Find(std::string_view text) const noexcept {
  if (ids_.empty()) return -1;
  return ids_[Slot(text, Hash(text))];
}

}  // namespace Ruvex::Core::Comparison
