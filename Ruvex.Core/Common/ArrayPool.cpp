/*
 * Lends byte arrays from one mutex-guarded list and takes them back when a rental ends. Rent looks
 * in the list first and allocates only when nothing there is large enough; a rental's destructor
 * and move assignment both give the array back through Release. The retained total equals the sum
 * of the listed capacities, so both change under the same lock.
 */
#include "Ruvex.Core/Common/ArrayPool.h"

#include <algorithm>
#include <mutex>
#include <utility>
#include <vector>

#include "Ruvex.Core/Common/MemoryGuard.h"

namespace Ruvex::Core::Common {

namespace {
constexpr std::size_t RetainedLimit = 256u << 20;  // total bytes kept for reuse
constexpr std::size_t CachedArrays = 4;

struct Cached {
  std::unique_ptr<std::uint8_t[]> data;
  std::size_t capacity;
};

struct Pool {
  std::mutex lock;
  std::vector<Cached> arrays;
  std::size_t retained = 0;
};

Pool& SharedPool() {
  static Pool* pool = new Pool();  // never destroyed: rentals may outlive static teardown
  return *pool;
}
}  // namespace

ArrayPool::Rental::Rental(std::unique_ptr<std::uint8_t[]> data, std::size_t capacity, std::size_t size)
    : data_(std::move(data)), capacity_(capacity), size_(size) {}

ArrayPool::Rental::Rental(Rental&& other) noexcept
    : data_(std::move(other.data_)),
      capacity_(std::exchange(other.capacity_, 0)),
      size_(std::exchange(other.size_, 0)) {}

ArrayPool::Rental& ArrayPool::Rental::operator=(Rental&& other) noexcept {
  if (this != &other) {
    // The array held so far goes back to the pool before the other one is taken over.
    Release();
    data_ = std::move(other.data_);
    capacity_ = std::exchange(other.capacity_, 0);
    size_ = std::exchange(other.size_, 0);
  }
  return *this;
}

ArrayPool::Rental::~Rental() { Release(); }

void ArrayPool::Rental::Release() noexcept {
  if (!data_) return;
  if (capacity_ <= RetainedLimit) {
    Pool& pool = SharedPool();
    std::lock_guard guard(pool.lock);
    try {
      pool.arrays.push_back({std::move(data_), capacity_});
      pool.retained += capacity_;
      // Keep the largest arrays within the limits; drop the rest.
      std::sort(pool.arrays.begin(), pool.arrays.end(),
                [](const Cached& x, const Cached& y) { return x.capacity > y.capacity; });
      // Sorted largest first, so the smallest array goes first: with 200 MiB listed and 100 MiB
      // returned, the total of 300 MiB exceeds 256 and the 100 MiB array is dropped.
      while (pool.arrays.size() > CachedArrays || pool.retained > RetainedLimit) {
        pool.retained -= pool.arrays.back().capacity;
        pool.arrays.pop_back();
      }
    } catch (...) {
      // The array is simply freed when it cannot be cached.
    }
  }
  // Frees an array too large for the pool; one handed to the list has already left data_ null.
  data_.reset();
  capacity_ = size_ = 0;
}

ArrayPool::Rental ArrayPool::Rent(std::size_t bytes) {
  {
    Pool& pool = SharedPool();
    std::lock_guard guard(pool.lock);
    // Smallest cached array that is large enough.
    auto best = pool.arrays.end();
    // With 64, 16 and 8 MiB listed, a request for 10 MiB takes the 16 MiB array.
    for (auto it = pool.arrays.begin(); it != pool.arrays.end(); ++it)
      if (it->capacity >= bytes && (best == pool.arrays.end() || it->capacity < best->capacity)) best = it;
    if (best != pool.arrays.end()) {
      Cached taken = std::move(*best);
      pool.arrays.erase(best);
      pool.retained -= taken.capacity;
      return Rental(std::move(taken.data), taken.capacity, bytes);
    }
  }
  // Reached after the lock is released, so a slow check or allocation does not hold up other
  // threads.
  MemoryGuard::EnsureAvailable(bytes);
  // A request for zero bytes still gets a real array, so Data() is not null.
  const std::size_t capacity = std::max<std::size_t>(bytes, 1);
  return Rental(std::unique_ptr<std::uint8_t[]>(new std::uint8_t[capacity]), capacity, bytes);
}

void ArrayPool::Trim() {
  Pool& pool = SharedPool();
  std::lock_guard guard(pool.lock);
  pool.arrays.clear();
  pool.retained = 0;
}

}  // namespace Ruvex::Core::Common
