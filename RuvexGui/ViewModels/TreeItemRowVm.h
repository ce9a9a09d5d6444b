#pragma once
// One row of the folder tree pairing editor: an entry of the level's
// subfolder pairing or of its file pairing, with names, file paths and the
// password state of encrypted files. Folder rows never have paths and are
// never encrypted. Made by the model, never changed.

#include <optional>
#include <string>

#include "RuvexGui/ViewModels/RowPasswordState.h"

namespace Ruvex::Gui {

struct TreeItemRowVm : RowPasswordState {
  bool IsFolder = false;
  std::optional<int> AIndex;
  std::optional<std::string> NameA;
  std::optional<int> BIndex;
  std::optional<std::string> NameB;
  std::optional<std::string> PathA;
  std::optional<std::string> PathB;

  bool IsMatched() const noexcept { return AIndex && BIndex; }
  bool IsOnlyA() const noexcept { return AIndex && !BIndex; }
  bool IsOnlyB() const noexcept { return !AIndex && BIndex; }
  // "Tree.Kind.Folder" or "Tree.Kind.File" in the current language.
  std::string Kind() const;

  std::string ToString() const;
  friend bool operator==(const TreeItemRowVm&, const TreeItemRowVm&) = default;
};

}  // namespace Ruvex::Gui
