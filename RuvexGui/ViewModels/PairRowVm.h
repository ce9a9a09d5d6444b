#pragma once
// One row of the pairing editor: an entry of the pairing with what the window
// shows of its two sides (names, encryption and password state, sheet kinds).
// The password marks come from RowPasswordState. Made by the model, never
// changed; equal when the stored members are equal.

#include <optional>
#include <string>

#include "Ruvex.Core/Model/SheetKind.h"
#include "RuvexGui/ViewModels/RowPasswordState.h"

namespace Ruvex::Gui {

struct PairRowVm : RowPasswordState {
  using Kind = Core::Model::SheetKind;

  std::optional<int> AIndex;
  std::optional<std::string> NameA;
  std::optional<int> BIndex;
  std::optional<std::string> NameB;
  std::optional<std::string> PathA;
  std::optional<std::string> PathB;
  std::optional<Kind> KindA;
  std::optional<Kind> KindB;
  bool SupportsAdjust = false;

  bool IsMatched() const noexcept { return AIndex && BIndex; }
  bool IsOnlyA() const noexcept { return AIndex && !BIndex; }
  bool IsOnlyB() const noexcept { return !AIndex && BIndex; }
  bool IsChartA() const noexcept { return KindA == Kind::ChartSheet; }
  bool IsChartB() const noexcept { return KindB == Kind::ChartSheet; }
  // "Pairing.ChartSheet" for a chart sheet side, else nothing.
  std::optional<std::string> ChartTipA() const;
  std::optional<std::string> ChartTipB() const;
  bool CanAdjust() const noexcept { return SupportsAdjust && IsMatched() && !IsChartA() && !IsChartB(); }

  // "PairRowVm { AIndex = 0, NameA = Sheet1, ... }", absent values as nothing.
  std::string ToString() const;
  friend bool operator==(const PairRowVm&, const PairRowVm&) = default;
};

}  // namespace Ruvex::Gui
