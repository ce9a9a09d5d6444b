#include "Ruvex.Core/Common/Platform/LargeBlockCache.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <thread>
#include <vector>

namespace Ruvex::Core::Common::Platform {
namespace {

constexpr std::size_t MB = std::size_t{1} << 20;

bool Aligned(const void* p) { return reinterpret_cast<std::uintptr_t>(p) % LargeBlockCache::Alignment == 0; }

TEST(LargeBlockCache, TakesBackOnlyItsOwnBlocks) {
  LargeBlockCache cache;
  void* block = cache.Allocate(LargeBlockCache::Threshold + 5);
  ASSERT_NE(block, nullptr);
  EXPECT_TRUE(Aligned(block));
  std::memset(block, 0xab, LargeBlockCache::Threshold + 5);

  // Pointers from malloc, even on a huge-page boundary, are left to free().
  void* aligned = nullptr;
  ASSERT_EQ(::posix_memalign(&aligned, LargeBlockCache::Alignment, 64), 0);
  void* plain = std::malloc(64);
  EXPECT_FALSE(cache.Free(aligned));
  EXPECT_FALSE(cache.Free(plain));
  EXPECT_FALSE(cache.Free(nullptr));
  EXPECT_FALSE(cache.Free(static_cast<char*>(block) + 16));
  std::free(aligned);
  std::free(plain);

  EXPECT_TRUE(cache.Free(block));
  EXPECT_FALSE(cache.Free(block));  // once only
}

// A freed block serves the next request of its size or less; a request it
// cannot serve gives back everything kept before mapping anew.
TEST(LargeBlockCache, ReusesKeptBlocksAndReleasesThemOnAMiss) {
  LargeBlockCache cache;
  const std::size_t size = 36 * MB;
  void* first = cache.Allocate(size);
  ASSERT_NE(first, nullptr);
  ASSERT_TRUE(cache.Free(first));
  EXPECT_EQ(cache.KeptBytes(), size);

  void* again = cache.Allocate(size - 3 * MB - 7);
  EXPECT_EQ(again, first);
  EXPECT_EQ(cache.KeptBytes(), 0u);
  std::memset(again, 1, size - 3 * MB - 7);
  ASSERT_TRUE(cache.Free(again));
  // Only what the last holder asked for (to the page) was kept.
  EXPECT_EQ(cache.KeptBytes(), size - 3 * MB);

  void* larger = cache.Allocate(size);
  ASSERT_NE(larger, nullptr);
  EXPECT_EQ(cache.KeptBytes(), 0u);
  std::memset(larger, 2, size);
  EXPECT_TRUE(cache.Free(larger));
}

TEST(LargeBlockCache, KeepsNoMoreThanItsLimit) {
  LargeBlockCache cache;
  const std::size_t size = LargeBlockCache::Limit / 2 + MB;
  void* a = cache.Allocate(size);
  void* b = cache.Allocate(size);
  void* huge = cache.Allocate(LargeBlockCache::Limit + MB);
  ASSERT_TRUE(a && b && huge);
  ASSERT_TRUE(cache.Free(huge));
  EXPECT_EQ(cache.KeptBytes(), 0u);
  ASSERT_TRUE(cache.Free(a));
  ASSERT_TRUE(cache.Free(b));
  EXPECT_EQ(cache.KeptBytes(), size);
  cache.Release();
  EXPECT_EQ(cache.KeptBytes(), 0u);
}

// Threads that allocate, fill, check and free side by side never share a block.
TEST(LargeBlockCache, ThreadsNeverShareABlock) {
  LargeBlockCache cache;
  constexpr int Threads = 4;
  std::vector<int> failures(Threads, 0);
  std::vector<std::thread> workers;
  for (int t = 0; t < Threads; ++t)
    workers.emplace_back([&, t] {
      for (int round = 0; round < 6; ++round) {
        const std::size_t size = LargeBlockCache::Threshold + static_cast<std::size_t>((t + round) % 3) * MB;
        auto* data = static_cast<unsigned char*>(cache.Allocate(size));
        if (data == nullptr) {
          ++failures[t];
          continue;
        }
        const auto mark = static_cast<unsigned char>(t * 16 + round);
        std::memset(data, mark, size);
        std::this_thread::yield();
        for (std::size_t i = 0; i < size; i += 4096)
          if (data[i] != mark || data[size - 1] != mark) {
            ++failures[t];
            break;
          }
        if (!cache.Free(data)) ++failures[t];
      }
    });
  for (auto& w : workers) w.join();
  for (int t = 0; t < Threads; ++t) EXPECT_EQ(failures[t], 0) << "thread " << t;
}

}  // namespace
}  // namespace Ruvex::Core::Common::Platform
