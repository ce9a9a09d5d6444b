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

}  // namespace

struct LineArena::Block {
  explicit Block(std::size_t bytes) : data(std::make_unique_for_overwrite<std::byte[]>(bytes)), capacity(bytes) {}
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
};

LineRef LineArena::Make(const std::vector<LineToken>& tokens) {
  const Line::Shape shape = Line::ShapeOf(tokens);
  const std::size_t bytes = ArenaEntryBytes(Line::StorageBytes(tokens.size(), shape));
  if (!block_ || block_->capacity - block_->used < bytes) block_ = std::make_shared<Block>(std::max(BlockBytes, bytes));
  std::byte* at = block_->data.get() + block_->used;
  Line* line = new (at) Line(tokens, at + ArenaRounded(sizeof(Line)), shape);
  block_->used += bytes;
  return LineRef(block_, line);
}

}  // namespace Ruvex::Core::Comparison
