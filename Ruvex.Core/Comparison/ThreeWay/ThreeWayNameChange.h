#pragma once
// One three-way defined-name change: the origin's name (none for an added one
// and while the origin's names could not be read) and what each derived side
// did with it, its definition and its spelling.

#include <optional>
#include <string>
#include <vector>

#include "Ruvex.Core/Comparison/ThreeWay/ThreeWayClass.h"
#include "Ruvex.Core/Comparison/ThreeWay/ThreeWayStates.h"
#include "Ruvex.Core/Model/DefinedName.h"

namespace Ruvex::Core::Comparison::ThreeWay {

struct ThreeWayNameSide {
  ItemState State = ItemState::Unchanged;
  std::optional<Model::DefinedName> Name;  // the side's version; none when it has none or it is not known
  bool Renamed = false;                    // spelled differently from the origin (letter case)

  static ThreeWayNameSide With(ItemState state, std::optional<Model::DefinedName> name = std::nullopt,
                               bool renamed = false) {
    return {state, std::move(name), renamed};
  }

  std::string ToString() const;
  friend bool operator==(const ThreeWayNameSide&, const ThreeWayNameSide&) = default;
};

struct ThreeWayNameChange {
  // The class of the change of the definition (of the renaming, for a change made only by renaming).
  ThreeWayClass Class = ThreeWayClass::A;
  std::optional<Model::DefinedName> O;
  ThreeWayNameSide A;
  ThreeWayNameSide B;
  bool OUnreadable = false;

  bool HasUnread() const { return OUnreadable || A.State == ItemState::Unreadable || B.State == ItemState::Unreadable; }
  // 'O', 'A', 'B' of what could not be read.
  std::vector<char> UnreadSides() const;
  // The class of the sides' respelling; none unless a side renamed.
  std::optional<ThreeWayClass> Rename() const;
  // Class when something was unread or a side touched the name, then Rename.
  std::vector<ThreeWayClass> Classes() const;

  std::string ToString() const;
  friend bool operator==(const ThreeWayNameChange&, const ThreeWayNameChange&) = default;
};

}  // namespace Ruvex::Core::Comparison::ThreeWay
