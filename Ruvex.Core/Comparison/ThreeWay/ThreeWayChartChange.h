#pragma once
// One three-way chart change (the origin's chart, none for an added one, and
// what each derived side did with it), and one classed part of such a change.
// In the item differences held here the origin is the two-way side A: SeriesA,
// ShapeA and LabelA index the origin chart, the B indexes the side's chart.

#include <memory>
#include <optional>
#include <string>

#include "Ruvex.Core/Comparison/Objects/ChartDiff.h"
#include "Ruvex.Core/Comparison/ThreeWay/ThreeWayObjectChange.h"
#include "Ruvex.Core/Model/SheetChart.h"

namespace Ruvex::Core::Comparison::ThreeWay {

struct ThreeWayChartSide {
  ItemState State = ItemState::Unchanged;
  std::optional<Model::SheetChart> Chart;  // the side's chart when changed or added there
  ChartItems Items;                        // origin-to-side item differences of a changed chart; by identity
  std::optional<Model::SheetChart> Kept;   // the side's chart found equal to the origin's
  std::shared_ptr<const ChartCorrespondence> Correspondence = ChartCorrespondence::Empty();  // by identity

  static ThreeWayChartSide With(
      ItemState state, std::optional<Model::SheetChart> chart = std::nullopt, ChartItems items = {},
      std::optional<Model::SheetChart> kept = std::nullopt,
      std::shared_ptr<const ChartCorrespondence> correspondence = ChartCorrespondence::Empty()) {
    return {state, std::move(chart), std::move(items), std::move(kept), std::move(correspondence)};
  }

  std::string ToString() const;
  friend bool operator==(const ThreeWayChartSide&, const ThreeWayChartSide&) = default;
};

struct ThreeWayChartChange {
  ThreeWayClass Class = ThreeWayClass::A;
  std::optional<Model::SheetChart> O;
  ThreeWayChartSide A;
  ThreeWayChartSide B;
  bool OUnreadable = false;

  bool HasUnread() const { return OUnreadable || A.State == ItemState::Unreadable || B.State == ItemState::Unreadable; }
  bool HasCertainChange() const { return !OUnreadable && (IsCertainChange(A.State) || IsCertainChange(B.State)); }

  std::string ToString() const;
  friend bool operator==(const ThreeWayChartChange&, const ThreeWayChartChange&) = default;
};

// One element of a chart change (title, a series, a label, ...) with its own
// class; at least one of A and B is present.
struct ThreeWayChartPart {
  std::optional<ChartItemDiff> A;  // the item of the origin-to-A comparison
  std::optional<ChartItemDiff> B;  // the item of the origin-to-B comparison
  ThreeWayClass Class = ThreeWayClass::A;

  std::string ToString() const;
  friend bool operator==(const ThreeWayChartPart&, const ThreeWayChartPart&) = default;
};

}  // namespace Ruvex::Core::Comparison::ThreeWay
