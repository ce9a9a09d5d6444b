/*
 * Compares and prints cell weights member by member, keeping a weight equal to its copy even when
 * it holds NaN.
 */
#include "Ruvex.Core/Comparison/CellWeight.h"

#include <cmath>

#include "Ruvex.Core/Comparison/RecordText.h"

namespace Ruvex::Core::Comparison {

namespace {
// NaN does not equal itself under ==, so the second test is what makes two NaN members count as
// the same.
bool Same(double x, double y) noexcept { return x == y || (std::isnan(x) && std::isnan(y)); }
}  // namespace

bool operator==(const CellWeight& a, const CellWeight& b) noexcept {
  return Same(a.Content, b.Content) && Same(a.Comment, b.Comment) && Same(a.Link, b.Link) &&
         Same(a.RarityContent, b.RarityContent) && Same(a.RarityComment, b.RarityComment) &&
         Same(a.RarityLink, b.RarityLink);
}

// Total is printed last, though equality does not look at it.
std::string CellWeight::ToString() const {
  using RecordText::Number;
  return "CellWeight { Content = " + Number(Content) + ", Comment = " + Number(Comment) + ", Link = " + Number(Link) +
         ", RarityContent = " + Number(RarityContent) + ", RarityComment = " + Number(RarityComment) +
         ", RarityLink = " + Number(RarityLink) + ", Total = " + Number(Total()) + " }";
}

}  // namespace Ruvex::Core::Comparison
