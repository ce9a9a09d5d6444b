#pragma once
// The editing state of the alignment editor for one sheet pair: weights of
// rows and columns per side, row and column pins, loners (whole lines that
// must pair with nothing) and the pairwise anti-pins it was opened with,
// which it keeps but does not show. Refused edits come back as localised
// texts, never as exceptions; every accepted change is announced.

#include <cstddef>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

#include "Ruvex.Core/Common/Side.h"
#include "Ruvex.Core/Comparison/Axis.h"
#include "Ruvex.Core/Comparison/Pins/SheetPairAdjustments.h"
#include "Ruvex.Core/Model/Sheet.h"
#include "RuvexGui/ViewModels/ViewModelBase.h"
#include "RuvexGui/ViewModels/WeightLevel.h"

namespace Ruvex::Gui {

class SheetAdjustEditViewModel : public ViewModelBase {
 public:
  using Axis = Core::Comparison::Axis;
  using Side = Core::Common::Side;
  using SheetPtr = std::shared_ptr<const Core::Model::Sheet>;
  using WeightMap = std::unordered_map<int, WeightLevel>;
  using PinList = std::vector<std::pair<int, int>>;

  // Null sheets are argument errors naming "sheetA" / "sheetB".
  SheetAdjustEditViewModel(SheetPtr sheetA, SheetPtr sheetB, const Core::Comparison::SheetPairAdjustments& initial,
                           bool considerRowGaps, bool considerColumnGaps);

  const SheetPtr& SheetA() const noexcept { return sheetA_; }
  const SheetPtr& SheetB() const noexcept { return sheetB_; }
  bool ConsiderRowGaps() const noexcept { return considerRowGaps_; }
  bool ConsiderColumnGaps() const noexcept { return considerColumnGaps_; }
  bool ConsidersGaps(Axis axis) const noexcept { return axis == Axis::Row ? considerRowGaps_ : considerColumnGaps_; }

  // The live map of that axis and side; only Emphasized and Deemphasized are stored.
  WeightMap& Weights(Axis axis, Side side) noexcept { return weights_[Slot(axis, side)]; }
  const WeightMap& Weights(Axis axis, Side side) const noexcept { return weights_[Slot(axis, side)]; }
  WeightLevel WeightOf(Axis axis, Side side, int index) const;
  // Normal -> Emphasized -> Deemphasized -> Normal. A negative index is an
  // argument error naming "index".
  void Cycle(WeightMap& weights, int index);

  // In ascending A order.
  const PinList& RowPins() const { return SortedPins(Axis::Row); }
  const PinList& ColumnPins() const { return SortedPins(Axis::Column); }
  const PinList& Pins(Axis axis) const { return SortedPins(axis); }
  // The 1-based number on the pin badge of that line; nothing when unpinned.
  std::optional<int> RowPinOrdinal(Side side, int index) const { return PinOrdinal(Axis::Row, side, index); }
  std::optional<int> ColumnPinOrdinal(Side side, int index) const { return PinOrdinal(Axis::Column, side, index); }
  std::optional<int> PinOrdinal(Axis axis, Side side, int index) const;

  // Null when accepted; else the refusal text and nothing changes.
  std::optional<std::string> TryAddRowPin(int a, int b) { return TryAddPin(Axis::Row, a, b); }
  std::optional<std::string> TryAddColumnPin(int a, int b) { return TryAddPin(Axis::Column, a, b); }
  std::optional<std::string> TryAddPin(Axis axis, int a, int b);
  std::optional<std::string> TryToggleRowLoner(Side side, int index) { return TryToggleLoner(Axis::Row, side, index); }
  std::optional<std::string> TryToggleColumnLoner(Side side, int index) {
    return TryToggleLoner(Axis::Column, side, index);
  }
  std::optional<std::string> TryToggleLoner(Axis axis, Side side, int index);
  const std::set<int>& Loners(Axis axis, Side side) const noexcept { return loners_[Slot(axis, side)]; }
  bool IsLoner(Axis axis, Side side, int index) const { return Loners(axis, side).contains(index); }
  // Removes the pin of A line a; announces a change only when there was one.
  void RemovePin(Axis axis, int a);

  // Clears everything, the kept pairwise anti-pins too.
  void Reset();
  // The state as the comparison's record; it shares no collection with the editor.
  Core::Comparison::SheetPairAdjustments BuildAdjustments() const;
  // Loners of A ascending, loners of B ascending, then the kept anti-pins in their order.
  std::vector<Core::Comparison::AntiPin> CurrentAntiPins(Axis axis) const;
  bool HasAdjustments() const noexcept;

  // Raised after every change, just after the "HasAdjustments" notification.
  std::size_t SubscribeAdjustmentsChanged(std::function<void()> listener);
  void UnsubscribeAdjustmentsChanged(std::size_t token);

 private:
  static std::size_t Slot(Axis axis, Side side) noexcept {
    return static_cast<std::size_t>(axis) * 2 + static_cast<std::size_t>(side);
  }
  std::pair<int, int> Counts(Axis axis) const noexcept;
  std::optional<std::string> GapDisabledError(Axis axis) const;
  const PinList& SortedPins(Axis axis) const;
  void NotifyChanged();

  SheetPtr sheetA_;
  SheetPtr sheetB_;
  bool considerRowGaps_;
  bool considerColumnGaps_;
  WeightMap weights_[4];
  std::map<int, int> pins_[2];
  std::set<int> loners_[4];
  std::vector<Core::Comparison::AntiPin> keptAntiPins_[2];

  // Rebuilt on first use after a change.
  mutable std::optional<PinList> sortedPins_[2];
  mutable std::optional<std::unordered_map<int, int>> ordinals_[4];

  std::vector<std::pair<std::size_t, std::function<void()>>> changedListeners_;
  std::size_t nextChangedToken_ = 1;
};

}  // namespace Ruvex::Gui
