#pragma once
// One cell position of the origin where at least one derived side differs or
// is unknown, with the class of the change and what each side holds there.

#include <optional>
#include <string>

#include "Ruvex.Core/Comparison/Books/UnreadNote.h"
#include "Ruvex.Core/Comparison/ThreeWay/ThreeWayClass.h"
#include "Ruvex.Core/Comparison/ThreeWay/ThreeWayStates.h"
#include "Ruvex.Core/Model/Cell.h"

namespace Ruvex::Core::Comparison::ThreeWay {

// Changed: the side's cell; Unknown: the two-way placeholder (empty content,
// the side's comment); Unchanged: the side's cell at the mapped position (an
// empty one where it has none), or nothing when the row or column has no
// counterpart there; nothing for the deleted states.
struct ThreeWayCellSide {
  CellState State = CellState::Unchanged;
  std::optional<Model::Cell> Cell;

  std::string ToString() const;
  friend bool operator==(const ThreeWayCellSide&, const ThreeWayCellSide&) = default;
};

struct ThreeWayCellChange {
  ThreeWayClass Class = ThreeWayClass::A;
  Model::Cell O;  // never missing: an empty cell where the origin has none; strikes as read
  ThreeWayCellSide A;
  ThreeWayCellSide B;
  bool UnknownO = false;
  Comparison::UnknownStrikes UnknownStrikes;  // all false when every strike style was read

  std::string ToString() const;
  friend bool operator==(const ThreeWayCellChange&, const ThreeWayCellChange&) = default;
};

}  // namespace Ruvex::Core::Comparison::ThreeWay
