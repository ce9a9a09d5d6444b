/*
 * Takes over its tokens and sums their weight once at construction; lines without tokens can share
 * one instance of weight 0.
 */
#include "Ruvex.Core/Comparison/Line.h"

#include <utility>

namespace Ruvex::Core::Comparison {

Line::Line(std::vector<LineToken> tokens) : tokens_(std::move(tokens)) {
  for (const LineToken& token : tokens_) weight_ += token.WTotal();
}

const LineRef& Line::Empty() {
  static const LineRef empty = std::make_shared<const Line>(std::vector<LineToken>{});
  return empty;
}

}  // namespace Ruvex::Core::Comparison
