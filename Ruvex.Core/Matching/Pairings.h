#pragma once
// Checks and edits of whole pairings: the comparators validate a pairing
// before trusting it, and the pairing editors join and split pairs with
// Connect and Disconnect. Edits never change their input and return pairings
// in canonical order: every A index ascending with its partner or -1, then
// the only-B entries in ascending B order.

#include <map>
#include <set>
#include <span>
#include <string>
#include <string_view>
#include <utility>

#include "Ruvex.Core/Matching/Correspondence.h"
#include "Ruvex.Core/Matching/IMatcher.h"
#include "Ruvex.Core/Model/SheetKind.h"

namespace Ruvex::Core::Matching {

class Pairings {
 public:
  // Throws ArgumentException naming `paramName` at the first index that is out
  // of range, repeated, or left uncovered.
  static void Validate(std::span<const Correspondence> pairing, int countA, int countB, std::string_view paramName);

  // A new pairing in which aIndex is matched with bIndex; their former
  // partners become one-sided.
  static Pairing Connect(std::span<const Correspondence> pairing, int aIndex, int bIndex);
  // A new pairing in which the matched pair (aIndex, bIndex) is split.
  static Pairing Disconnect(std::span<const Correspondence> pairing, int aIndex, int bIndex);

  static std::set<std::pair<int, int>> MatchedSet(std::span<const Correspondence> pairing);

  // Pairs two sheet lists by name with `matcher`, never across sheet kinds.
  static Pairing PairWithinKinds(std::span<const std::string> namesA, std::span<const Model::SheetKind> kindsA,
                                 std::span<const std::string> namesB, std::span<const Model::SheetKind> kindsB,
                                 IMatcher<std::string>& matcher);

  // The canonical pairing of a map from A index to B index.
  static Pairing Build(const std::map<int, int>& matches, int countA, int countB);
  // (entries with an A index, entries with a B index).
  static std::pair<int, int> Extent(std::span<const Correspondence> pairing) noexcept;
  static std::map<int, int> MatchMap(std::span<const Correspondence> pairing);
};

}  // namespace Ruvex::Core::Matching
