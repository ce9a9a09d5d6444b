#pragma once
// One three-way shape change: the origin's object (none for an added one) and
// what each derived side did with it.

#include <optional>
#include <string>

#include "Ruvex.Core/Comparison/ThreeWay/ThreeWayClass.h"
#include "Ruvex.Core/Comparison/ThreeWay/ThreeWayStates.h"
#include "Ruvex.Core/Model/SheetObject.h"

namespace Ruvex::Core::Comparison::ThreeWay {

// Objects are values: identical shapes of one sheet are told apart by their
// place in the sheet's object list, which the records carry beside them (-1
// when not known). Equality is by what changed, not by where.
struct ThreeWayObjectSide {
  ItemState State = ItemState::Unchanged;
  std::optional<Model::SheetObject> Object;  // the side's object when changed or added there
  std::optional<Model::SheetObject> Kept;    // the side's object found equal to the origin's
  int Index = -1;                            // where Object stands in the side's list

  static ThreeWayObjectSide With(ItemState state, std::optional<Model::SheetObject> object = std::nullopt,
                                 std::optional<Model::SheetObject> kept = std::nullopt, int index = -1) {
    return {state, std::move(object), std::move(kept), index};
  }

  std::string ToString() const;
  friend bool operator==(const ThreeWayObjectSide& x, const ThreeWayObjectSide& y) {
    return x.State == y.State && x.Object == y.Object && x.Kept == y.Kept;
  }
};

struct ThreeWayObjectChange {
  ThreeWayClass Class = ThreeWayClass::A;
  std::optional<Model::SheetObject> O;
  ThreeWayObjectSide A;
  ThreeWayObjectSide B;
  bool OUnreadable = false;
  int OIndex = -1;  // where O stands in the origin's list

  bool HasUnread() const { return OUnreadable || A.State == ItemState::Unreadable || B.State == ItemState::Unreadable; }
  bool HasCertainChange() const;

  std::string ToString() const;
  friend bool operator==(const ThreeWayObjectChange& x, const ThreeWayObjectChange& y) {
    return x.Class == y.Class && x.O == y.O && x.A == y.A && x.B == y.B && x.OUnreadable == y.OUnreadable;
  }
};

// Changed, Added or Deleted: a state that is a certain change.
constexpr bool IsCertainChange(ItemState state) {
  return state == ItemState::Changed || state == ItemState::Added || state == ItemState::Deleted;
}

inline bool ThreeWayObjectChange::HasCertainChange() const {
  return !OUnreadable && (IsCertainChange(A.State) || IsCertainChange(B.State));
}

}  // namespace Ruvex::Core::Comparison::ThreeWay
