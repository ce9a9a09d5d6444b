/*
 * Compares two cell weights by their six stored numbers and writes one out as record-style text,
 * which also shows the derived total.
 */
#include "Ruvex.Core/Comparison/Alignment/CellWeight.h"

#include "Ruvex.Core/Common/SameDouble.h"

#include <cmath>

#include "Ruvex.Core/Comparison/RecordText.h"

namespace Ruvex::Core::Comparison {

namespace {}  // namespace

// Total() needs no comparison of its own, being the sum of three compared parts; equal totals with
// different rarity factors still make two weights unequal.
bool operator==(const CellWeight& a, const CellWeight& b) noexcept {
  return SameDouble(a.Content, b.Content) && SameDouble(a.Comment, b.Comment) && SameDouble(a.Link, b.Link) &&
         SameDouble(a.RarityContent, b.RarityContent) && SameDouble(a.RarityComment, b.RarityComment) &&
         SameDouble(a.RarityLink, b.RarityLink);
}

std::string CellWeight::ToString() const {
  using RecordText::Number;
  return "CellWeight { Content = " + Number(Content) + ", Comment = " + Number(Comment) + ", Link = " + Number(Link) +
         ", RarityContent = " + Number(RarityContent) + ", RarityComment = " + Number(RarityComment) +
         ", RarityLink = " + Number(RarityLink) + ", Total = " + Number(Total()) + " }";
}

}  // namespace Ruvex::Core::Comparison
