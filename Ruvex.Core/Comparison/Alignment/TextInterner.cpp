#include "Ruvex.Core/Comparison/Alignment/TextInterner.h"

#include <tbb/blocked_range.h>
#include <tbb/parallel_for.h>
#include <tbb/task_arena.h>

#include <algorithm>
#include <atomic>
#include <bit>
#include <cstring>
#include <functional>

#include "Ruvex.Core/Common/Assert.h"
#include "Ruvex.Core/Common/Platform/HugePageHeap.h"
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

std::size_t TextInterner::CapacityFor(std::size_t count) noexcept {
  std::size_t capacity = 1024;
  while (capacity < 2 * (count + 1)) capacity *= 2;
  return capacity;
}

void TextInterner::Reserve(std::size_t count) {
  texts_.reserve(count);
  hashes_.reserve(count);
  std::size_t capacity = slots_.empty() ? 1024 : slots_.size();
  while (capacity < 2 * count) capacity *= 2;
  if (capacity > slots_.size()) Rehash(capacity);
}

std::size_t TextInterner::RoomFor(std::size_t count, std::size_t roomAfter) noexcept {
  const bool mapped =
      (count + roomAfter) * sizeof(std::uint64_t) > std::size_t{Common::Platform::HugePageHeap::HeapBlockLimit};
  return mapped ? roomAfter : 0;
}

void TextInterner::ReserveTexts(std::size_t count, std::size_t roomAfter) {
  count += RoomFor(count, roomAfter);
  texts_.reserve(count);
  hashes_.reserve(count);
}

void TextInterner::Rehash(std::size_t capacity) {
  Words slots(capacity, FreeSlot);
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
  // At most 5/8 full as it grows: a table that just passed half of a
  // power of two would double into slots twice its texts' own size, and a
  // large sheet's pieces all pass it at once. Lookups past the first slot
  // mostly read on in the same cache line.
  if ((texts_.size() + 1) * 8 > slots_.size() * 5) Grow();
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
  slots_ = Words();
  hashes_ = Words();
}

