// The facts that results give a run beyond what was read: dates shifted by a
// date-system difference.
#include "Ruvex.UseCase/Runners/RunnerScaffold.h"

#include "Ruvex.Core/Comparison/Books/DateSystemShift.h"

namespace Ruvex::UseCase {

using Core::Comparison::BookComparison;
using Core::Comparison::SheetComparison;

bool RunnerScaffold::HasDateSystemShiftedDiff(const BookComparison& book) {
  return Core::Comparison::DateSystemShift::HasShiftedDiff(book);
}

bool RunnerScaffold::HasDateSystemShiftedDiff(const SheetComparison& sheet) {
  return Core::Comparison::DateSystemShift::HasShiftedDiff(sheet);
}

}  // namespace Ruvex::UseCase
