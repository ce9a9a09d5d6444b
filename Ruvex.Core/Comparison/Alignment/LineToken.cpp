/*
 * Compares two tokens field by field and renders one as record-style text, with the total weight
 * worked out at the moment of the call.
 */
#include "Ruvex.Core/Comparison/Alignment/LineToken.h"

#include "Ruvex.Core/Common/SameDouble.h"

#include <cmath>

#include "Ruvex.Core/Comparison/RecordText.h"

namespace Ruvex::Core::Comparison {

namespace {}  // namespace

// The total is left out because it follows from the three weights: 1 + 2 + 0 and 2 + 1 + 0 both
// total 3, yet such tokens differ.
bool operator==(const LineToken& a, const LineToken& b) noexcept {
  return a.CrossIndex == b.CrossIndex && a.ContentId == b.ContentId && a.CommentId == b.CommentId &&
         a.LinkId == b.LinkId && SameDouble(a.WContent, b.WContent) && SameDouble(a.WComment, b.WComment) &&
         SameDouble(a.WLink, b.WLink);
}

std::string LineToken::ToString() const {
  return "LineToken { CrossIndex = " + std::to_string(CrossIndex) + ", ContentId = " + std::to_string(ContentId) +
         ", CommentId = " + std::to_string(CommentId) + ", LinkId = " + std::to_string(LinkId) +
         ", WContent = " + RecordText::Number(WContent) + ", WComment = " + RecordText::Number(WComment) +
         ", WLink = " + RecordText::Number(WLink) + ", WTotal = " + RecordText::Number(WTotal()) + " }";
}

}  // namespace Ruvex::Core::Comparison
