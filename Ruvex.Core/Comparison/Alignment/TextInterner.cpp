#include "Ruvex.Core/Comparison/Alignment/TextInterner.h"

#include <tbb/blocked_range.h>
#include <tbb/parallel_for.h>
#include <tbb/task_arena.h>

#include <algorithm>
#include <bit>
#include <cstring>
#include <functional>

#include "Ruvex.Core/Common/Assert.h"
#include "Ruvex.Core/Common/ProcessorCount.h"
#include "Ruvex.Core/Common/RunContext.h"

namespace Ruvex::Core::Comparison {

std::uint64_t TextInterner::Hash(std::string_view text) noexcept { return std::hash<std::string_view>{}(text); }

namespace {
constexpr std::size_t FarBit = std::size_t{1} << 63;
static_assert(std::endian::native == std::endian::little);
}  // namespace

TextInterner::Entry::Entry(std::string_view text) noexcept {
  if (text.size() <= Inline) {
    std::memcpy(bytes_, text.data(), text.size());
    bytes_[Inline] = static_cast<unsigned char>(text.size());
    return;
  }
  const char* data = text.data();
  const std::size_t size = text.size() | FarBit;
  std::memcpy(bytes_, &data, sizeof data);
  std::memcpy(bytes_ + sizeof data, &size, sizeof size);
}

std::string_view TextInterner::Entry::View() const noexcept {
  if (!(bytes_[Inline] & 0x80)) return {reinterpret_cast<const char*>(bytes_), bytes_[Inline]};
  const char* data;
  std::size_t size;
  std::memcpy(&data, bytes_, sizeof data);
  std::memcpy(&size, bytes_ + sizeof data, sizeof size);
  return {data, size & ~FarBit};
}

TextInterner::Entry TextInterner::Keep(std::string_view text) {
  if (keeping_ == Keeping::Borrowed || text.size() <= Entry::Inline) return Entry(text);
  return Entry(copies_.emplace_back(text));
}

std::size_t TextInterner::Slot(std::string_view text, std::uint64_t hash) const noexcept {
  const std::size_t mask = slots_.size() - 1;
  const std::uint64_t tag = hash & TagMask;
  for (std::size_t slot = hash & mask;; slot = (slot + 1) & mask) {
    const std::uint64_t entry = slots_[slot];
    if (entry == FreeSlot) return slot;
    if ((entry & TagMask) == tag && texts_[static_cast<std::uint32_t>(entry)].View() == text) return slot;
  }
}

void TextInterner::Grow() { Rehash(slots_.empty() ? 1024 : slots_.size() * 2); }

void TextInterner::Reserve(std::size_t count) {
  texts_.reserve(count);
  hashes_.reserve(count);
  std::size_t capacity = slots_.empty() ? 1024 : slots_.size();
  while (capacity < 2 * count) capacity *= 2;
  if (capacity > slots_.size()) Rehash(capacity);
}

void TextInterner::ReserveTexts(std::size_t count) {
  texts_.reserve(count);
  hashes_.reserve(count);
}

void TextInterner::Rehash(std::size_t capacity) {
  std::vector<std::uint64_t> slots(capacity, FreeSlot);
  const std::size_t mask = capacity - 1;
  for (std::size_t id = 0; id < hashes_.size(); ++id) {
    std::size_t to = hashes_[id] & mask;
    while (slots[to] != FreeSlot) to = (to + 1) & mask;
    slots[to] = (hashes_[id] & TagMask) | id;
  }
  slots_ = std::move(slots);
}

int TextInterner::Intern(std::string_view text, std::uint64_t hash) {
  RUVEX_ASSERT(HasLookup());
  if ((texts_.size() + 1) * 2 > slots_.size()) Grow();  // at most half full
  const std::size_t slot = Slot(text, hash);
  if (slots_[slot] != FreeSlot) return static_cast<int>(static_cast<std::uint32_t>(slots_[slot]));
  const std::size_t id = texts_.size();
  texts_.push_back(Keep(text));
  hashes_.push_back(hash);
  slots_[slot] = (hash & TagMask) | id;
  return static_cast<int>(id);
}

TextInterner TextInterner::Borrowing(const std::vector<std::string_view>& texts) {
  TextInterner table(Keeping::Borrowed);
  table.texts_.reserve(texts.size());
  for (const std::string_view text : texts) table.texts_.emplace_back(text);
  table.RestoreLookup();
  return table;
}

void TextInterner::ReleaseLookup() noexcept {
  slots_ = std::vector<std::uint64_t>();
  hashes_ = std::vector<std::uint64_t>();
}

void TextInterner::RestoreLookup() {
  if (HasLookup()) return;
  hashes_.resize(texts_.size());
  for (std::size_t id = 0; id < texts_.size(); ++id) hashes_[id] = Hash(texts_[id].View());
  std::size_t capacity = 1024;
  while (capacity < 2 * (texts_.size() + 1)) capacity *= 2;
  Rehash(capacity);
}

void TextInterner::PrefetchSlot(std::uint64_t hash) const noexcept {
  if (!slots_.empty()) __builtin_prefetch(&slots_[hash & (slots_.size() - 1)]);
}

void TextInterner::PrefetchText(std::uint64_t hash) const noexcept {
  if (slots_.empty()) return;
  const std::uint64_t entry = slots_[hash & (slots_.size() - 1)];
  if (entry != FreeSlot && (entry & TagMask) == (hash & TagMask))
    __builtin_prefetch(&texts_[static_cast<std::uint32_t>(entry)]);
}

int TextInterner::Find(std::string_view text, std::uint64_t hash) const noexcept {
  RUVEX_ASSERT(HasLookup());
  if (slots_.empty()) return -1;
  const std::uint64_t entry = slots_[Slot(text, hash)];
  return entry == FreeSlot ? -1 : static_cast<int>(static_cast<std::uint32_t>(entry));
}

void TextInterner::FetchAhead(const TextInterner& from, std::size_t first, std::size_t last) const noexcept {
  for (std::size_t id = first; id < last; ++id) PrefetchSlot(from.hashes_[id]);
  for (std::size_t id = first; id < last; ++id) PrefetchText(from.hashes_[id]);
}

std::vector<int> TextInterner::InternAll(const TextInterner& from) {
  RUVEX_ASSERT(keeping_ == Keeping::Copies || from.keeping_ == Keeping::Borrowed);
  RUVEX_ASSERT(from.HasLookup());
  RestoreLookup();
  std::vector<int> ids(from.Size(), -1);
  // The lookups land all over a large table: a run of them is fetched
  // ahead, so that their reads overlap instead of waiting one by one.
  constexpr std::size_t Run = 16;
  constexpr std::size_t Grain = std::size_t{1} << 14;
  if (slots_.empty() || Common::ProcessorCount::Get() <= 1 || ids.size() < 2 * Grain) {
    for (std::size_t first = 0; first < ids.size(); first += Run) {
      const std::size_t last = std::min(ids.size(), first + Run);
      if (!slots_.empty()) FetchAhead(from, first, last);
      for (std::size_t id = first; id < last; ++id) ids[id] = Intern(from.Text(static_cast<int>(id)), from.hashes_[id]);
    }
    return ids;
  }
  // Lookups only read the table, so they run side by side. `from`'s texts
  // are distinct: interning one not found never makes another found.
  tbb::this_task_arena::isolate([&] {
    tbb::parallel_for(tbb::blocked_range<std::size_t>(0, ids.size(), Grain),
                      Common::RunContext::Wrap([&](const tbb::blocked_range<std::size_t>& r) {
                        for (std::size_t first = r.begin(); first < r.end(); first += Run) {
                          const std::size_t last = std::min(r.end(), first + Run);
                          FetchAhead(from, first, last);
                          for (std::size_t id = first; id < last; ++id) {
                            const std::uint64_t entry = slots_[Slot(from.Text(static_cast<int>(id)), from.hashes_[id])];
                            if (entry != FreeSlot) ids[id] = static_cast<int>(static_cast<std::uint32_t>(entry));
                          }
                        }
                      }));
  });
  for (std::size_t first = 0; first < ids.size(); first += Run) {
    const std::size_t last = std::min(ids.size(), first + Run);
    for (std::size_t id = first; id < last; ++id)
      if (ids[id] < 0) PrefetchSlot(from.hashes_[id]);
    for (std::size_t id = first; id < last; ++id)
      if (ids[id] < 0) ids[id] = Intern(from.Text(static_cast<int>(id)), from.hashes_[id]);
  }
  return ids;
}

}  // namespace Ruvex::Core::Comparison
