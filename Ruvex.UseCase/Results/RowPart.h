#pragma once
// The machine part of one result line, before it becomes a row: the kind
// word, the sides, the mark and what could not be read.

#include <optional>
#include <string>
#include <vector>

#include "Ruvex.UseCase/Results/SideValue.h"
#include "Ruvex.UseCase/Results/StoredMark.h"

namespace Ruvex::UseCase {

struct RowPart {
  std::string Kind;
  std::optional<SideValue> O;  // three-way lines only
  SideValue A;
  SideValue B;
  std::optional<StoredMark> Mark;
  std::optional<std::vector<std::string>> Unreadable;
  std::optional<std::string> Error;

  friend bool operator==(const RowPart&, const RowPart&) = default;
};

}  // namespace Ruvex::UseCase
