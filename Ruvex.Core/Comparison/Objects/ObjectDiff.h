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

  static ObjectDiff OnlyA(Model::SheetObject a) { return {ObjectDiffKind::OnlyA, std::move(a), std::nullopt}; }
  static ObjectDiff OnlyB(Model::SheetObject b) { return {ObjectDiffKind::OnlyB, std::nullopt, std::move(b)}; }
  static ObjectDiff Changed(Model::SheetObject a, Model::SheetObject b) {
    return {ObjectDiffKind::Changed, std::move(a), std::move(b)};
  }

  std::string ToString() const;
  friend bool operator==(const ObjectDiff&, const ObjectDiff&) = default;
};

}  // namespace Ruvex::Core::Comparison