void TextInterner::RestoreLookup() {
  if (HasLookup()) return;
  hashes_.resize(texts_.size());
  for (std::size_t id = 0; id < texts_.size(); ++id) hashes_[id] = Hash(texts_[id].View());
  Rehash(CapacityFor(texts_.size()));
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

std::vector<std::vector<int>> TextInterner::InternAllInOrder(std::vector<TextInterner>& from, std::size_t roomAfter) {
  RUVEX_ASSERT(keeping_ == Keeping::Borrowed);
  RestoreLookup();
  const std::size_t tables = from.size();
  std::vector<std::vector<int>> ids(tables);
  // Every text has a place in one reading in order: this table's texts by
  // id, then each of `from`'s by its id. A text's id is that of its first place.
  std::vector<std::size_t> start(tables + 1, Size());
  for (std::size_t t = 0; t < tables; ++t) {
    RUVEX_ASSERT(from[t].keeping_ == Keeping::Borrowed && from[t].HasLookup());
    start[t + 1] = start[t] + from[t].Size();
  }
  const std::size_t own = Size(), places = start[tables];
  // Places and slots are kept in 31 bits below.
  if (places >= std::size_t{1} << 29) {
    for (std::size_t t = 0; t < tables; ++t) {
      ids[t] = InternAll(from[t]);
      from[t] = TextInterner(Keeping::Borrowed);
    }
    return ids;
  }
  for (TextInterner& table : from) table.slots_ = Words();
  auto tableOf = [&](std::size_t place) {
    return static_cast<std::size_t>(std::upper_bound(start.begin(), start.end(), place) - start.begin()) - 1;
  };
  auto textAt = [&](std::uint32_t place) {
    if (place < own) return texts_[place].View();
    const std::size_t t = tableOf(place);
    return from[t].texts_[place - start[t]].View();
  };
  constexpr std::size_t Grain = std::size_t{1} << 14;
  auto inParallel = [](std::size_t count, auto work) {
    tbb::this_task_arena::isolate([&] {
      tbb::parallel_for(
          tbb::blocked_range<std::size_t>(0, count, Grain),
          Common::RunContext::Wrap([&](const tbb::blocked_range<std::size_t>& r) { work(r.begin(), r.end()); }));
    });
  };
  // One mark per distinct text, holding its first place: every place is put
  // in side by side, an earlier place of the same text taking the mark over
  // from a later one. A mark takes 4 bytes (3 bits of the hash above the
  // place) where a slot takes 8: the lookup table is made afresh once the
  // texts are known, at the size interning them one by one gives it.
  // Each place of `from` notes its mark meanwhile.
  slots_ = Words();
  using Marks = Common::DefaultInitVector<std::uint32_t>;
  constexpr std::uint32_t FreeMark = ~std::uint32_t{0}, PlaceMask = (std::uint32_t{1} << 29) - 1;
  Marks marks(CapacityFor(places));
  const std::size_t mask = marks.size() - 1;
  inParallel(marks.size(), [&](std::size_t first, std::size_t last) {
    std::fill(marks.begin() + static_cast<std::ptrdiff_t>(first), marks.begin() + static_cast<std::ptrdiff_t>(last),
              FreeMark);
  });
  auto put = [&](std::uint64_t hash, std::string_view text, std::uint32_t place) {
    const std::uint32_t tag = static_cast<std::uint32_t>(hash >> 61) << 29, mine = tag | place;
    for (std::size_t slot = hash & mask;; slot = (slot + 1) & mask) {
      std::atomic_ref<std::uint32_t> at(marks[slot]);
      std::uint32_t mark = at.load(std::memory_order_relaxed);
      for (;;) {
        if (mark == FreeMark) {
          if (at.compare_exchange_weak(mark, mine, std::memory_order_relaxed)) return slot;
          continue;
        }
        if ((mark & ~PlaceMask) != tag || textAt(mark & PlaceMask) != text) break;
        if ((mark & PlaceMask) <= place || at.compare_exchange_weak(mark, mine, std::memory_order_relaxed)) return slot;
      }
    }
  };
  for (std::size_t t = 0; t < tables; ++t) ids[t].resize(from[t].Size());
  inParallel(places, [&](std::size_t first, std::size_t last) {
    std::size_t t = first < own ? 0 : tableOf(first);
    for (std::size_t place = first; place < last; ++place) {
      if (place < own) {
        put(hashes_[place], texts_[place].View(), static_cast<std::uint32_t>(place));
        continue;
      }
      while (place >= start[t + 1]) ++t;
      const std::size_t k = place - start[t];
      __builtin_prefetch(&marks[from[t].hashes_[std::min(k + 8, from[t].Size() - 1)] & mask]);
      ids[t][k] =
          static_cast<int>(put(from[t].hashes_[k], from[t].texts_[k].View(), static_cast<std::uint32_t>(place)));
    }
  });
  // A place whose mark holds it is the text's first: it takes the next id
  // of its table's new texts; any other refers to the first, noted -1 - place.
  std::vector<std::size_t> fresh(tables + 1, own);
  tbb::this_task_arena::isolate([&] {
    tbb::parallel_for(std::size_t{0}, tables, Common::RunContext::Wrap([&](std::size_t t) {
                        std::size_t count = 0;
                        for (std::size_t k = 0; k < ids[t].size(); ++k) {
                          const std::uint32_t first = marks[static_cast<std::size_t>(ids[t][k])] & PlaceMask;
                          ids[t][k] = first == start[t] + k ? static_cast<int>(count++) : -1 - static_cast<int>(first);
                        }
                        fresh[t + 1] = count;
                      }));
  });
  marks = Marks();
  for (std::size_t t = 0; t < tables; ++t) fresh[t + 1] += fresh[t];
  tbb::this_task_arena::isolate([&] {
    tbb::parallel_for(std::size_t{0}, tables, Common::RunContext::Wrap([&](std::size_t t) {
                        for (int& id : ids[t])
                          if (id >= 0) id += static_cast<int>(fresh[t]);
                      }));
  });
  tbb::this_task_arena::isolate([&] {
    tbb::parallel_for(std::size_t{0}, tables, Common::RunContext::Wrap([&](std::size_t t) {
                        for (int& id : ids[t]) {
                          if (id >= 0) continue;
                          const auto first = static_cast<std::size_t>(-1 - id);
                          if (first < own) {
                            id = static_cast<int>(first);
                            continue;
                          }
                          const std::size_t of = tableOf(first);
                          id = ids[of][first - start[of]];
                        }
                      }));
  });
  // The new texts in id order, table by table, each table's memory given
  // back as soon as its texts are over. The room after them is only ever
  // touched by the texts that come to take it.
  ReserveTexts(fresh[tables], roomAfter);
  for (std::size_t t = 0; t < tables; ++t) {
    texts_.resize(fresh[t + 1]);
    hashes_.resize(fresh[t + 1]);
    const TextInterner& table = from[t];
    inParallel(table.Size(), [&](std::size_t first, std::size_t last) {
      for (std::size_t k = first; k < last; ++k)
        if (const auto id = static_cast<std::size_t>(ids[t][k]); id >= fresh[t]) {
          texts_[id] = table.texts_[k];
          hashes_[id] = table.hashes_[k];
        }
    });
    from[t] = TextInterner(Keeping::Borrowed);
  }
  // The texts are distinct: each takes the first free slot from its hash on.
  // Lookups find the same ids whatever order the slots were filled in.
  Words slots(CapacityFor(Size()));
  const std::size_t slotMask = slots.size() - 1;
  inParallel(slots.size(), [&](std::size_t first, std::size_t last) {
    std::fill(slots.begin() + static_cast<std::ptrdiff_t>(first), slots.begin() + static_cast<std::ptrdiff_t>(last),
              FreeSlot);
  });
  inParallel(Size(), [&](std::size_t first, std::size_t last) {
    for (std::size_t id = first; id < last; ++id) {
      if (id + 8 < last) __builtin_prefetch(&slots[hashes_[id + 8] & slotMask]);
      const std::uint64_t mine = (hashes_[id] & TagMask) | id;
      for (std::size_t slot = hashes_[id] & slotMask;; slot = (slot + 1) & slotMask) {
        std::uint64_t free = FreeSlot;
        if (std::atomic_ref<std::uint64_t>(slots[slot]).compare_exchange_strong(free, mine, std::memory_order_relaxed))
          break;
      }
    }
  });
  slots_ = std::move(slots);
  return ids;
}

}  // namespace Ruvex::Core::Comparison
