#pragma once
// What one side did to a line, a cell or an item (object, chart, name, unit)
// of a three-way change, and which kind of line change it is.

namespace Ruvex::Core::Comparison::ThreeWay {

enum class LineChangeKind { Added = 0, Deleted = 1, Moved = 2 };

enum class LineState {
  Unchanged = 0,  // there and in place; the O side of every deletion and move
  Added = 1,
  Changed = 2,       // kept an O line the other side deleted, with changed cells
  MaybeChanged = 3,  // kept an O line the other side deleted, with cells of unknown value
  Deleted = 4,
  Moved = 5,
  Absent = 6,            // no line at this place
  ContainerDeleted = 7,  // the whole sheet is missing on that side
};

enum class CellState {
  Unchanged = 0,
  Changed = 1,
  RowDeleted = 2,
  ColumnDeleted = 3,
  ContainerDeleted = 4,
  Unknown = 5
};

enum class ItemState {
  Unchanged = 0,
  Changed = 1,
  Added = 2,
  Deleted = 3,
  Absent = 4,
  ContainerDeleted = 5,
  Unknown = 6,
  Unreadable = 7,
};

const char* ToString(LineChangeKind kind);
const char* ToString(LineState state);
const char* ToString(CellState state);
const char* ToString(ItemState state);

}  // namespace Ruvex::Core::Comparison::ThreeWay
