/*
 * Gives the enumerators of the three-way records the fixed names that appear in their text forms.
 * No switch has a default label, so a compiler that warns about unhandled enumerators can point
 * out a newly added one. The returned pointers refer to string literals: they stay valid for the
 * whole run and must not be freed.
 */
#include "Ruvex.Core/Comparison/ThreeWay/ThreeWayStates.h"

#include "Ruvex.Core/Comparison/ThreeWay/ThreeWayClass.h"

namespace Ruvex::Core::Comparison::ThreeWay {

const char* ToString(ThreeWayClass cls) {
  switch (cls) {
    case ThreeWayClass::A:
      return "A";
    case ThreeWayClass::B:
      return "B";
    case ThreeWayClass::Same:
      return "Same";
    case ThreeWayClass::Conflict:
      return "Conflict";
    case ThreeWayClass::ConflictUnverified:
      return "ConflictUnverified";
    case ThreeWayClass::AUnknown:
      return "AUnknown";
    case ThreeWayClass::BUnknown:
      return "BUnknown";
  }
  // Reached only by a value outside the listed enumerators, such as one cast from an integer; the
  // caller still gets a printable string, not null.
  return "?";
}

// The records call this as ThreeWay::ToString, because inside their member functions the plain
// name finds their own ToString first.
const char* ToString(ThreeWayResult result) {
  switch (result) {
    case ThreeWayResult::NoDiff:
      return "NoDiff";
    case ThreeWayResult::AOnly:
      return "AOnly";
    case ThreeWayResult::BOnly:
      return "BOnly";
    case ThreeWayResult::Both:
      return "Both";
  }
  return "?";
}

const char* ToString(LineChangeKind kind) {
  switch (kind) {
    case LineChangeKind::Added:
      return "Added";
    case LineChangeKind::Deleted:
      return "Deleted";
    case LineChangeKind::Moved:
      return "Moved";
  }
  return "?";
}

// "Added", "Deleted" and "Moved" are also names of LineChangeKind, so the text alone does not tell
// which enum it came from.
const char* ToString(LineState state) {
  switch (state) {
    case LineState::Unchanged:
      return "Unchanged";
    case LineState::Added:
      return "Added";
    case LineState::Changed:
      return "Changed";
    case LineState::MaybeChanged:
      return "MaybeChanged";
    case LineState::Deleted:
      return "Deleted";
    case LineState::Moved:
      return "Moved";
    case LineState::Absent:
      return "Absent";
    case LineState::ContainerDeleted:
      return "ContainerDeleted";
  }
  return "?";
}

const char* ToString(CellState state) {
  switch (state) {
    case CellState::Unchanged:
      return "Unchanged";
    case CellState::Changed:
      return "Changed";
    case CellState::RowDeleted:
      return "RowDeleted";
    case CellState::ColumnDeleted:
      return "ColumnDeleted";
    case CellState::ContainerDeleted:
      return "ContainerDeleted";
    case CellState::Unknown:
      return "Unknown";
  }
  return "?";
}

// Unknown and Unreadable are separate states and keep separate names here.
const char* ToString(ItemState state) {
  switch (state) {
    case ItemState::Unchanged:
      return "Unchanged";
    case ItemState::Changed:
      return "Changed";
    case ItemState::Added:
      return "Added";
    case ItemState::Deleted:
      return "Deleted";
    case ItemState::Absent:
      return "Absent";
    case ItemState::ContainerDeleted:
      return "ContainerDeleted";
    case ItemState::Unknown:
      return "Unknown";
    case ItemState::Unreadable:
      return "Unreadable";
  }
  return "?";
}

}  // namespace Ruvex::Core::Comparison::ThreeWay
