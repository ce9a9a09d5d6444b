/*
 * Answers questions about a finished comparison from its stored lists and flags: what went unread,
 * which cells have an unknown value, whether anything differs. The verdicts build on each other,
 * HasDiff being the certain differences plus unknown cells plus unread parts. Nothing is cached,
 * so each call reads the fields again, and a null sheet on either side is allowed throughout.
 */
#include "Ruvex.Core/Comparison/Sheets/SheetComparison.h"

namespace Ruvex::Core::Comparison {

namespace {
bool HasCharts(const SheetPtr& sheet) { return sheet && sheet->Charts() && !sheet->Charts()->empty(); }
}  // namespace

std::vector<UnreadNote> SheetComparison::UnreadNotes() const {
  std::vector<UnreadNote> notes;
  // Takes a pointer to a Sheet member function and calls it on each side present. Only B
  // unreadable gives "B", both give "AB"; an empty result means no note.
  const auto sides = [&](auto flag) {
    std::string letters;
    if (Sheets.A && (*Sheets.A.*flag)()) letters += 'A';
    if (Sheets.B && (*Sheets.B.*flag)()) letters += 'B';
    return letters;
  };
  if (const auto s = sides(&Model::Sheet::ObjectsUnreadable); !s.empty())
    notes.push_back(UnreadNote::Of(UnreadPart::Objects, s));
  if (const auto s = sides(&Model::Sheet::ChartsUnreadable); !s.empty())
    notes.push_back(UnreadNote::Of(UnreadPart::Charts, s));
  if (ChartsUncompared) notes.push_back(UnreadNote::Of(UnreadPart::ChartComparison, ""));
  return notes;
}

// Tests the same conditions as UnreadNotes without building notes, so a new kind of unread part
// must be added to both.
bool SheetComparison::HasUnread() const {
  return (Sheets.A && (Sheets.A->ObjectsUnreadable() || Sheets.A->ChartsUnreadable())) ||
         (Sheets.B && (Sheets.B->ObjectsUnreadable() || Sheets.B->ChartsUnreadable())) || ChartsUncompared;
}

bool SheetComparison::HasAnyChart() const { return HasCharts(Sheets.A) || HasCharts(Sheets.B); }

std::vector<std::string> SheetComparison::UnknownAddressesA() const {
  std::vector<std::string> out;
  for (const auto& u : UnknownCells)
    if (u.UnknownA) out.push_back(u.A.Address());
  return out;
}

std::vector<std::string> SheetComparison::UnknownAddressesB() const {
  std::vector<std::string> out;
  for (const auto& u : UnknownCells)
    if (u.UnknownB) out.push_back(u.B.Address());
  return out;
}

// Moved lines need their own test because the redundant lists leave them out: if one moved row is
// the only change, RedundantRows is empty on both sides.
bool SheetComparison::HasCertainDiff() const {
  return !RedundantRows.A.empty() || !RedundantRows.B.empty() || !RedundantColumns.A.empty() ||
         !RedundantColumns.B.empty() || !DiffCells.empty() || !MovedRows.empty() || !MovedColumns.empty() ||
         !ObjectDiffs.empty() || !ChartDiffs.empty();
}

bool SheetComparison::HasDiff() const { return HasCertainDiff() || !UnknownCells.empty() || HasUnread(); }

SheetComparison::Ptr SheetComparison::WithoutCells() const {
  // The copy shares its lists with this record; only its sheet pointers are replaced, so this
  // record keeps its cells.
  auto copy = std::make_shared<SheetComparison>(*this);
  if (copy->Sheets.A) copy->Sheets.A = copy->Sheets.A->WithoutCells();
  if (copy->Sheets.B) copy->Sheets.B = copy->Sheets.B->WithoutCells();
  return copy;
}

std::string SheetComparison::ToString() const {
  const auto name = [](const SheetPtr& s) { return s ? s->Name() : std::string(); };
  return "SheetComparison { Sheets = (" + name(Sheets.A) + ", " + name(Sheets.B) +
         "), RowPairs = " + std::to_string(RowPairs.size()) + ", ColumnPairs = " + std::to_string(ColumnPairs.size()) +
         ", DiffCells = " + std::to_string(DiffCells.size()) +
         ", UnknownCells = " + std::to_string(UnknownCells.size()) +
         ", MovedRows = " + std::to_string(MovedRows.size()) +
         ", MovedColumns = " + std::to_string(MovedColumns.size()) +
         ", ObjectDiffs = " + std::to_string(ObjectDiffs.size()) +
         ", ChartDiffs = " + std::to_string(ChartDiffs.size()) +
         ", ChartsUncompared = " + (ChartsUncompared ? "True" : "False") +
         ", ByFormula = " + (ByFormula ? "True" : "False") + ", HasDiff = " + (HasDiff() ? "True" : "False") + " }";
}

}  // namespace Ruvex::Core::Comparison
