#include "Ruvex.Core/Comparison/Alignment/LineArena.h"

#include <algorithm>
#include <new>

namespace Ruvex::Core::Comparison {

namespace {

// What a line and its arrays of doubles and ints need.
constexpr std::size_t ArenaAlign = std::max(alignof(Line), alignof(double));
constexpr std::size_t ArenaRounded(std::size_t bytes) { return (bytes + ArenaAlign - 1) / ArenaAlign * ArenaAlign; }

// A placed line and its arrays, one after the other.
std::size_t ArenaEntryBytes(std::size_t storageBytes) {
  return ArenaRounded(sizeof(Line)) + ArenaRounded(storageBytes);
}

// Gives a block and its count cache lines of their own. Every line's
// reference takes and drops the count, and the blocks of threads building
// side by side would otherwise be neighbours on the heap, each thread's
// count stealing the others' line.
template <class T>
struct CacheLineAllocator {
  using value_type = T;
  static constexpr std::size_t CacheLine = 64;

  CacheLineAllocator() = default;
  template <class U>
  explicit CacheLineAllocator(const CacheLineAllocator<U>&) noexcept {}

  static std::size_t Bytes(std::size_t n) noexcept { return (n * sizeof(T) + CacheLine - 1) / CacheLine * CacheLine; }
  T* allocate(std::size_t n) { return static_cast<T*>(::operator new (Bytes(n), std::align_val_t{CacheLine})); }
  // Unsized: compilers without sized deallocation declare no sized form.
  void deallocate(T* p, std::size_t) noexcept { ::operator delete (p, std::align_val_t{CacheLine}); }
  template <class U>
  bool operator==(const CacheLineAllocator<U>&) const noexcept {
    return true;
  }
};

}  // namespace

struct LineArena::Block {
  Block(std::size_t bytes, std::shared_ptr<const void> idsOwner)
      : data(std::make_unique_for_overwrite<std::byte[]>(bytes)), capacity(bytes), owner(std::move(idsOwner)) {}
  Block(const Block&) = delete;
  Block& operator=(const Block&) = delete;
  ~Block() {
    for (std::size_t at = 0; at < used;) {
      Line* line = std::launder(reinterpret_cast<Line*>(data.get() + at));
      at += ArenaEntryBytes(line->StorageBytes());
      line->~Line();
    }
  }

  std::unique_ptr<std::byte[]> data;
  std::size_t capacity;
  std::size_t used = 0;
  std::shared_ptr<const void> owner;  // of the content ids lines read in place
};

LineRef LineArena::Make(const std::vector<LineToken>& tokens, const int* contentIds) {
  const Line::Shape shape = Line::ShapeOf(tokens);
  const bool shared = contentIds && owner_ && !shape.Extras && !tokens.empty() &&
                      std::equal(tokens.begin(), tokens.end(), contentIds,
                                 [](const LineToken& token, int id) { return token.ContentId == id; });
  const std::size_t bytes = ArenaEntryBytes(Line::StorageBytes(tokens.size(), shape, shared));
  if (!block_ || block_->capacity - block_->used < bytes)
    block_ = std::allocate_shared<Block>(CacheLineAllocator<Block>(), std::max(BlockBytes, bytes), owner_);
  std::byte* at = block_->data.get() + block_->used;
  std::byte* storage = at + ArenaRounded(sizeof(Line));
  Line* line = shared ? new (at) Line(tokens, storage, shape, contentIds) : new (at) Line(tokens, storage, shape);
  block_->used += bytes;
  return LineRef(block_, line);
}

}  // namespace Ruvex::Core::Comparison
