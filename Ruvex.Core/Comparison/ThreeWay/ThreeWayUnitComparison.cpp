/*
 * Joins the classes of a unit's own existence and readability with those of its contents, and
 * reduces them to a result, once in full and once without charts. The rename belongs to neither
 * list, so whoever holds the unit has to ask for it separately.
 */
#include "Ruvex.Core/Comparison/ThreeWay/ThreeWayUnitComparison.h"

#include "Ruvex.Core/Comparison/ThreeWay/ThreeWayClasses.h"
#include "Ruvex.Core/Comparison/ThreeWay/ThreeWayResults.h"
#include "Ruvex.Core/Comparison/ThreeWay/ThreeWayText.h"

namespace Ruvex::Core::Comparison::ThreeWay {

// Shares one empty list, created on the first call, so that units which use it hold the same
// pointer in UnreadSides.
const SideLetters& ThreeWayUnitComparison::NoSides() {
  static const SideLetters none = std::make_shared<const std::vector<char>>();
  return none;
}

std::optional<ThreeWayClass> ThreeWayUnitComparison::Rename() const {
  // With NamesChosen set, differing names are not reported as a rename: NameO "Jan" against NameA
  // "Feb" then gives no class.
  if (NamesChosen) return std::nullopt;
  return ThreeWayClasses::RenameOf(NameO, NameA, NameB);
}

std::vector<ThreeWayClass> ThreeWayUnitComparison::Classes() const {
  std::vector<ThreeWayClass> out;
  if (Presence) out.push_back(*Presence);
  if (Unreadable) out.push_back(*Unreadable);
  if (Contents) {
    const auto inner = Contents->Classes();
    out.insert(out.end(), inner.begin(), inner.end());
  }
  return out;
}

ThreeWayResult ThreeWayUnitComparison::Result() const { return ThreeWayResults::Of(Classes()); }

bool ThreeWayUnitComparison::ResultUnverified() const { return ThreeWayResults::IsUnverified(Classes()); }

// Leaves out Unreadable as well as the chart classes. A unit with only Unreadable set has one
// entry in Classes() and none here, so the two results can differ even where no chart is involved.
std::vector<ThreeWayClass> ThreeWayUnitComparison::ClassesExceptCharts() const {
  std::vector<ThreeWayClass> out;
  if (Presence) out.push_back(*Presence);
  if (Contents) {
    const auto inner = Contents->ClassesExceptCharts();
    out.insert(out.end(), inner.begin(), inner.end());
  }
  return out;
}

ThreeWayResult ThreeWayUnitComparison::ResultExceptCharts() const { return ThreeWayResults::Of(ClassesExceptCharts()); }

int ThreeWayUnitComparison::ConflictCount() const { return ThreeWayResults::ConflictCount(Classes()); }

// Returns a separate unit by value and leaves this one alone. Without contents there is nothing to
// strip, and a plain copy is enough.
ThreeWayUnitComparison ThreeWayUnitComparison::WithoutCells() const {
  if (!Contents) return *this;
  ThreeWayUnitComparison copy = *this;
  copy.Contents = Contents->WithoutCells();
  return copy;
}

bool operator==(const ThreeWayUnitComparison& x, const ThreeWayUnitComparison& y) {
  // Distinct contents are compared by value; one null against one present makes the units unequal.
  const bool sameContents = x.Contents == y.Contents || (x.Contents && y.Contents && *x.Contents == *y.Contents);
  return x.NameO == y.NameO && x.NameA == y.NameA && x.NameB == y.NameB && sameContents && x.Presence == y.Presence &&
         x.NamesChosen == y.NamesChosen && x.UnreadSides == y.UnreadSides && x.Unreadable == y.Unreadable;
}

std::string ThreeWayUnitComparison::ToString() const {
  // A null UnreadSides is tested before it is dereferenced, and prints like an empty list.
  const std::string sides =
      UnreadSides ? Text::ListOf(*UnreadSides, [](char c) { return std::string(1, c); }) : std::string("[]");
  return "ThreeWayUnitComparison { NameO = " + Text::Optional(NameO) + ", NameA = " + Text::Optional(NameA) +
         ", NameB = " + Text::Optional(NameB) + ", Contents = " + (Contents ? Contents->ToString() : "") +
         ", Presence = " + Text::Optional(Presence) + ", NamesChosen = " + BoolText(NamesChosen) +
         ", Rename = " + Text::Optional(Rename()) + ", UnreadSides = " + sides +
         ", Unreadable = " + Text::Optional(Unreadable) + ", Classes = " + Text::Classes(Classes()) +
         ", Result = " + ThreeWay::ToString(Result()) + ", ResultUnverified = " + BoolText(ResultUnverified()) +
         ", ClassesExceptCharts = " + Text::Classes(ClassesExceptCharts()) +
         ", ResultExceptCharts = " + ThreeWay::ToString(ResultExceptCharts()) +
         ", ConflictCount = " + std::to_string(ConflictCount()) + " }";
}

}  // namespace Ruvex::Core::Comparison::ThreeWay
