/*
 * Keeps a book triple's parts and works its verdict out from them on demand. Classes flattens the
 * unread styles, sheets, names, modules and queries into one list of classes, and Result,
 * ResultUnverified and ConflictCount each build that list afresh and hand it to ThreeWayResults.
 * As no verdict is stored, a copy that gains UnreadStyles or loses its cells needs no further
 * update to stay consistent.
 */
#include "Ruvex.Core/Comparison/ThreeWay/ThreeWayBookComparison.h"

#include <algorithm>

#include "Ruvex.Core/Comparison/ThreeWay/ThreeWayResults.h"
#include "Ruvex.Core/Comparison/ThreeWay/ThreeWayText.h"

namespace Ruvex::Core::Comparison::ThreeWay {

namespace {
// Two passes, so that the renames follow the classes of the whole list instead of alternating with
// them: units with classes A and B, the first of them renamed as Same, append A, B, Same.
void AppendUnits(std::vector<ThreeWayClass>& out, const SharedList<ThreeWayUnitComparison>& units) {
  for (const auto& u : units) {
    const auto classes = u.Classes();
    out.insert(out.end(), classes.begin(), classes.end());
  }
  for (const auto& u : units)
    if (const auto rename = u.Rename()) out.push_back(*rename);
}

// The pointer test settles two null books and a shared one without a deep comparison; a null book
// never equals a present one.
bool SameBook(const BookComparison::Ptr& x, const BookComparison::Ptr& y) { return x == y || (x && y && *x == *y); }
}  // namespace

std::optional<ThreeWayClass> ThreeWayBookComparison::StylesUnreadable() const {
  if (!UnreadStyles) return std::nullopt;
  const auto& s = *UnreadStyles;
  // A name on just one side settles the class at once; with both names or neither, the side
  // letters decide.
  if (s.NameA && !s.NameB) return ThreeWayClass::AUnknown;
  if (!s.NameA && s.NameB) return ThreeWayClass::BUnknown;
  const auto has = [&](char c) { return s.Sides && std::find(s.Sides->begin(), s.Sides->end(), c) != s.Sides->end(); };
  const bool o = has('O'), a = has('A'), b = has('B');
  // With only the origin's styles unread, A and B can still be judged against each other, so a
  // doubt remains only when one of them has strikes.
  if (o && !a && !b) return s.StrikesInAOrB ? ThreeWayClass::ConflictUnverified : ThreeWayClass::Same;
  if (a && !o && !b) return ThreeWayClass::AUnknown;
  if (b && !o && !a) return ThreeWayClass::BUnknown;
  // Reached with several letters or none: for A and B together no single side can be blamed, so
  // the book counts as an unverified conflict.
  return ThreeWayClass::ConflictUnverified;
}

std::vector<ThreeWayClass> ThreeWayBookComparison::Classes() const {
  std::vector<ThreeWayClass> out;
  if (const auto styles = StylesUnreadable()) out.push_back(*styles);
  AppendUnits(out, Sheets);
  // An absent list and an empty one both add nothing here, although equality and storage keep them
  // apart.
  if (Names)
    for (const auto& n : **Names) {
      const auto classes = n.Classes();
      out.insert(out.end(), classes.begin(), classes.end());
    }
  if (Modules) AppendUnits(out, *Modules);
  if (Queries) AppendUnits(out, *Queries);
  return out;
}

ThreeWayResult ThreeWayBookComparison::Result() const { return ThreeWayResults::Of(Classes()); }

bool ThreeWayBookComparison::ResultUnverified() const { return ThreeWayResults::IsUnverified(Classes()); }

int ThreeWayBookComparison::ConflictCount() const { return ThreeWayResults::ConflictCount(Classes()); }

ThreeWayBookComparison::Ptr ThreeWayBookComparison::WithoutCells() const {
  // The edits go to a fresh copy before it is handed out as const, so holders of this result see
  // no change. Names, modules, queries and unread styles are carried over as they are.
  auto copy = std::make_shared<ThreeWayBookComparison>(*this);
  if (OA) copy->OA = OA->WithoutCells();
  if (OB) copy->OB = OB->WithoutCells();
  std::vector<ThreeWayUnitComparison> sheets;
  sheets.reserve(Sheets.size());
  for (const auto& u : Sheets) sheets.push_back(u.WithoutCells());
  copy->Sheets = SharedList<ThreeWayUnitComparison>(std::move(sheets));
  return copy;
}

bool operator==(const ThreeWayBookComparison& x, const ThreeWayBookComparison& y) {
  return SameBook(x.OA, y.OA) && SameBook(x.OB, y.OB) && x.Sheets == y.Sheets && x.Names == y.Names &&
         x.Modules == y.Modules && x.Queries == y.Queries && x.UnreadStyles == y.UnreadStyles;
}

std::string ThreeWayBookComparison::ToString() const {
  const auto book = [](const BookComparison::Ptr& b) { return b ? b->ToString() : std::string(); };
  const auto units = [](const std::optional<SharedList<ThreeWayUnitComparison>>& list) {
    return list ? Text::Records(**list) : std::string();
  };
  return "ThreeWayBookComparison { OA = " + book(OA) + ", OB = " + book(OB) + ", Sheets = " + Text::Records(Sheets) +
         ", Names = " + (Names ? Text::Records(**Names) : std::string()) + ", Modules = " + units(Modules) +
         ", Queries = " + units(Queries) + ", UnreadStyles = " + (UnreadStyles ? UnreadStyles->Note().Text() : "") +
         ", StylesUnreadable = " + Text::Optional(StylesUnreadable()) + ", Classes = " + Text::Classes(Classes()) +
         ", Result = " + ThreeWay::ToString(Result()) + ", ResultUnverified = " + BoolText(ResultUnverified()) +
         ", HasDiff = " + BoolText(HasDiff()) + ", ConflictCount = " + std::to_string(ConflictCount()) + " }";
}

}  // namespace Ruvex::Core::Comparison::ThreeWay
