#pragma once
// The weights of the three parts of one cell (content, comment, link) and the
// rarity factors they were computed with.

#include <string>

namespace Ruvex::Core::Comparison {

struct CellWeight {
  double Content = 0;
  double Comment = 0;
  double Link = 0;
  double RarityContent = 0;
  double RarityComment = 0;
  double RarityLink = 0;

  double Total() const noexcept { return Content + Comment + Link; }
  std::string ToString() const;
  // Doubles are equal when both are NaN.
  friend bool operator==(const CellWeight& a, const CellWeight& b) noexcept;
};

}  // namespace Ruvex::Core::Comparison
