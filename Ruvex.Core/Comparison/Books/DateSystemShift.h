#pragma once
// Whether a comparison's changed cells look like dates shifted by a date-system
// difference: a changed cell pair whose numbers lie 1462 days apart is the
// same date under the 1900 and the 1904 date systems.

#include "Ruvex.Core/Comparison/Books/BookComparison.h"
#include "Ruvex.Core/Comparison/Sheets/SheetComparison.h"

namespace Ruvex::Core::Comparison {

class DateSystemShift {
 public:
  // Any sheet pair with a sheet comparison has a shifted date cell.
  static bool HasShiftedDiff(const BookComparison& book);
  // Any changed cell pair, read as invariant numbers, lies 1462 days apart;
  // cells that do not read as numbers are skipped.
  static bool HasShiftedDiff(const SheetComparison& sheet);
};

}  // namespace Ruvex::Core::Comparison
