/*
 * Gives an index entry a text form and an equality by value, both covering every field, so a field
 * added to the struct has to be added in both places.
 */
#include "Ruvex.Excel/Report/ThreeWayTreeReportEntry.h"

namespace Ruvex::Excel::Report {

// An absent value prints as nothing, so it looks the same as an empty text here, though operator==
// tells them apart.
std::string ThreeWayTreeReportEntry::ToString() const {
  const auto text = [](const OptText& v) { return v ? *v : std::string(); };
  const auto letters = [](const std::vector<char>& sides) {
    std::string out;
    // The separator goes before each letter but the first: O and A give "[O, A]", no sides give
    // "[]".
    for (const char c : sides) out += out.empty() ? std::string(1, c) : std::string(", ") + c;
    return "[" + out + "]";
  };
  // Report:: is needed because the member ToString would otherwise hide the namespace's function
  // for the kind.
  return "ThreeWayTreeReportEntry { Depth = " + std::to_string(Depth) + ", Kind = " + Report::ToString(Kind) +
         ", DirId = " + DirId + ", FileNo = " + std::to_string(FileNo) + ", NameO = " + text(NameO) +
         ", NameA = " + text(NameA) + ", NameB = " + text(NameB) +
         ", Mark = " + (Mark ? Mark->ToString() : std::string()) + ", UnreadSides = " + letters(UnreadSides) +
         ", VirtualSides = " + letters(VirtualSides) +
         ", Missing = " + (Missing ? Missing->ToString() : std::string()) + ", OutputO = " + text(OutputO) +
         ", OutputA = " + text(OutputA) + ", OutputB = " + text(OutputB) + ", Note = " + text(Note) +
         ", Detail = " + (Detail ? Detail->ToString() : std::string()) + ", SrcO = " + text(SrcO) +
         ", SrcA = " + text(SrcA) + ", SrcB = " + text(SrcB) + " }";
}

bool operator==(const ThreeWayTreeReportEntry& x, const ThreeWayTreeReportEntry& y) {
  // The same pointer, or none on both sides, is equal without a look at the contents; two separate
  // comparisons are compared by value, and one against none is unequal. The side lists further
  // down must match in order too.
  const bool sameDetail = x.Detail == y.Detail || (x.Detail && y.Detail && *x.Detail == *y.Detail);
  return sameDetail && x.Depth == y.Depth && x.Kind == y.Kind && x.DirId == y.DirId && x.FileNo == y.FileNo &&
         x.NameO == y.NameO && x.NameA == y.NameA && x.NameB == y.NameB && x.Mark == y.Mark &&
         x.UnreadSides == y.UnreadSides && x.VirtualSides == y.VirtualSides && x.Missing == y.Missing &&
         x.OutputO == y.OutputO && x.OutputA == y.OutputA && x.OutputB == y.OutputB && x.Note == y.Note &&
         x.SrcO == y.SrcO && x.SrcA == y.SrcA && x.SrcB == y.SrcB;
}

}  // namespace Ruvex::Excel::Report
