/*
 * Copies the editable state out of a folder level's edits and writes it back into the same edit
 * objects, matched by file index pair.
 */
#include "Ruvex.UseCase/Runners/FileEditState.h"

#include "Ruvex.UseCase/Runners/FileSheetEdit.h"

namespace Ruvex::UseCase {

std::string FileEditState::ToString() const {
  std::string pairing = "[";
  // The string holds only "[" before the first item, so a size above 1 means a comma is due.
  for (const auto& c : *SheetPairing) pairing += (pairing.size() > 1 ? ", " : "") + c.ToString();
  pairing += "]";
  return "FileEditState { SheetPairing = " + pairing + ", Adjustments = " + std::to_string(Adjustments.size()) +
         " entries, PairingConfirmed = " + (PairingConfirmed ? "True" : "False") + " }";
}

FileEditStateMap FileEditStates::Capture(const FileEditMap& edits) {
  FileEditStateMap states;
  for (const auto& [key, edit] : edits) states.emplace(key, edit->CaptureState());
  return states;
}

void FileEditStates::Restore(FileEditMap& edits, const FileEditStateMap& states) {
  // erase already returns the next entry, so only the other branch advances. Captured states whose
  // edit is gone are ignored.
  for (auto it = edits.begin(); it != edits.end();) {
    const auto state = states.find(it->first);
    if (state == states.end()) {
      it = edits.erase(it);
    } else {
      it->second->RestoreState(state->second);
      ++it;
    }
  }
}

}  // namespace Ruvex::UseCase
