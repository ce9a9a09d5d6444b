#pragma once
// One side of a result line: the text shown after "A:", "B:" or "O:", and the
// row side that the machine-readable row stores for it.

#include <optional>
#include <string>
#include <string_view>

#include "Ruvex.UseCase/Results/RowSide.h"

namespace Ruvex::UseCase {

struct SideValue {
  std::string Text;
  RowSide Data;

  // "[name]" with the bare name stored; the "none" absence without a name.
  static SideValue Name(const std::optional<std::string>& name);
  // "[path]" with the folder name stored; the "none" absence without a path.
  static SideValue Folder(const std::optional<std::string>& path);
  // The path with "/" separators, a leading "./" dropped; "." for the root.
  static std::string FolderName(std::string_view path);
  // The key's text, and the absence word stored.
  static SideValue Absent(std::string_view textKey);
  // Throws ArgumentOutOfRangeException naming "key" for a key that is no absence text.
  static std::string AbsentWord(std::string_view textKey);

  friend bool operator==(const SideValue&, const SideValue&) = default;
};

}  // namespace Ruvex::UseCase
