#pragma once
// The lock marks of a pairing row: which of its two files are encrypted and
// whether a password is remembered for each, asked of the password port when
// the row is made. Shared by the rows of the pairing and tree editors, as is
// the prompting for a row's missing passwords.

#include <optional>
#include <string>

namespace Ruvex::Gui {

class FilePasswordPort;

struct RowPasswordState {
  bool EncryptedA = false;
  bool EncryptedB = false;
  bool HasPasswordA = false;
  bool HasPasswordB = false;

  // Nothing is encrypted without a port or a path.
  static RowPasswordState Probe(const FilePasswordPort* port, const std::optional<std::string>& pathA,
                                const std::optional<std::string>& pathB);
  // Prompts for each encrypted file without a remembered password, A first; a
  // cancelled prompt still goes on to B. Failures of the port pass on.
  static void EnsurePasswords(FilePasswordPort& port, const std::optional<std::string>& pathA,
                              const std::optional<std::string>& pathB);

  bool HasEncrypted() const noexcept { return EncryptedA || EncryptedB; }
  // At least one encrypted file, and a password for every encrypted one.
  bool PasswordReady() const noexcept {
    return HasEncrypted() && (!EncryptedA || HasPasswordA) && (!EncryptedB || HasPasswordB);
  }
  bool NeedsPasswordA() const noexcept { return EncryptedA && !HasPasswordA; }
  bool PasswordReadyA() const noexcept { return EncryptedA && HasPasswordA; }
  bool NeedsPasswordB() const noexcept { return EncryptedB && !HasPasswordB; }
  bool PasswordReadyB() const noexcept { return EncryptedB && HasPasswordB; }

  friend bool operator==(const RowPasswordState&, const RowPasswordState&) = default;
};

}  // namespace Ruvex::Gui
