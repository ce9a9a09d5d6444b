/*
 * Asks the password port about the two files of a row: Probe takes a snapshot of the marks, and
 * EnsurePasswords starts the prompting. A snapshot does not follow later changes in the port, so
 * new marks need a new Probe.
 */
#include "RuvexGui/ViewModels/RowPasswordState.h"

#include "RuvexGui/Services/FilePasswordPort.h"

namespace Ruvex::Gui {

RowPasswordState RowPasswordState::Probe(const FilePasswordPort* port, const std::optional<std::string>& pathA,
                                         const std::optional<std::string>& pathB) {
  RowPasswordState state;
  if (!port) return state;
  state.EncryptedA = pathA && port->IsEncrypted(*pathA);
  state.EncryptedB = pathB && port->IsEncrypted(*pathB);
  // EncryptedA can be true only when pathA holds a value, so the short circuit also guards this
  // dereference; the encryption marks must be set first.
  state.HasPasswordA = state.EncryptedA && port->HasPassword(*pathA);
  state.HasPasswordB = state.EncryptedB && port->HasPassword(*pathB);
  return state;
}

void RowPasswordState::EnsurePasswords(FilePasswordPort& port, const std::optional<std::string>& pathA,
                                       const std::optional<std::string>& pathB) {
  // Encryption is asked again here rather than taken from the row.
  for (const auto* path : {&pathA, &pathB})
    if (*path && port.IsEncrypted(**path)) port.EnsurePasswordAsync(**path);
}

}  // namespace Ruvex::Gui
