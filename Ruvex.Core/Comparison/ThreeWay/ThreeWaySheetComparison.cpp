/*
 * Turns the stored change lists of one compared sheet into its answers: the classes are gathered
 * into one flat list, and the result, the unverified flag and the conflict count are each reduced
 * from that list. Nothing is cached, so every call walks the lists again and reflects the fields
 * as they stand at that moment. The notes on unread parts take a separate path, from the sheets'
 * own unreadable flags and the two two-way comparisons.
 */
#include "Ruvex.Core/Comparison/ThreeWay/ThreeWaySheetComparison.h"

#include "Ruvex.Core/Comparison/ThreeWay/ThreeWayResults.h"
#include "Ruvex.Core/Comparison/ThreeWay/ThreeWayText.h"

namespace Ruvex::Core::Comparison::ThreeWay {

namespace {
// Works for any list whose items have a Class member. It only appends, so the order of the calls
// fixes the order of the classes.
template <class List>
void AppendClasses(std::vector<ThreeWayClass>& out, const List& changes) {
  for (const auto& c : changes) out.push_back(c.Class);
}

// Two missing comparisons are equal, and one missing against one present is not. The pointer test
// comes first and spares the deep comparison when both records share one object.
bool SameComparison(const SheetComparison::Ptr& x, const SheetComparison::Ptr& y) {
  return x == y || (x && y && *x == *y);
}

// The letters of the sheets whose part could not be read, the missing side left out.
void AppendUnreadNote(std::vector<UnreadNote>& notes, UnreadPart part, const ThreeWaySheetComparison& s,
                      bool (Model::Sheet::*unreadable)() const noexcept) {
  std::string letters;
  if (s.O && ((*s.O).*unreadable)()) letters += 'O';
  // DeletedIn is optional, and an empty one is unequal to either side, so neither side is left out
  // when no sheet is missing. With O and B unreadable and DeletedIn = B, the letters are "O".
  if (s.A && ((*s.A).*unreadable)() && s.DeletedIn != Common::Side::A) letters += 'A';
  if (s.B && ((*s.B).*unreadable)() && s.DeletedIn != Common::Side::B) letters += 'B';
  if (!letters.empty()) notes.push_back(UnreadNote::Of(part, letters));
}
}  // namespace

bool ThreeWaySheetComparison::ChartsUncompared() const {
  return (OA && OA->ChartsUncompared) || (OB && OB->ChartsUncompared);
}

std::vector<ThreeWayClass> ThreeWaySheetComparison::UncomparedClasses() const {
  std::vector<ThreeWayClass> out;
  if (OA && OA->ChartsUncompared) out.push_back(ThreeWayClass::AUnknown);
  if (OB && OB->ChartsUncompared) out.push_back(ThreeWayClass::BUnknown);
  return out;
}

std::vector<ThreeWayClass> ThreeWaySheetComparison::Classes() const {
  std::vector<ThreeWayClass> out = ClassesExceptCharts();
  AppendClasses(out, Charts);
  // Without this step, charts that were not compared would leave no class at all, since Charts
  // holds only changes that were found.
  for (const ThreeWayClass c : UncomparedClasses()) out.push_back(c);
  return out;
}

std::vector<ThreeWayClass> ThreeWaySheetComparison::ClassesExceptCharts() const {
  std::vector<ThreeWayClass> out;
  // Reserves room for the charts and the at most two uncompared classes as well, because Classes()
  // goes on appending to this vector.
  out.reserve(Rows.size() + Columns.size() + Cells.size() + Objects.size() + Charts.size() + 2);
  AppendClasses(out, Rows);
  AppendClasses(out, Columns);
  AppendClasses(out, Cells);
  AppendClasses(out, Objects);
  return out;
}

ThreeWayResult ThreeWaySheetComparison::Result() const { return ThreeWayResults::Of(Classes()); }

bool ThreeWaySheetComparison::ResultUnverified() const { return ThreeWayResults::IsUnverified(Classes()); }

int ThreeWaySheetComparison::ConflictCount() const { return ThreeWayResults::ConflictCount(Classes()); }

std::vector<UnreadNote> ThreeWaySheetComparison::UnreadNotes() const {
  std::vector<UnreadNote> notes;
  AppendUnreadNote(notes, UnreadPart::Objects, *this, &Model::Sheet::ObjectsUnreadable);
  AppendUnreadNote(notes, UnreadPart::Charts, *this, &Model::Sheet::ChartsUnreadable);
  // One note covers both comparisons, even when neither compared its charts.
  if (ChartsUncompared()) notes.push_back(UnreadNote::Of(UnreadPart::ChartComparison, ""));
  return notes;
}

ThreeWaySheetComparison::Ptr ThreeWaySheetComparison::WithoutCells() const {
  // The copy is made mutable so that its pointers can be replaced before it is returned as const;
  // this record stays as it was. Pointers that are null stay null.
  auto copy = std::make_shared<ThreeWaySheetComparison>(*this);
  if (O) copy->O = O->WithoutCells();
  if (A) copy->A = A->WithoutCells();
  if (B) copy->B = B->WithoutCells();
  if (OA) copy->OA = OA->WithoutCells();
  if (OB) copy->OB = OB->WithoutCells();
  return copy;
}

bool operator==(const ThreeWaySheetComparison& x, const ThreeWaySheetComparison& y) {
  // The sheets are compared by pointer but the two-way comparisons by value, so equal sheets read
  // twice into separate objects make the records unequal.
  return x.O == y.O && x.A == y.A && x.B == y.B && SameComparison(x.OA, y.OA) && SameComparison(x.OB, y.OB) &&
         x.Rows == y.Rows && x.Columns == y.Columns && x.Cells == y.Cells && x.DeletedIn == y.DeletedIn &&
         x.DeletedSideUnknown == y.DeletedSideUnknown && x.Objects == y.Objects && x.Charts == y.Charts;
}

// The class list is rebuilt for several of the derived values printed here, which adds up on a
// sheet with many changes.
std::string ThreeWaySheetComparison::ToString() const {
  const auto sheet = [](const SheetPtr& s) { return s ? s->Name() : std::string(); };
  const auto comparison = [](const SheetComparison::Ptr& c) { return c ? c->ToString() : std::string(); };
  const auto notes = Text::ListOf(UnreadNotes(), [](const UnreadNote& n) { return n.Text(); });
  return "ThreeWaySheetComparison { O = " + sheet(O) + ", A = " + sheet(A) + ", B = " + sheet(B) +
         ", OA = " + comparison(OA) + ", OB = " + comparison(OB) + ", Rows = " + Text::Records(Rows) +
         ", Columns = " + Text::Records(Columns) + ", Cells = " + Text::Records(Cells) +
         ", DeletedIn = " + (DeletedIn ? Common::ToString(*DeletedIn) : "") +
         ", DeletedSideUnknown = " + BoolText(DeletedSideUnknown) + ", Objects = " + Text::Records(Objects) +
         ", Charts = " + Text::Records(Charts) + ", ChartsUncompared = " + BoolText(ChartsUncompared()) +
         ", UnreadNotes = " + notes + ", Classes = " + Text::Classes(Classes()) +
         ", ClassesExceptCharts = " + Text::Classes(ClassesExceptCharts()) +
         ", Result = " + ThreeWay::ToString(Result()) + ", ResultUnverified = " + BoolText(ResultUnverified()) +
         ", HasDiff = " + BoolText(HasDiff()) + ", ConflictCount = " + std::to_string(ConflictCount()) + " }";
}

}  // namespace Ruvex::Core::Comparison::ThreeWay
