#pragma once
// Compares an origin sheet with two sheets derived from it. It aligns no three
// sheets at once: it runs the two two-way comparisons origin against A and
// origin against B, and composes them: every row and column of A and B is
// placed relative to the origin, each deletion, move and addition of a line and
// each changed cell gets the class that says who changed it and whether the
// two sides agree, and the shape and chart changes are composed through the
// origin.

#include <functional>
#include <map>
#include <memory>
#include <set>
#include <span>
#include <string>
#include <vector>

#include "Ruvex.Core/Common/Progress.h"
#include "Ruvex.Core/Comparison/Books/UnreadNote.h"
#include "Ruvex.Core/Comparison/ComparisonOptions.h"
#include "Ruvex.Core/Comparison/Sheets/SheetComparison.h"
#include "Ruvex.Core/Comparison/Sheets/SheetGrid.h"
#include "Ruvex.Core/Comparison/ThreeWay/ThreeWayAxis.h"
#include "Ruvex.Core/Comparison/ThreeWay/ThreeWaySheetComparison.h"

namespace Ruvex::Core::Comparison::ThreeWay {

class ThreeWaySheetComparator {
 public:
  // Origin against A on progress 0 to 0.5, origin against B on 0.5 to 1, each
  // under its own low-memory labels; then Compose. Sheets whose strike styles
  // are unknown are compared without strike ranges. Throws
  // ArgumentNullException naming "o", "a", "b"; two-way failures propagate.
  static ThreeWaySheetComparison::Ptr Compare(const SheetPtr& o, const SheetPtr& a, const SheetPtr& b,
                                              const ComparisonOptions& options, Common::IProgress* progress = nullptr,
                                              UnknownStrikes unknownStrikes = {});

  // Composes two finished two-way comparisons that share the origin as their
  // side A. `o`, when given, is the origin as read (with its strike ranges).
  // Throws ArgumentNullException naming "oa" or "ob".
  static ThreeWaySheetComparison::Ptr Compose(const SheetComparison::Ptr& oa, const SheetComparison::Ptr& ob,
                                              bool byFormula, UnknownStrikes unknownStrikes = {},
                                              const SheetPtr& o = nullptr);

  // The comparable content of one added row or column: its cells keyed by
  // the origin line they sit in ("o" + index) or, in a line the side added
  // too, by their order among such lines ("x" + k).
  class LineContent {
   public:
    std::string Text;                           // the encoded content
    std::map<std::string, std::string> Tokens;  // key -> cell token, for every known cell
    std::set<std::string> UnknownKeys;          // keys of cells of unknown value

    // A key unknown on either side matches anything.
    bool SameAs(const LineContent& other) const;
  };
  using ContentOf = std::function<LineContent(int line)>;

  // The O lines in which one side changed cells, or has cells of unknown value.
  struct ChangedLines {
    std::vector<char> ChangedA, ChangedB, UnknownA, UnknownB;  // flags by O line

    static bool Has(const std::vector<char>& set, int o) {
      return o >= 0 && o < static_cast<int>(set.size()) && set[static_cast<std::size_t>(o)];
    }
  };

  struct EqualLines {
    int A = 0;  // positions in the two lists of added lines
    int B = 0;
    bool Unverified = false;
    friend bool operator==(const EqualLines&, const EqualLines&) = default;
  };
  // Above this many position pairs, added lines pair only along the diagonal.
  static constexpr long long MatchTableLimit = 4'000'000;

  // The line steps of the composition.
  static ThreeWayLineSide SideOf(const ThreeWayAxis& axis, int o);
  static std::vector<ThreeWayLineChange> ComposeAxis(const ThreeWayAxis& a, const ThreeWayAxis& b,
                                                     const ChangedLines& changed, const ContentOf& contentA,
                                                     const ContentOf& contentB);
  // `isRow`: the line is a row, so a cell's cross index is its column.
  static LineContent LineContentOf(const CellRange& cells, std::span<const int> unknownCross, bool isRow,
                                   const ThreeWayAxis& crossAxis, bool byFormula, bool strikesKnown);
  // The equal added lines of the two lists, in order: a longest common
  // subsequence, or the diagonal above MatchTableLimit.
  static std::vector<EqualLines> MatchEqual(std::span<const int> as, std::span<const int> bs, const ContentOf& contentA,
                                            const ContentOf& contentB);
  // The token of one cell: key, comment, strikes (when known), link, tooltip.
  static std::string CellToken(const Model::Cell& cell, bool byFormula, bool strikesKnown);
};

}  // namespace Ruvex::Core::Comparison::ThreeWay
