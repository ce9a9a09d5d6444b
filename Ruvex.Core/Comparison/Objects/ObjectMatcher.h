#pragma once
// Pairs the drawing objects of two sheets and lists what changed. Positions are
// compared through the row and column pairings of the finished alignment, so
// an object that moved with its rows still pairs at distance 0. Identical
// objects pair first, however far apart; similar ones within a cost of 12.

#include <cstdint>
#include <span>
#include <string_view>
#include <utility>
#include <vector>

#include "Ruvex.Core/Common/Pair.h"
#include "Ruvex.Core/Comparison/Objects/AnchoredGreedyMatcher.h"
#include "Ruvex.Core/Comparison/Objects/ObjectDiff.h"
#include "Ruvex.Core/Matching/Correspondence.h"
#include "Ruvex.Core/Model/Sheet.h"

namespace Ruvex::Core::Comparison {

// A line index of side A to side B, from one pairing: an unmatched line goes
// along with the nearest matched line at or above it (the first one when it
// lies above all); without matched lines it is the identity.
class IndexMap {
 public:
  explicit IndexMap(std::span<const Matching::Correspondence> pairing);
  std::int64_t operator()(int x) const;

 private:
  std::vector<std::pair<int, int>> matched_;  // sorted by A
};

class ObjectMatcher {
 public:
  using ObjectPair = Common::Pair<Model::SheetObject>;
  using Places = std::pair<int, int>;  // (index in list A, index in list B)
  struct Pairing {
    std::vector<ObjectPair> Pairs;  // in acceptance order
    std::vector<Model::SheetObject> OnlyA;
    std::vector<Model::SheetObject> OnlyB;
    // Where each of the above stands in its input list, element by element.
    std::vector<Places> PairPlaces;
    std::vector<int> OnlyAPlaces;
    std::vector<int> OnlyBPlaces;
  };

  // Null object lists (unreadable) give nothing. `same` receives the pairs of
  // equal content (emptied first), and `samePlaces`, when given, their places.
  // Every difference carries the places of its objects in `a` and `b`.
  static std::vector<ObjectDiff> Match(const Model::Sheet::ObjectList& a, const Model::Sheet::ObjectList& b,
                                       std::span<const Matching::Correspondence> rowPairs,
                                       std::span<const Matching::Correspondence> columnPairs,
                                       std::vector<ObjectPair>& same);
  static std::vector<ObjectDiff> Match(const std::vector<Model::SheetObject>& a,
                                       const std::vector<Model::SheetObject>& b,
                                       std::span<const Matching::Correspondence> rowPairs,
                                       std::span<const Matching::Correspondence> columnPairs,
                                       std::vector<ObjectPair>& same, std::vector<Places>* samePlaces = nullptr);

  static Pairing Pair(const std::vector<Model::SheetObject>& a, const std::vector<Model::SheetObject>& b,
                      std::span<const Matching::Correspondence> rowPairs,
                      std::span<const Matching::Correspondence> columnPairs);

  static bool SameContent(const Model::SheetObject& x, const Model::SheetObject& y) {
    return x.Text() == y.Text() && x.Strikes() == y.Strikes();
  }
  static CellAnchor Anchor(const Model::SheetObject& o) { return {o.AnchorRow(), o.AnchorColumn()}; }
  static IndexMap BuildIndexMap(std::span<const Matching::Correspondence> pairing) { return IndexMap(pairing); }
  static double TextSimilarity(std::string_view x, std::string_view y);
  static int Levenshtein(std::u16string_view x, std::u16string_view y);
  // 0 to 2: the relative differences of width and height; unknown sizes count 0.
  static double SizeDifference(const Model::SheetObject& x, const Model::SheetObject& y);
};

}  // namespace Ruvex::Core::Comparison
