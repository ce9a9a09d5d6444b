#pragma once
// One subfolder pair of a tree comparison. A folder on one side only keeps an
// empty container: its contents are not captured.

#include <optional>
#include <string>

#include "Ruvex.UseCase/Sessions/ContainerSnapshot.h"

namespace Ruvex::UseCase {

struct FolderSnapshot {
  std::optional<std::string> nameA;
  std::optional<std::string> nameB;
  std::string state;  // "onlyA", "onlyB", "changed", "same"
  ContainerSnapshot node;

  friend bool operator==(const FolderSnapshot&, const FolderSnapshot&) = default;
};

}  // namespace Ruvex::UseCase
