#pragma once
// Makes the lines of one build in shared blocks instead of two allocations
// per line: a line and its arrays are placed one after the other in a block,
// and the line's reference shares the block's ownership, so a block lives
// while any of its lines is referenced.

#include <cstddef>
#include <memory>
#include <vector>

#include "Ruvex.Core/Comparison/Alignment/Line.h"

namespace Ruvex::Core::Comparison {

class LineArena {
 public:
  // Blocks small enough to come from memory the heap already holds.
  static constexpr std::size_t BlockBytes = std::size_t{1} << 16;

  LineArena() = default;
  // Lines may read their content ids from ids that `owner` keeps: every block
  // keeps it too.
  explicit LineArena(std::shared_ptr<const void> owner) : owner_(std::move(owner)) {}

  // `contentIds`, when given, hold at least tokens.size() ids that `owner`
  // keeps: where they are the tokens' content ids in order (and the tokens
  // have no comment or link), the line reads them there instead of keeping
  // a copy of its own.
  LineRef Make(const std::vector<LineToken>& tokens, const int* contentIds = nullptr);

 private:
  struct Block;
  std::shared_ptr<const void> owner_;
  std::shared_ptr<Block> block_;
};

}  // namespace Ruvex::Core::Comparison
