/*
 * Stores relationships as views into text blocks the object owns and finds them by id through a
 * hash table with linear probing. Add copies the texts and appends entries, Finish sizes the table
 * and has Index fill it and merge repeated ids, and Find reads the result. Blocks are neither
 * moved nor freed while the object lives, which is what keeps the views valid.
 */
#include "Ruvex.Excel/Ooxml/Relationships.h"

#include <algorithm>
#include <bit>
#include <cstring>
#include <functional>
#include <stdexcept>

namespace Ruvex::Excel {

namespace {

std::uint64_t IdHash(std::string_view id) noexcept { return std::hash<std::string_view>{}(id); }

// Blocks of texts grow with what is kept, up to a size whose unused end is
// of no account.
constexpr std::size_t kFirstBlock = 1 << 10;
constexpr std::size_t kLargestBlock = 1 << 20;
// The low half of a slot. Add refuses an entry once the list holds this many, so the highest index
// is one less and a taken slot can never equal FreeSlot.
constexpr std::uint64_t kIndexBits = 0xFFFFFFFFu;

}  // namespace

// The blocks change owner without changing address, so views handed out earlier stay good. The
// source loses its write position and recent types, which point into blocks it no longer owns.
Relationships::Relationships(Relationships&& other) noexcept
    : items_(std::move(other.items_)),
      slots_(std::move(other.slots_)),
      blocks_(std::move(other.blocks_)),
      free_(std::exchange(other.free_, nullptr)),
      left_(std::exchange(other.left_, 0)),
      textBytes_(std::exchange(other.textBytes_, 0)),
      nextRecent_(std::exchange(other.nextRecent_, 0)),
      next_(other.next_.exchange(0, std::memory_order_relaxed)) {
  std::copy(std::begin(other.recentTypes_), std::end(other.recentTypes_), std::begin(recentTypes_));
  std::fill(std::begin(other.recentTypes_), std::end(other.recentTypes_), std::string_view());
}

// The object is destroyed and built again in place, which relies on the move constructor not
// throwing. The self test keeps it from destroying its own source.
Relationships& Relationships::operator=(Relationships&& other) noexcept {
  if (this != &other) {
    this->~Relationships();
    new (this) Relationships(std::move(other));
  }
  return *this;
}

std::string_view Relationships::Keep(std::string_view text) {
  if (text.empty()) return {};
  if (text.size() > left_) {
    // A new block is as large as all earlier ones together, within the limits: 1024, 1024, 2048,
    // 4096 bytes and so on. A longer text gets a block of its own size.
    const std::size_t size = std::max(text.size(), std::clamp<std::size_t>(textBytes_, kFirstBlock, kLargestBlock));
    blocks_.push_back(std::make_unique_for_overwrite<char[]>(size));
    free_ = blocks_.back().get();
    left_ = size;
    textBytes_ += size;
  }
  char* kept = free_;
  std::memcpy(kept, text.data(), text.size());
  free_ += text.size();
  left_ -= text.size();
  return {kept, text.size()};
}

std::string_view Relationships::KeepType(std::string_view type) {
  for (std::string_view recent : recentTypes_) {
    if (!recent.empty() && recent == type) return recent;
  }
  const std::string_view kept = Keep(type);
  // The ninth distinct type replaces the oldest in the ring; its text stays in the blocks, so
  // earlier views still hold.
  recentTypes_[nextRecent_++ % RecentTypes] = kept;
  return kept;
}

void Relationships::Add(std::string_view id, std::string_view target, std::optional<std::string_view> type) {
  if (items_.size() >= kIndexBits) throw std::length_error("too many relationships");
  const std::string_view keptId = Keep(id);
  const std::string_view keptTarget = Keep(target);
  items_.emplace_back(keptId, Relationship{keptTarget, type ? std::optional(KeepType(*type)) : std::nullopt});
}

// Gives the slot holding the id, or the free slot where it belongs. The table size must be a power
// of two for the mask, and one slot must be free or the search for an absent id would not end. The
// tag spares most comparisons of texts.
std::size_t Relationships::SlotOf(std::string_view id, std::uint64_t hash) const noexcept {
  const std::size_t mask = slots_.size() - 1;
  const std::uint64_t tag = hash >> 32;
  for (std::size_t i = hash & mask;; i = (i + 1) & mask) {
    const std::uint64_t slot = slots_[i];
    if (slot == FreeSlot) return i;
    if ((slot >> 32) == tag && items_[slot & kIndexBits].first == id) return i;
  }
}

void Relationships::Index() {
  const std::size_t mask = slots_.size() - 1;
  // The slots are met in no order: their lines are fetched some entries
  // ahead, while the ids are hashed in order.
  constexpr std::size_t kAhead = 16;
  std::uint64_t ahead[kAhead];
  const std::size_t count = items_.size();
  auto hashAt = [&](std::size_t index) {
    const std::uint64_t hash = IdHash(items_[index].first);
    __builtin_prefetch(&slots_[hash & mask], 1);
    return hash;
  };
  for (std::size_t index = 0; index < std::min(count, kAhead); ++index) ahead[index] = hashAt(index);
  // An id met again: its first entry takes the later values, and the later
  // entry goes.
  std::vector<bool> dropped;
  for (std::size_t index = 0; index < count; ++index) {
    const std::uint64_t hash = ahead[index % kAhead];
    // The current hash has been read, so its place in the ring can take the one 16 entries on.
    if (index + kAhead < count) ahead[index % kAhead] = hashAt(index + kAhead);
    const std::size_t at = SlotOf(items_[index].first, hash);
    if (slots_[at] == FreeSlot) {
      slots_[at] = (hash >> 32 << 32) | index;
      continue;
    }
    items_[slots_[at] & kIndexBits].second = items_[index].second;
    dropped.resize(count);
    dropped[index] = true;
  }
  if (dropped.empty()) return;
  // Rare: the entries close up and the table is built again.
  std::size_t kept = 0;
  for (std::size_t index = 0; index < count; ++index) {
    // `kept` never passes `index`, so no entry is overwritten before it is read.
    if (!dropped[index]) items_[kept++] = items_[index];
  }
  items_.resize(kept);
  std::fill(slots_.begin(), slots_.end(), FreeSlot);
  // The ids are now distinct, so this second pass drops nothing and goes no deeper.
  Index();
}

void Relationships::Finish() {
  // At most half the slots are taken, so that a look-up ends soon.
  slots_.assign(std::max<std::size_t>(16, std::bit_ceil(2 * items_.size())), FreeSlot);
  Index();
}

// The hint is checked against the id before use, so a stale value from another thread costs a hash
// look-up, not a wrong answer.
const Relationship* Relationships::Find(std::string_view id) const noexcept {
  if (const std::size_t next = next_.load(std::memory_order_relaxed);
      next < items_.size() && items_[next].first == id) {
    next_.store(next + 1, std::memory_order_relaxed);
    return &items_[next].second;
  }
  if (slots_.empty()) return nullptr;
  const std::uint64_t slot = slots_[SlotOf(id, IdHash(id))];
  if (slot == FreeSlot) return nullptr;
  next_.store((slot & kIndexBits) + 1, std::memory_order_relaxed);
  return &items_[slot & kIndexBits].second;
}

void Relationships::Reserve(std::size_t n) { items_.reserve(n); }

}  // namespace Ruvex::Excel
