#pragma once
// Turns a finished two-way comparison into the snapshots a session record keeps
// for later detail queries: per sheet pair its row and column alignments (by
// line labels) and its differing matched lines, worst match first; per folder
// comparison its file and subfolder pairs. A pure function of its input.

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "Ruvex.Core/Comparison/Books/BookComparison.h"
#include "Ruvex.Core/Comparison/Books/FolderComparison.h"
#include "Ruvex.Core/Comparison/Sheets/SheetComparison.h"
#include "Ruvex.UseCase/Sessions/ContainerSnapshot.h"
#include "Ruvex.UseCase/Sessions/SheetSnapshot.h"

namespace Ruvex::UseCase {

class SnapshotBuilder {
 public:
  // One snapshot; never marked renamed, even when the two names differ.
  static std::vector<SheetSnapshot> BuildSheet(const Core::Comparison::SheetComparison& comparison,
                                               const std::optional<std::string>& nameA,
                                               const std::optional<std::string>& nameB);
  // One snapshot per sheet pair, in the comparison's order.
  static std::vector<SheetSnapshot> BuildBook(const Core::Comparison::BookComparison& book);
  // The workbook pairs; never subfolders.
  static ContainerSnapshot BuildFolder(const Core::Comparison::FolderComparison& folder);
  // The workbook pairs and, to the whole depth, the subfolder pairs.
  static ContainerSnapshot BuildTree(const Core::Comparison::TreeComparison& tree);

  // One workbook pair, with its sheet pairs when it was compared.
  static FileSnapshot File(const Core::Comparison::BookPairComparison& pair);

  // The alignment of a pair that was not compared: no lines at all.
  static const AxisAlignment& EmptyAlignment();

  // The matched row (column) pairs with at least one differing position,
  // lowest agreement first, equal ratios in alignment order; at most `limit`.
  static std::vector<LineScoreView> RowScores(const Core::Comparison::SheetComparison& comparison,
                                              std::size_t limit = SIZE_MAX);
  static std::vector<LineScoreView> ColumnScores(const Core::Comparison::SheetComparison& comparison,
                                                 std::size_t limit = SIZE_MAX);

 private:
  using Label = std::function<std::string(int)>;

  static SheetSnapshot Pair(const Core::Comparison::SheetPairComparison& pair);
  static FolderSnapshot Dir(const Core::Comparison::DirPairComparison& pair);
  static SheetSnapshot Of(const std::optional<std::string>& nameA, const std::optional<std::string>& nameB,
                          const Core::Comparison::SheetComparison& comparison, std::string state, bool renamed);
  static AxisAlignment RowAlignment(const Core::Comparison::SheetComparison& comparison);
  static AxisAlignment ColumnAlignment(const Core::Comparison::SheetComparison& comparison);
  static AxisAlignment BuildAxis(int countA, int countB,
                                 const Core::Comparison::SharedRuns<Core::Matching::Correspondence>& pairs,
                                 const Core::Common::Pair<Core::Comparison::SharedRuns<int>>& oneSided,
                                 const Core::Comparison::SharedList<Core::Comparison::LineMatchQuality>& moved,
                                 const Label& label);
};

}  // namespace Ruvex::UseCase
