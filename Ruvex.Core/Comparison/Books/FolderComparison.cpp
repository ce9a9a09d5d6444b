/*
 * Decides whether a folder or tree result counts as different, and renders the results as text.
 * One shared helper judges the files, and a tree adds its subfolders by recursion. An entry
 * without a comparison is itself a difference. Printing a folder or a tree calls HasDiff, so it
 * can walk the whole subtree.
 */
#include "Ruvex.Core/Comparison/Books/FolderComparison.h"

namespace Ruvex::Core::Comparison {

namespace {
std::string Opt(const std::optional<std::string>& s) { return s ? *s : std::string(); }
std::string Letters(const VirtualSideLetters& sides) { return std::string(sides.begin(), sides.end()); }
const char* Flag(bool v) { return v ? "True" : "False"; }
// A null Comparison covers one-sided and failed pairs alike, so neither can pass as equal. The
// loop stops at the first hit, and an empty list gives false.
bool BookPairsDiffer(const SharedList<BookPairComparison>& pairs) {
  for (const auto& p : pairs)
    if (!p.Comparison || p.Comparison->HasDiff()) return true;
  return false;
}
// Pointer equality settles two nulls or a shared subtree without a deeper look. One null against a
// tree is unequal, and two distinct trees fall back to TreeComparison's own equality.
bool SameTree(const std::shared_ptr<const TreeComparison>& x, const std::shared_ptr<const TreeComparison>& y) {
  return x == y || (x && y && *x == *y);
}
}  // namespace

std::string BookPairComparison::ToString() const {
  return "BookPairComparison { NameA = " + Opt(NameA) + ", NameB = " + Opt(NameB) +
         ", Comparison = " + (Comparison ? Comparison->ToString() : "") + ", Error = " + Opt(Error) +
         ", IsMatched = " + Flag(IsMatched()) + ", IsError = " + Flag(IsError()) +
         ", VirtualSides = " + Letters(VirtualSides) + ", HasCertainDiff = " + Flag(HasCertainDiff()) +
         ", IsOnlyA = " + Flag(IsOnlyA()) + ", IsOnlyB = " + Flag(IsOnlyB()) + " }";
}

bool FolderComparison::HasDiff() const { return BookPairsDiffer(BookPairs); }

std::string FolderComparison::ToString() const {
  return "FolderComparison { BookPairs = " + std::to_string(BookPairs.size()) + ", HasDiff = " + Flag(HasDiff()) + " }";
}

bool operator==(const DirPairComparison& x, const DirPairComparison& y) {
  return x.NameA == y.NameA && x.NameB == y.NameB && SameTree(x.Comparison, y.Comparison) &&
         SameTree(x.OneSide, y.OneSide) && x.Error == y.Error && x.VirtualSides == y.VirtualSides;
}

std::string DirPairComparison::ToString() const {
  return "DirPairComparison { NameA = " + Opt(NameA) + ", NameB = " + Opt(NameB) +
         ", Comparison = " + (Comparison ? Comparison->ToString() : "") + ", IsMatched = " + Flag(IsMatched()) +
         ", IsOnlyA = " + Flag(IsOnlyA()) + ", IsOnlyB = " + Flag(IsOnlyB()) +
         ", OneSide = " + (OneSide ? OneSide->ToString() : "") + ", Error = " + Opt(Error) +
         ", VirtualSides = " + Letters(VirtualSides) + " }";
}

bool TreeComparison::HasDiff() const {
  if (BookPairsDiffer(BookPairs)) return true;
  // Recursion goes as deep as matched folders nest. A one-sided folder returns true at once,
  // without a look at its OneSide contents.
  for (const auto& d : DirPairs)
    if (!d.Comparison || d.Comparison->HasDiff()) return true;
  return false;
}

std::string TreeComparison::ToString() const {
  return "TreeComparison { BookPairs = " + std::to_string(BookPairs.size()) +
         ", DirPairs = " + std::to_string(DirPairs.size()) + ", HasDiff = " + Flag(HasDiff()) + " }";
}

}  // namespace Ruvex::Core::Comparison
