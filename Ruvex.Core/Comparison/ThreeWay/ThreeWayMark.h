#pragma once
// The compact description of one three-way result as the two derived sides
// see it from the origin: what A did (an operation and whether it renamed),
// what B did, how the two relate when both acted, and which of these facts are
// uncertain because something could not be read or its value is unknown. Leaf
// marks describe one change; unit marks and container marks summarise their
// children. Every front end shows these marks.

#include <span>
#include <string>

#include "Ruvex.Core/Common/Side.h"

namespace Ruvex::Core::Comparison::ThreeWay {

enum class MarkOp { None = 0, Changed = 1, Added = 2, Deleted = 3, Moved = 4 };
enum class MarkRelation { None = 0, Same = 1, Conflict = 2 };

const char* ToString(MarkOp op);
const char* ToString(MarkRelation relation);

struct MarkSide {
  MarkOp Op = MarkOp::None;
  bool Renamed = false;

  bool Any() const { return Op != MarkOp::None || Renamed; }

  std::string ToString() const;
  friend constexpr bool operator==(const MarkSide&, const MarkSide&) = default;
};

struct ThreeWayMark {
  MarkSide A;
  MarkSide B;
  // The relation of the two operations; for a container, Same when all its
  // changes are the same on both sides, else None.
  MarkRelation Content = MarkRelation::None;
  MarkRelation Rename = MarkRelation::None;  // None unless both sides renamed
  bool AUncertain = false;                   // what is shown for A may be wrong
  bool BUncertain = false;
  bool RelationUncertain = false;  // both sides certain, their relation not
  bool IsContainer = false;        // a folder, folder row or tree
  bool HasConflicts = false;       // container only: a child or its own renaming or deletion conflicts

  bool Any() const { return A.Any() || B.Any(); }
  bool IsUncertain() const { return AUncertain || BUncertain || RelationUncertain; }
  bool IsConflict() const;
  bool IsSame() const;

  // Only `side` acted; only its uncertain flag may be set.
  static ThreeWayMark OneSide(Common::Side side, MarkOp op, bool renamed, bool uncertain);
  // A leaf mark. Throws ArgumentException naming "content" when both sides
  // made the same operation and no content relation is given, "rename" when
  // both renamed and no rename relation is given.
  static ThreeWayMark Of(MarkSide a, MarkSide b, MarkRelation content, MarkRelation rename);
  // A unit mark from its children, its own sides (default: from the children)
  // read optimistically and pessimistically; where the readings differ, the
  // pessimistic one with the difference marked uncertain. Throws
  // ArgumentException naming "children" for a container child, "added" for
  // two added sides without content relation, "rename" as Of.
  static ThreeWayMark Unit(std::span<const ThreeWayMark> children, MarkSide a, MarkSide b, MarkRelation content,
                           MarkRelation rename);
  // A container mark (folder, folder row, tree) from its children.
  static ThreeWayMark Container(std::span<const ThreeWayMark> children, MarkSide a, MarkSide b, MarkRelation rename);

  std::string ToString() const;
  friend constexpr bool operator==(const ThreeWayMark&, const ThreeWayMark&) = default;
};

}  // namespace Ruvex::Core::Comparison::ThreeWay
