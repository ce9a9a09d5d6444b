/*
 * Gives report entries and their enums a readable text form and compares entries by value.
 */
#include "Ruvex.Excel/Report/TreeReportEntry.h"

namespace Ruvex::Excel::Report {

const char* ToString(TreeReportEntryKind kind) { return kind == TreeReportEntryKind::Folder ? "Folder" : "File"; }

// A number outside the enum passes the switch and gives "?".
const char* ToString(TreeReportDiff diff) {
  switch (diff) {
    case TreeReportDiff::Same:
      return "Same";
    case TreeReportDiff::OnlyA:
      return "OnlyA";
    case TreeReportDiff::OnlyB:
      return "OnlyB";
    case TreeReportDiff::Different:
      return "Different";
    case TreeReportDiff::Failed:
      return "Failed";
  }
  return "?";
}

// An absent text prints as nothing, so it looks the same as an empty one.
std::string TreeReportEntry::ToString() const {
  const auto text = [](const OptText& v) { return v ? *v : std::string(); };
  std::string sides;
  // Sides 'A' and 'B' come out as "A, B".
  for (const char c : VirtualSides) sides += sides.empty() ? std::string(1, c) : std::string(", ") + c;
  // The namespace is needed because the member ToString hides the free functions of that name.
  return "TreeReportEntry { Depth = " + std::to_string(Depth) + ", Kind = " + Report::ToString(Kind) +
         ", NameA = " + text(NameA) + ", NameB = " + text(NameB) + ", Diff = " + Report::ToString(Diff) +
         ", DirId = " + DirId + ", FileNo = " + std::to_string(FileNo) + ", OutputA = " + text(OutputA) +
         ", OutputB = " + text(OutputB) + ", Error = " + text(Error) +
         ", PairComparison = " + (PairComparison ? PairComparison->ToString() : std::string()) +
         ", SrcA = " + text(SrcA) + ", SrcB = " + text(SrcB) + ", VirtualSides = [" + sides + "] }";
}

bool operator==(const TreeReportEntry& x, const TreeReportEntry& y) {
  // One shared comparison, or none on both sides, is equal at once. Two separate ones are compared
  // by content, and one against none is unequal.
  const bool samePair = x.PairComparison == y.PairComparison ||
                        (x.PairComparison && y.PairComparison && *x.PairComparison == *y.PairComparison);
  // The order in VirtualSides counts: A, B differs from B, A.
  return x.Depth == y.Depth && x.Kind == y.Kind && x.NameA == y.NameA && x.NameB == y.NameB && x.Diff == y.Diff &&
         x.DirId == y.DirId && x.FileNo == y.FileNo && x.OutputA == y.OutputA && x.OutputB == y.OutputB &&
         x.Error == y.Error && samePair && x.SrcA == y.SrcA && x.SrcB == y.SrcB && x.VirtualSides == y.VirtualSides;
}

}  // namespace Ruvex::Excel::Report
