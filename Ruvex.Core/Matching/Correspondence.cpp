/*
 * Builds index pairs only after refusing negative indexes: -1 marks a missing partner, so a
 * negative one let through would silently turn a match into an unpaired item.
 */
#include "Ruvex.Core/Matching/Correspondence.h"

#include "Ruvex.Core/Common/ArgumentErrors.h"

namespace Ruvex::Core::Matching {

using Common::ArgumentOutOfRangeException;

Correspondence Correspondence::Matched(int a, int b) {
  // A is tested first, so when both are negative the exception names a.
  if (a < 0) throw ArgumentOutOfRangeException("a");
  if (b < 0) throw ArgumentOutOfRangeException("b");
  return {a, b};
}

Correspondence Correspondence::OnlyA(int a) {
  if (a < 0) throw ArgumentOutOfRangeException("a");
  return {a, -1};
}

Correspondence Correspondence::OnlyB(int b) {
  if (b < 0) throw ArgumentOutOfRangeException("b");
  return {-1, b};
}

std::string Correspondence::ToString() const {
  std::string text(1, '(');
  text += std::to_string(A);
  text += ", ";
  text += std::to_string(B);
  text += ')';
  return text;
}

}  // namespace Ruvex::Core::Matching
