#pragma once
// A snapshot of the editable part of a file pair's sheet edit (pairing,
// adjustments, confirmation), so a pairing editor can put it back on cancel.

#include <map>
#include <memory>
#include <string>
#include <utility>

#include "Ruvex.Core/Common/SharedCollection.h"
#include "Ruvex.Core/Comparison/Pins/SheetPairAdjustments.h"
#include "Ruvex.Core/Matching/Correspondence.h"

namespace Ruvex::UseCase {

class FileSheetEdit;

struct FileEditState {
  // Lists and map compare by identity.
  Core::Common::SharedCollection<Core::Matching::Pairing> SheetPairing;
  Core::Common::SharedCollection<Core::Comparison::SheetPairAdjustmentsMap> Adjustments;
  bool PairingConfirmed = false;

  std::string ToString() const;
  friend bool operator==(const FileEditState&, const FileEditState&) = default;
};

// The edits of one folder level, keyed by (A file index, B file index).
using FileEditMap = std::map<std::pair<int, int>, std::shared_ptr<FileSheetEdit>>;
using FileEditStateMap = std::map<std::pair<int, int>, FileEditState>;

class FileEditStates {
 public:
  static FileEditStateMap Capture(const FileEditMap& edits);
  // Edits without a captured state (opened after the capture) are dropped.
  static void Restore(FileEditMap& edits, const FileEditStateMap& states);
};

}  // namespace Ruvex::UseCase
