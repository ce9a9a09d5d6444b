#pragma once
// One workbook pair of a folder or tree comparison, with the snapshots of its
// sheet pairs when it was compared.

#include <optional>
#include <string>
#include <vector>

#include "Ruvex.UseCase/Sessions/SheetSnapshot.h"

namespace Ruvex::UseCase {

struct FileSnapshot {
  std::optional<std::string> nameA;
  std::optional<std::string> nameB;
  std::string state;  // "error", "onlyA", "onlyB", "changed", "same"
  std::optional<std::string> error;
  std::vector<SheetSnapshot> sheets;

  friend bool operator==(const FileSnapshot&, const FileSnapshot&) = default;
};

}  // namespace Ruvex::UseCase
