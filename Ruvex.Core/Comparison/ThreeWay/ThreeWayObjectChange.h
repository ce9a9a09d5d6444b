#pragma once
// One three-way shape change: the origin's object (none for an added one) and
// what each derived side did with it.

#include <optional>
#include <string>

#include "Ruvex.Core/Comparison/ThreeWay/ThreeWayClass.h"
#include "Ruvex.Core/Comparison/ThreeWay/ThreeWayStates.h"
#include "Ruvex.Core/Model/SheetObject.h"

namespace Ruvex::Core::Comparison::ThreeWay {

struct ThreeWayObjectSide {
  ItemState State = ItemState::Unchanged;
  std::optional<Model::SheetObject> Object;  // the side's object when changed or added there
  std::optional<Model::SheetObject> Kept;    // the side's object found equal to the origin's

  static ThreeWayObjectSide With(ItemState state, std::optional<Model::SheetObject> object = std::nullopt,
                                 std::optional<Model::SheetObject> kept = std::nullopt) {
    return {state, std::move(object), std::move(kept)};
  }

  std::string ToString() const;
  friend bool operator==(const ThreeWayObjectSide&, const ThreeWayObjectSide&) = default;
};

struct ThreeWayObjectChange {
  ThreeWayClass Class = ThreeWayClass::A;
  std::optional<Model::SheetObject> O;
  ThreeWayObjectSide A;
  ThreeWayObjectSide B;
  bool OUnreadable = false;

  bool HasUnread() const { return OUnreadable || A.State == ItemState::Unreadable || B.State == ItemState::Unreadable; }
  bool HasCertainChange() const;

  std::string ToString() const;
  friend bool operator==(const ThreeWayObjectChange&, const ThreeWayObjectChange&) = default;
};

// Changed, Added or Deleted: a state that is a certain change.
constexpr bool IsCertainChange(ItemState state) {
  return state == ItemState::Changed || state == ItemState::Added || state == ItemState::Deleted;
}

inline bool ThreeWayObjectChange::HasCertainChange() const {
  return !OUnreadable && (IsCertainChange(A.State) || IsCertainChange(B.State));
}

}  // namespace Ruvex::Core::Comparison::ThreeWay
