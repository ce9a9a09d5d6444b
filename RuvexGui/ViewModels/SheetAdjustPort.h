#pragma once
// What the pairing editor needs to open the alignment editor of a matched
// sheet pair, supplied by whoever owns the sheet-pair adjustments: the main
// view model for a book comparison, a file pair's edit for the sheets inside
// it. LoadSheetPair runs on a worker and must touch nothing the
// user-interface thread changes; the other two run on the user-interface
// thread.

#include <functional>
#include <memory>
#include <utility>

#include "Ruvex.Core/Comparison/Pins/SheetPairAdjustments.h"
#include "Ruvex.Core/Model/Sheet.h"

namespace Ruvex::Gui {

struct SheetAdjustPort {
  using SheetPtr = std::shared_ptr<const Core::Model::Sheet>;

  std::function<std::pair<SheetPtr, SheetPtr>(int a, int b)> LoadSheetPair;
  // The empty adjustments when the pair has none.
  std::function<Core::Comparison::SheetPairAdjustments(int a, int b)> AdjustmentsFor;
  std::function<void(int a, int b, const Core::Comparison::SheetPairAdjustments&)> SetAdjustments;
  bool ConsiderRowGaps = true;
  bool ConsiderColumnGaps = true;
};

}  // namespace Ruvex::Gui
