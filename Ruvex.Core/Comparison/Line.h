#pragma once
// A row or a column of a sheet as the aligner sees it: a sorted bag of cell
// tokens and its weight, which is also the cost of leaving it unpaired.
// Lines are shared (LineRef); Line::Empty stands for every line without cells.

#include <memory>
#include <vector>

#include "Ruvex.Core/Comparison/LineToken.h"

namespace Ruvex::Core::Comparison {

class Line;
using LineRef = std::shared_ptr<const Line>;
using LineList = std::vector<LineRef>;

class Line {
 public:
  // Weight = sum of the tokens' WTotal, in token order.
  explicit Line(std::vector<LineToken> tokens);

  const std::vector<LineToken>& Tokens() const noexcept { return tokens_; }
  double Weight() const noexcept { return weight_; }

  // The one shared line with no tokens and weight 0.
  static const LineRef& Empty();

 private:
  std::vector<LineToken> tokens_;
  double weight_ = 0;
};

}  // namespace Ruvex::Core::Comparison
