#pragma once
// How two paired charts differ (or that a chart is on one side only), and the
// record of a paired chart without differences. The charts are those as read.

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "Ruvex.Core/Common/SharedCollection.h"
#include "Ruvex.Core/Comparison/Objects/ChartCorrespondence.h"
#include "Ruvex.Core/Comparison/Objects/ChartItemDiff.h"
#include "Ruvex.Core/Model/SheetChart.h"

namespace Ruvex::Core::Comparison {

using ChartItems = Common::SharedCollection<std::vector<ChartItemDiff>>;

struct ChartDiff {
  ChartDiffKind Kind = ChartDiffKind::Changed;
  std::optional<Model::SheetChart> A;  // absent for OnlyB
  std::optional<Model::SheetChart> B;  // absent for OnlyA
  ChartItems Items;                    // empty for OnlyA and OnlyB; by identity
  std::shared_ptr<const ChartCorrespondence> Correspondence = ChartCorrespondence::Empty();  // by identity

  std::string ToString() const;
  friend bool operator==(const ChartDiff&, const ChartDiff&) = default;
};

struct SameChart {
  Model::SheetChart A;
  Model::SheetChart B;
  std::shared_ptr<const ChartCorrespondence> Correspondence = ChartCorrespondence::Empty();  // by identity

  friend bool operator==(const SameChart&, const SameChart&) = default;
};

}  // namespace Ruvex::Core::Comparison
