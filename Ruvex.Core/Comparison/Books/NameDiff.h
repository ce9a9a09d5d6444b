#pragma once
// One difference of defined names between two books.

#include <optional>
#include <string>

#include "Ruvex.Core/Model/DefinedName.h"

namespace Ruvex::Core::Comparison {

enum class NameDiffKind { Changed = 0, OnlyA = 1, OnlyB = 2, Unknown = 3, Renamed = 4 };

const char* ToString(NameDiffKind kind);

struct NameDiff {
  NameDiffKind Kind = NameDiffKind::Changed;
  std::optional<Model::DefinedName> A;  // absent for OnlyB
  std::optional<Model::DefinedName> B;  // absent for OnlyA

  // Both present and their names differ (ordinal).
  bool NameDiffers() const { return A && B && A->Name != B->Name; }

  std::string ToString() const;
  friend bool operator==(const NameDiff&, const NameDiff&) = default;
};

}  // namespace Ruvex::Core::Comparison
