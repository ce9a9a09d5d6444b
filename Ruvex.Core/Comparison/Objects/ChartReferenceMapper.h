#pragma once
// Rewrites the cell references in chart texts (=Sheet1!$B$2:$B$13) from side-A
// coordinates into side-B coordinates through the row and column pairings of the
// compared sheets, and brings both sides' references into one canonical text, so
// that the chart comparison can compare reference texts for plain equality.
// Texts that are not plain references pass through unchanged.

#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <vector>

#include "Ruvex.Core/Matching/Correspondence.h"

namespace Ruvex::Core::Comparison {

class SheetComparison;

class ChartReferenceMapper {
 public:
  static constexpr int LastRow = 1048575;
  static constexpr int LastColumn = 16383;

  // One axis of one sheet pair: A line index to B line index.
  class AxisMap {
   public:
    // `mapped`: (A, B) pairs in order; the first pair for an A index wins.
    AxisMap(const std::vector<std::pair<int, int>>& mapped, int largestIndex);
    // The matched pairs of the pairing, then the moved pairs (IndexA, IndexB).
    template <class PairList, class MovedList>
    static AxisMap From(const PairList& pairing, const MovedList& moved, int largestIndex) {
      std::vector<std::pair<int, int>> mapped;
      mapped.reserve(pairing.size() + moved.size());
      for (const auto& c : pairing)
        if (c.A >= 0 && c.B >= 0) mapped.emplace_back(c.A, c.B);
      for (const auto& m : moved) mapped.emplace_back(m.IndexA, m.IndexB);
      return AxisMap(mapped, largestIndex);
    }

    std::optional<int> Single(int x) const;
    std::optional<std::pair<int, int>> Range(int a, int b) const;
    std::optional<int> Outside(int x) const;
    // First position in the sorted mapped indexes whose index is not less than x.
    std::size_t LowerBound(int x) const;

   private:
    std::unordered_map<int, int> map_;
    std::vector<int> sorted_;
    int largest_;
  };

  struct SheetMap {
    std::string NameB;
    std::shared_ptr<const AxisMap> Rows;
    std::shared_ptr<const AxisMap> Columns;
    bool operator==(const SheetMap& o) const { return NameB == o.NameB && Rows == o.Rows && Columns == o.Columns; }
  };

  struct CellRef {
    int Row = 0;
    int Column = 0;
    bool RowAbsolute = false;
    bool ColumnAbsolute = false;
    bool operator==(const CellRef&) const = default;
    std::string ToString() const;
  };

  struct Area {
    std::optional<std::string> SheetName;
    CellRef First;
    std::optional<CellRef> Last;
    bool operator==(const Area&) const = default;

    static std::optional<Area> TryParse(std::string_view reference);
    static std::optional<CellRef> ParseCell(std::string_view text);
    static std::optional<Area> MapTo(const Area& area, const SheetMap& map);
    std::string ToString() const;
  };

  struct SheetPair {
    std::string NameA;
    std::string NameB;
    std::shared_ptr<const SheetComparison> Comparison;
  };

  explicit ChartReferenceMapper(const std::vector<SheetPair>& pairs);
  // From ready sheet maps keyed by A sheet name; the first entry of a name wins.
  explicit ChartReferenceMapper(const std::vector<std::pair<std::string, SheetMap>>& sheets);
  ChartReferenceMapper(const ChartReferenceMapper&) = delete;
  ChartReferenceMapper& operator=(const ChartReferenceMapper&) = delete;

  // The shared mapper of no sheet pairs: it only canonicalises.
  static const ChartReferenceMapper& Empty();

  std::optional<std::string> MapA(const std::optional<std::string>& text) const { return Rewrite(text, true); }
  std::optional<std::string> NormalizeB(const std::optional<std::string>& text) const { return Rewrite(text, false); }
  std::optional<std::string> Rewrite(const std::optional<std::string>& text, bool mapSheets) const;

  // Splits at commas outside apostrophe quotes; nothing when a quote is left open.
  static std::optional<std::vector<std::string>> SplitTopLevel(std::string_view text);

  // Whether a sheet name can be written without quotes.
  static bool IsPlainSheetName(std::string_view name);
  static bool LooksLikeReference(std::string_view name);

 private:
  const SheetMap* Find(std::string_view sheetA) const;

  std::unordered_map<std::string, SheetMap> sheets_;  // keyed by the upper-cased A name
};

}  // namespace Ruvex::Core::Comparison
