#include "Ruvex.Excel/Report/ThreeWayTreeReportEntry.h"

namespace Ruvex::Excel::Report {

bool operator==(const ThreeWayTreeReportEntry& x, const ThreeWayTreeReportEntry& y) {
  const bool sameDetail = x.Detail == y.Detail || (x.Detail && y.Detail && *x.Detail == *y.Detail);
  return sameDetail && x.Depth == y.Depth && x.Kind == y.Kind && x.DirId == y.DirId && x.FileNo == y.FileNo &&
         x.NameO == y.NameO && x.NameA == y.NameA && x.NameB == y.NameB && x.Mark == y.Mark &&
         x.UnreadSides == y.UnreadSides && x.VirtualSides == y.VirtualSides && x.Missing == y.Missing &&
         x.OutputO == y.OutputO && x.OutputA == y.OutputA && x.OutputB == y.OutputB && x.Note == y.Note &&
         x.SrcO == y.SrcO && x.SrcA == y.SrcA && x.SrcB == y.SrcB;
}

}  // namespace Ruvex::Excel::Report
