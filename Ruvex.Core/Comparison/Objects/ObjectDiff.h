#pragma once
// One reported difference of drawing objects: a changed pair, or an object on
// one side only.

#include <optional>
#include <string>

#include "Ruvex.Core/Model/SheetObject.h"

namespace Ruvex::Core::Comparison {

enum class ObjectDiffKind { Changed = 0, OnlyA = 1, OnlyB = 2 };

const char* ToString(ObjectDiffKind kind);

struct ObjectDiff {
  ObjectDiffKind Kind = ObjectDiffKind::Changed;
  std::optional<Model::SheetObject> A;  // absent for OnlyB
  std::optional<Model::SheetObject> B;  // absent for OnlyA
  // Where A and B stand in the object lists that were compared, -1 when absent
  // or not known. Equal objects are told apart by these: a sheet may hold
  // several identical shapes, of which only some differ.
  int IndexA = -1;
  int IndexB = -1;

  static ObjectDiff OnlyA(Model::SheetObject a, int indexA = -1) {
    return {ObjectDiffKind::OnlyA, std::move(a), std::nullopt, indexA, -1};
  }
  static ObjectDiff OnlyB(Model::SheetObject b, int indexB = -1) {
    return {ObjectDiffKind::OnlyB, std::nullopt, std::move(b), -1, indexB};
  }
  static ObjectDiff Changed(Model::SheetObject a, Model::SheetObject b, int indexA = -1, int indexB = -1) {
    return {ObjectDiffKind::Changed, std::move(a), std::move(b), indexA, indexB};
  }

  std::string ToString() const;
  // By what differs (kind and objects), not by where the objects stand.
  friend bool operator==(const ObjectDiff& x, const ObjectDiff& y) {
    return x.Kind == y.Kind && x.A == y.A && x.B == y.B;
  }
};

}  // namespace Ruvex::Core::Comparison
