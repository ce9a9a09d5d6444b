#pragma once
// The rarity-weighted cost model of the alignment. A cell weighs more when its
// row and column carry more distinct information, when the user raised the
// weight of its row or column, and (with rarity weighting) when its value is
// rare in its sheet; information is measured in nats. A line's weight is the
// cost of leaving it unpaired; pairing two lines costs both weights minus what
// their aligned cells agree on.
//
// One model serves one sheet pair: texts are interned once (equal texts get
// equal ids in both sheets and every problem) and cell weights are computed
// once per sheet, since they do not depend on the pairing.

#include <cstdint>
#include <deque>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <vector>

#include "Ruvex.Core/Comparison/Alignment/CellWeight.h"
#include "Ruvex.Core/Comparison/Alignment/ILineCostModel.h"
#include "Ruvex.Core/Comparison/Alignment/TextInterner.h"
#include "Ruvex.Core/Comparison/ComparisonOptions.h"
#include "Ruvex.Core/Comparison/Pins/WeightFactorMap.h"

namespace Ruvex::Core::Comparison {

class ProductLineCostModel : public ILineCostModel {
 public:
  // useCrossPairing: key the tokens of a problem built with a pairing of the
  // other axis by the ordinals of its matched pairs.
  ProductLineCostModel(ComparisonOptions options, bool useCrossPairing);
  ~ProductLineCostModel() override;

  LineMatchingProblem Build(Axis axis, const SheetGrid& gridA, const SheetGrid& gridB,
                            const Matching::Pairing* crossPairing) override;
  bool SidesAreEqualAndExact(const SheetGrid& gridA, const SheetGrid& gridB) override;
  // Fills what Build would fill lazily; from then on Build only reads the model.
  bool PrepareConcurrentBuilds(const SheetGrid& gridA, const SheetGrid& gridB) override;

  // The weights of the grid's cells, indexed like the sheet's cell list (the
  // A or B weight factors of the options apply).
  const std::vector<CellWeight>& CellWeights(const SheetGrid& grid, bool isA);
  // The weight of one cell, without building the whole list.
  CellWeight CellWeightOf(const SheetGrid& grid, bool isA, std::size_t cellIndex);
  int InternId(std::string_view text);
  // The extents of the sheets the grids stand for, where the grids hold them
  // condensed (their long empty stretches cut short): a pair's gainless match
  // is judged by the lines a sheet really spans.
  void SetCrossExtents(int rows, int columns) noexcept { crossExtents_ = {rows, columns}; }

  static std::vector<CellWeight> ComputeCellWeights(const SheetGrid& grid, bool useRarity, bool byFormula,
                                                    const WeightFactorMap& rowFactors,
                                                    const WeightFactorMap& columnFactors, double cap);

  // wholeQuanta: every weight of both lines is a whole number of quanta, not
  // below 0, as the model's lines are; their sums may then be taken in any order while exact.
  static double DiffCost(const Line& a, const Line& b, bool contentKeyed, bool wholeQuanta = false) noexcept;
  static double AgreedWeight(const LineToken& a, const LineToken& b) noexcept;
  // Pairs that gain nothing are allowed when both lines together occupy at
  // most half of the cross extent.
  static bool AllowGainlessMatch(const Line& a, const Line& b, bool contentKeyed, int crossExtent) noexcept;
  static int AlignedPairCount(const Line& a, const Line& b, bool contentKeyed) noexcept;
  static LineMatchingProblem::FloorFunction MakeOutFloorProvider(bool contentKeyed);
  static std::uint64_t TokenKey(const LineToken& token, bool contentKeyed) noexcept;

  // Per line index of the axis: max(1, sqrt(sum of DescriptionNats / 4.543))
  // over the line's distinct non-empty keys; 1 for lines without one.
  static std::vector<double> LineWeights(const SheetGrid& grid, Axis axis, bool byFormula);
  // Rarity of every text of the sheet (keys, comments, link targets); the
  // views point into the grid's sheet.
  static std::unordered_map<std::string_view, double> BuildRarity(const SheetGrid& grid, bool byFormula, double cap);
  static double DescriptionNats(std::string_view text);
  static double ClassNats(char32_t codePoint) noexcept;
  static int CrossExtent(const SheetGrid& grid, Axis axis) noexcept;

 private:
  struct GridEntry;
  struct SheetTexts;
  GridEntry* FindEntry(const SheetGrid& grid, bool isA) const;
  GridEntry& EntryOf(const SheetGrid& grid, bool isA);
  void EnsureEntries(const SheetGrid& first, bool firstIsA, const SheetGrid* second, bool secondIsA);
  void AddEntry(const SheetGrid& grid, bool isA, SheetTexts& local);
  // The entry of a sheet with the same texts at the same places as `same`'s.
  bool WeighsExactly(const SheetGrid& grid, const GridEntry& entry) const;
  void AddEntryLike(const SheetGrid& grid, bool isA, const GridEntry& same);

  ComparisonOptions options_;
  bool byFormula_;
  std::optional<std::pair<int, int>> crossExtents_;  // rows, columns
  bool useCrossPairing_;
  // Put back from the entries' cells (and ownTexts_) once given back.
  void RestoreTable();

  // Borrows the texts of the sheets the entries keep alive, and of ownTexts_.
  // Given back (with tableSize_ ids handed out) while nothing asks for it.
  TextInterner ids_{TextInterner::Keeping::Borrowed};
  std::size_t tableSize_ = 0;
  bool tableReleased_ = false;
  std::deque<std::pair<int, std::string>> ownTexts_;  // texts interned by InternId, with their ids
  int emptyId_ = -1;                                  // the id of "", or -1 while it has none
  std::vector<std::unique_ptr<GridEntry>> grids_;
};

}  // namespace Ruvex::Core::Comparison
