#pragma once
// One row of the folder tree pairing editor: an entry of the level's
// subfolder pairing or of its file pairing, with names, file paths and the
// password state of encrypted files. Folder rows never have paths and are
// never encrypted. Made by the model, never changed.

#include <optional>
#include <string>

namespace Ruvex::Gui {

struct TreeItemRowVm {
  bool IsFolder = false;
  std::optional<int> AIndex;
  std::optional<std::string> NameA;
  std::optional<int> BIndex;
  std::optional<std::string> NameB;
  std::optional<std::string> PathA;
  std::optional<std::string> PathB;
  bool EncryptedA = false;
  bool EncryptedB = false;
  bool HasPasswordA = false;
  bool HasPasswordB = false;

  bool IsMatched() const noexcept { return AIndex && BIndex; }
  bool IsOnlyA() const noexcept { return AIndex && !BIndex; }
  bool IsOnlyB() const noexcept { return !AIndex && BIndex; }
  // "Tree.Kind.Folder" or "Tree.Kind.File" in the current language.
  std::string Kind() const;
  bool HasEncrypted() const noexcept { return EncryptedA || EncryptedB; }
  bool PasswordReady() const noexcept {
    return HasEncrypted() && (!EncryptedA || HasPasswordA) && (!EncryptedB || HasPasswordB);
  }
  bool NeedsPasswordA() const noexcept { return EncryptedA && !HasPasswordA; }
  bool PasswordReadyA() const noexcept { return EncryptedA && HasPasswordA; }
  bool NeedsPasswordB() const noexcept { return EncryptedB && !HasPasswordB; }
  bool PasswordReadyB() const noexcept { return EncryptedB && HasPasswordB; }

  std::string ToString() const;
  friend bool operator==(const TreeItemRowVm&, const TreeItemRowVm&) = default;
};

}  // namespace Ruvex::Gui
