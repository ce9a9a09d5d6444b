/*
 * Hands out mappings that start on a huge page and keeps some freed ones for reuse. One mutex
 * guards two fixed tables: Allocate moves a kept block to the live table or maps a new one, and
 * Free moves it back or unmaps it. Entries are removed by copying the last one over them, so table
 * order carries no meaning. Blocks to unmap are first copied to locals, so that the system calls
 * run outside the lock.
 */
#include "Ruvex.Core/Common/Platform/LargeBlockCache.h"

#include <sys/mman.h>

#include <cstdint>
#include <new>

#include "Ruvex.Core/Common/Platform/HugePageAllocator.h"

namespace Ruvex::Core::Common::Platform {

namespace {

constexpr std::size_t Page = 4096;

std::size_t RoundUp(std::size_t bytes, std::size_t unit) noexcept { return (bytes + unit - 1) / unit * unit; }

}  // namespace

// Blocks still handed out are unmapped too, so their pointers must not be used after the cache is
// gone.
LargeBlockCache::~LargeBlockCache() {
  Release();
  for (int i = 0; i < liveCount_; ++i) Unmap(live_[i].Data, live_[i].Bytes);
}

LargeBlockCache& LargeBlockCache::Shared() noexcept {
  // Never destroyed: blocks are freed during static teardown too.
  alignas(LargeBlockCache) static unsigned char storage[sizeof(LargeBlockCache)];
  // Placement into static storage avoids operator new, which may itself call this cache.
  static LargeBlockCache* cache = ::new (storage) LargeBlockCache();
  return *cache;
}

void* LargeBlockCache::Map(std::size_t bytes) noexcept {
  // Mapped with room to start on a huge page, the rest given back.
  const std::size_t mapped = bytes + Alignment;
  void* raw = ::mmap(nullptr, mapped, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
  if (raw == MAP_FAILED) return nullptr;
  const auto begin = reinterpret_cast<std::uintptr_t>(raw);
  // For 34 MB mapped at address 1 MB, the mapping is 36 MB long and ends at 37 MB; the block
  // starts at 2 MB, so 1 MB is given back in front and 1 MB behind.
  const std::uintptr_t aligned = RoundUp(begin, Alignment);
  if (aligned > begin) ::munmap(raw, aligned - begin);
  const std::uintptr_t end = begin + mapped;
  if (end > aligned + bytes) ::munmap(reinterpret_cast<void*>(aligned + bytes), end - aligned - bytes);
  AdviseHugePages(reinterpret_cast<void*>(aligned), bytes);
  return reinterpret_cast<void*>(aligned);
}

void LargeBlockCache::Unmap(void* data, std::size_t bytes) noexcept {
  if (data != nullptr && bytes > 0) ::munmap(data, bytes);
}

// The caller holds lock_ and gives `out` room for MaxKept blocks.
int LargeBlockCache::TakeKept(Block* out) noexcept {
  const int n = keptCount_;
  for (int i = 0; i < n; ++i) out[i] = kept_[i];
  keptCount_ = 0;
  keptBytes_ = 0;
  return n;
}

void* LargeBlockCache::Allocate(std::size_t bytes) noexcept {
  // The upper bound keeps the rounding here and the added alignment in Map from overflowing.
  if (bytes == 0 || bytes > (std::size_t{1} << 46)) return nullptr;
  const std::size_t size = RoundUp(bytes, Page);
  Block unmap[MaxKept];
  int unmapCount = 0;
  void* reused = nullptr;
  {
    std::lock_guard guard(lock_);
    if (liveCount_ == MaxLive) return nullptr;
    int best = -1;
    // The smallest kept block that fits is chosen, which leaves larger ones for larger requests.
    for (int i = 0; i < keptCount_; ++i)
      if (kept_[i].Bytes >= size && (best < 0 || kept_[i].Bytes < kept_[best].Bytes)) best = i;
    if (best >= 0) {
      const Block taken = kept_[best];
      kept_[best] = kept_[--keptCount_];
      keptBytes_ -= taken.Bytes;
      // Recorded with the trimmed size, since the tail is unmapped below: a 40 MB block serving 33
      // MB gives back 7 MB, and a later Free must count only 33.
      live_[liveCount_++] = {taken.Data, size};
      reused = taken.Data;
      if (taken.Bytes > size) unmap[unmapCount++] = {static_cast<char*>(taken.Data) + size, taken.Bytes - size};
    } else {
      // What is kept cannot serve: give it all back before taking more.
      unmapCount = TakeKept(unmap);
    }
  }
  for (int i = 0; i < unmapCount; ++i) Unmap(unmap[i].Data, unmap[i].Bytes);
  if (reused != nullptr) return reused;

  void* data = Map(size);
  if (data == nullptr) return nullptr;
  {
    std::lock_guard guard(lock_);
    // The lock was released while mapping, so other threads may have filled the table since the
    // first check.
    if (liveCount_ < MaxLive) {
      live_[liveCount_++] = {data, size};
      return data;
    }
  }
  Unmap(data, size);
  return nullptr;
}

bool LargeBlockCache::Free(void* data) noexcept {
  // Map returns only aligned addresses, so other pointers are turned away without taking the lock.
  if (data == nullptr || reinterpret_cast<std::uintptr_t>(data) % Alignment != 0) return false;
  Block unmap{nullptr, 0};
  {
    std::lock_guard guard(lock_);
    int at = -1;
    for (int i = liveCount_ - 1; i >= 0; --i)
      if (live_[i].Data == data) {
        at = i;
        break;
      }
    if (at < 0) return false;
    const Block freed = live_[at];
    live_[at] = live_[--liveCount_];
    // With 30 MB kept, a freed block of 12 MB would pass the 40 MB limit and is unmapped instead.
    if (keptCount_ < MaxKept && keptBytes_ + freed.Bytes <= Limit) {
      kept_[keptCount_++] = freed;
      keptBytes_ += freed.Bytes;
    } else {
      unmap = freed;
    }
  }
  Unmap(unmap.Data, unmap.Bytes);
  return true;
}

std::size_t LargeBlockCache::KeptBytes() const noexcept {
  std::lock_guard guard(lock_);
  return keptBytes_;
}

void LargeBlockCache::Release() noexcept {
  Block unmap[MaxKept];
  int unmapCount = 0;
  {
    std::lock_guard guard(lock_);
    unmapCount = TakeKept(unmap);
  }
  for (int i = 0; i < unmapCount; ++i) Unmap(unmap[i].Data, unmap[i].Bytes);
}

}  // namespace Ruvex::Core::Common::Platform
