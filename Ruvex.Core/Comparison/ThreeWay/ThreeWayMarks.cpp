/*
 * Translates the results of a three-way comparison into marks, from single lines and cells up to
 * whole folder trees. Changes become leaf marks, which are collected as the children of sheets,
 * modules and queries; the marks of those feed the book or file, and file marks feed folders.
 * Names decide whether a thing itself was added, deleted or renamed, while its children decide
 * whether it was changed. What could not be read enters as an uncertain change, so that the unit
 * and container rules carry the doubt upwards.
 */
#include "Ruvex.Core/Comparison/ThreeWay/ThreeWayMarks.h"

#include <algorithm>

#include "Ruvex.Core/Comparison/Sheets/CellMatch.h"

namespace Ruvex::Core::Comparison::ThreeWay {

using Common::Side;

namespace {

// What the names alone say about a thing, before its children are looked at.
struct OwnSides {
  MarkSide A;
  MarkSide B;
  MarkRelation Rename = MarkRelation::None;
};

// Any class but Same is passed on as Conflict. That is harmless for a one-sided change, because
// ThreeWayMark::Of drops the relation when a side has no operation.
ThreeWayMark Leaf(ThreeWayClass cls, MarkOp opA, MarkOp opB, bool uncertainA, bool uncertainB) {
  ThreeWayMark mark =
      ThreeWayMark::Of({opA, false}, {opB, false},
                       cls == ThreeWayClass::Same ? MarkRelation::Same : MarkRelation::Conflict, MarkRelation::None);
  mark.AUncertain = uncertainA;
  mark.BUncertain = uncertainB;
  // Only equal operations can leave the relation in doubt: Changed against Deleted conflicts
  // whatever the contents are. When a side is itself uncertain, its own flag already carries the
  // doubt.
  mark.RelationUncertain =
      opA != MarkOp::None && opA == opB && !uncertainA && !uncertainB && cls == ThreeWayClass::ConflictUnverified;
  return mark;
}

ThreeWayMark Both(MarkOp op, MarkRelation relation) {
  return ThreeWayMark::Of({op, false}, {op, false}, relation, MarkRelation::None);
}

// ContainerDeleted gives None here, so a line that vanished with its container is not shown as a
// deletion of its own.
MarkOp LineOp(LineState state) {
  switch (state) {
    case LineState::Added:
      return MarkOp::Added;
    case LineState::Deleted:
      return MarkOp::Deleted;
    case LineState::Moved:
      return MarkOp::Moved;
    default:
      return MarkOp::None;
  }
}

// Unknown reads as Changed, and callers must set the uncertain flag beside it.
MarkOp ItemOp(ItemState state) {
  switch (state) {
    case ItemState::Changed:
    case ItemState::Unknown:
      return MarkOp::Changed;
    case ItemState::Added:
      return MarkOp::Added;
    case ItemState::Deleted:
      return MarkOp::Deleted;
    default:
      return MarkOp::None;
  }
}

// The side's cell when its state is known and the cell still exists, else null. An Unknown state
// gives null even if a cell is held.
const Model::Cell* Present(const ThreeWayCellSide& side) {
  const bool present = side.State == CellState::Unchanged || side.State == CellState::Changed;
  return present && side.Cell ? &*side.Cell : nullptr;
}

// Each half is compared with the origin as its A, so an item found only in A is gone from the
// derived side and one found only in B is new there.
MarkOp ChartItemOp(const std::optional<ChartItemDiff>& item) {
  if (!item) return MarkOp::None;
  switch (item->Kind) {
    case ChartItemKind::SeriesOnlyA:
    case ChartItemKind::ShapeOnlyA:
    case ChartItemKind::DataLabelOnlyA:
      return MarkOp::Deleted;
    case ChartItemKind::SeriesOnlyB:
    case ChartItemKind::ShapeOnlyB:
    case ChartItemKind::DataLabelOnlyB:
      return MarkOp::Added;
    default:
      return MarkOp::Changed;
  }
}

// An item of which some side could not be read.
ThreeWayMark UnreadItem(ThreeWayClass cls, bool originPresent, bool originUnreadable, ItemState a, ItemState b,
                        bool renamedA, bool renamedB) {
  if (cls == ThreeWayClass::Same || cls == ThreeWayClass::AUnknown || cls == ThreeWayClass::BUnknown)
    return ThreeWayMarks::Unread(cls);
  const bool unreadA = a == ItemState::Unreadable, unreadB = b == ItemState::Unreadable;
  // With a readable origin and exactly one unreadable side, the readable side's action is still
  // certain. Only the other side becomes an uncertain change.
  if (originPresent && !originUnreadable && unreadA != unreadB) {
    const Side readable = unreadA ? Side::B : Side::A, unreadable = unreadA ? Side::A : Side::B;
    const ItemState r = unreadA ? b : a;
    std::vector<ThreeWayMark> children{ThreeWayMark::OneSide(unreadable, MarkOp::Changed, false, true)};
    if (r == ItemState::Changed || r == ItemState::Unknown)
      children.push_back(ThreeWayMark::OneSide(readable, MarkOp::Changed, false, r == ItemState::Unknown));
    const MarkSide own{r == ItemState::Deleted ? MarkOp::Deleted : MarkOp::None, unreadA ? renamedB : renamedA};
    // Unit settles the flags. With A unreadable and B Changed, one reading has B alone and the
    // other has both sides in conflict, so the mark shows two changes in conflict with only A
    // uncertain.
    return ThreeWayMark::Unit(children, unreadA ? MarkSide{} : own, unreadA ? own : MarkSide{}, MarkRelation::None,
                              MarkRelation::None);
  }
  // Nothing certain is left to tell the sides apart, so both are shown as uncertain changes in
  // conflict.
  ThreeWayMark mark = Both(MarkOp::Changed, MarkRelation::Conflict);
  mark.AUncertain = mark.BUncertain = true;
  return mark;
}

template <class Change>
ThreeWayMark ItemMark(const Change& change) {
  if (change.HasUnread())
    return UnreadItem(change.Class, change.O.has_value(), change.OUnreadable, change.A.State, change.B.State, false,
                      false);
  return Leaf(change.Class, ItemOp(change.A.State), ItemOp(change.B.State), change.A.State == ItemState::Unknown,
              change.B.State == ItemState::Unknown);
}

// Derives the own sides from the presence and equality of three names. With origin "Plan", A
// "Plan2" and B absent, A is renamed and B is Deleted; without an origin name, each name present
// means Added. When names do not matter, a differing name is not a rename, but an absent one still
// counts as deleted.
OwnSides Own(const std::optional<std::string>& nameO, const std::optional<std::string>& nameA,
             const std::optional<std::string>& nameB, bool namesMatter) {
  const auto side = [&](const std::optional<std::string>& name) -> MarkSide {
    if (nameO) return name ? MarkSide{MarkOp::None, namesMatter && *name != *nameO} : MarkSide{MarkOp::Deleted, false};
    return name ? MarkSide{MarkOp::Added, false} : MarkSide{};
  };
  OwnSides own{side(nameA), side(nameB)};
  if (own.A.Renamed && own.B.Renamed) own.Rename = *nameA == *nameB ? MarkRelation::Same : MarkRelation::Conflict;
  return own;
}

// Joins the sides read from the names with the children into a unit mark.
ThreeWayMark Named(const std::optional<std::string>& nameO, const std::optional<std::string>& nameA,
                   const std::optional<std::string>& nameB, std::optional<ThreeWayClass> presence, bool namesMatter,
                   std::span<const ThreeWayMark> children, std::optional<Side> missing) {
  OwnSides own = Own(nameO, nameA, nameB, namesMatter);
  // The file holding this unit is missing on that side. Without the reset, each unit in it would
  // read as deleted there, or the other side's additions would be weighed against it. With one
  // side cleared, no rename relation remains.
  if (missing) {
    (*missing == Side::A ? own.A : own.B) = MarkSide{};
    own.Rename = MarkRelation::None;
  }
  const bool bothAdded = own.A.Op == MarkOp::Added && own.B.Op == MarkOp::Added;
  // Unit throws when both sides added and no relation is given, so anything but a presence of Same
  // becomes Conflict here.
  const MarkRelation content = !bothAdded                        ? MarkRelation::None
                               : presence == ThreeWayClass::Same ? MarkRelation::Same
                                                                 : MarkRelation::Conflict;
  ThreeWayMark mark = ThreeWayMark::Unit(children, own.A, own.B, content, own.Rename);
  // Set after Unit, which finds doubt only in the children and not in the relation handed to it.
  if (bothAdded && presence == ThreeWayClass::ConflictUnverified) mark.RelationUncertain = true;
  return mark;
}

// Adds the marks of a sheet's contents to the list, and nothing for a null sheet. Marks without
// any action may be among them; they do not affect the parent, because AllSame skips them.
void ContentMarks(const ThreeWaySheetComparison* sheet, bool withCharts, std::vector<ThreeWayMark>& out) {
  if (!sheet) return;
  for (const auto& r : sheet->Rows) out.push_back(ThreeWayMarks::Of(r));
  for (const auto& c : sheet->Columns) out.push_back(ThreeWayMarks::Of(c));
  const bool byFormula = sheet->OA && sheet->OA->ByFormula;
  for (const auto& c : sheet->Cells) {
    // A cell gives two marks, so that a value changed by A and a comment changed by B are not
    // taken for a conflict within one child.
    out.push_back(ThreeWayMarks::OfContent(c, byFormula));
    out.push_back(ThreeWayMarks::OfComment(c));
  }
  for (const auto& o : sheet->Objects) out.push_back(ThreeWayMarks::Of(o));
  if (!withCharts) return;
  for (const auto& c : sheet->Charts) out.push_back(ThreeWayMarks::Of(c));
  // Charts that were not compared could hide a change, so that half's side gets an uncertain one.
  if (sheet->OA && sheet->OA->ChartsUncompared)
    out.push_back(ThreeWayMark::OneSide(Side::A, MarkOp::Changed, false, true));
  if (sheet->OB && sheet->OB->ChartsUncompared)
    out.push_back(ThreeWayMark::OneSide(Side::B, MarkOp::Changed, false, true));
}

bool HasLetter(const SideLetters& letters, char c) {
  return letters && std::find(letters->begin(), letters->end(), c) != letters->end();
}

ThreeWayMark UnreadUnit(const ThreeWayUnitComparison& unit, std::optional<Side> missing) {
  const bool unreadA = HasLetter(unit.UnreadSides, 'A'), unreadB = HasLetter(unit.UnreadSides, 'B');
  // One unreadable side against a readable origin still leaves the other side's changes to show.
  if (unit.NameO && !HasLetter(unit.UnreadSides, 'O') && unreadA != unreadB) {
    std::vector<ThreeWayMark> children;
    ContentMarks(unit.Contents.get(), true, children);
    children.push_back(ThreeWayMark::OneSide(unreadA ? Side::A : Side::B, MarkOp::Changed, false, true));
    // The unread side borrows the origin's name, so it reads as neither deleted nor renamed.
    // Presence is not needed, because it only matters when there is no origin name.
    return Named(unit.NameO, unreadA ? unit.NameO : unit.NameA, unreadB ? unit.NameO : unit.NameB, std::nullopt,
                 !unit.NamesChosen, children, missing);
  }
  return ThreeWayMarks::Unread(unit.Unreadable);
}

// Lists that the book does not have add nothing. The missing side is passed to sheets, modules and
// queries, whose names would otherwise read as deleted there.
void BookMarks(const ThreeWayBookComparison& book, std::optional<Side> missing, std::vector<ThreeWayMark>& out) {
  for (const auto& u : book.Sheets) out.push_back(ThreeWayMarks::Of(u, missing));
  if (book.Names)
    for (const auto& n : **book.Names) out.push_back(ThreeWayMarks::Of(n));
  if (book.Modules)
    for (const auto& u : **book.Modules) out.push_back(ThreeWayMarks::Of(u, missing));
  if (book.Queries)
    for (const auto& u : **book.Queries) out.push_back(ThreeWayMarks::Of(u, missing));
  if (const auto styles = ThreeWayMarks::OfStyles(book)) out.push_back(*styles);
}

// True when a file sits at any depth below, not just directly in this folder.
bool HasFiles(const ThreeWayTreeComparison& tree) {
  if (!tree.Files.empty()) return true;
  return std::any_of(tree.Dirs.begin(), tree.Dirs.end(),
                     [](const ThreeWayDirComparison& d) { return d.Contents && HasFiles(*d.Contents); });
}

// The marks of the files directly in this folder, without those of its subfolders; a null tree
// gives an empty list.
std::vector<ThreeWayMark> FileMarks(const ThreeWayTreeComparison* tree) {
  std::vector<ThreeWayMark> out;
  if (tree)
    for (const auto& f : tree->Files) out.push_back(ThreeWayMarks::Of(f));
  return out;
}

// Collects files at all depths together with the folders' own marks. These are leaf and unit
// marks, as Container accepts no container child.
void AllMarks(const ThreeWayTreeComparison& tree, std::vector<ThreeWayMark>& out) {
  for (const auto& f : tree.Files) out.push_back(ThreeWayMarks::Of(f));
  for (const auto& d : tree.Dirs) {
    if (auto own = ThreeWayMarks::OwnOfDir(d, d.Contents && HasFiles(*d.Contents))) out.push_back(*own);
    if (d.Contents) AllMarks(*d.Contents, out);
  }
}

}  // namespace

// Without a class the mark falls through to two uncertain changes in conflict, the most cautious
// reading.
ThreeWayMark ThreeWayMarks::Unread(std::optional<ThreeWayClass> cls) {
  if (cls == ThreeWayClass::AUnknown) return ThreeWayMark::OneSide(Side::A, MarkOp::Changed, false, true);
  if (cls == ThreeWayClass::BUnknown) return ThreeWayMark::OneSide(Side::B, MarkOp::Changed, false, true);
  ThreeWayMark mark = Both(MarkOp::Changed, cls == ThreeWayClass::Same ? MarkRelation::Same : MarkRelation::Conflict);
  mark.AUncertain = mark.BUncertain = true;
  return mark;
}

ThreeWayMark ThreeWayMarks::Of(const ThreeWayLineChange& change) {
  return Leaf(change.Class, LineOp(change.A.State), LineOp(change.B.State), false, false);
}

ThreeWayMark ThreeWayMarks::Of(const ThreeWayCellChange& change) {
  const auto op = [](const ThreeWayCellSide& s) {
    return s.State == CellState::Changed || s.State == CellState::Unknown ? MarkOp::Changed : MarkOp::None;
  };
  const auto gone = [](const ThreeWayCellSide& s) {
    return s.State == CellState::RowDeleted || s.State == CellState::ColumnDeleted ||
           s.State == CellState::ContainerDeleted;
  };
  // A side is uncertain when its own value is unknown, and also when it reads Changed against an
  // unknown origin while the other side's cell is gone, which leaves no second value to compare.
  const auto uncertain = [&](const ThreeWayCellSide& self, const ThreeWayCellSide& other) {
    return self.State == CellState::Unknown || (change.UnknownO && self.State == CellState::Changed && gone(other));
  };
  return Leaf(change.Class, op(change.A), op(change.B), uncertain(change.A, change.B), uncertain(change.B, change.A));
}

// The mark of a cell without its comment. The change's class covers the comment as well, so where
// the values are known the cells are compared again here.
ThreeWayMark ThreeWayMarks::OfContent(const ThreeWayCellChange& change, bool byFormula) {
  const UnknownStrikes& s = change.UnknownStrikes;
  // Strikes take part in comparing two sides only if neither of the two is flagged as unknown.
  const bool strikesOA = !s.O && !s.A, strikesOB = !s.O && !s.B, strikesAB = !s.A && !s.B;
  const auto keeps = [&](const Model::Cell& x, bool strikes) {
    return CellMatch::DataEqualsExceptComment(change.O, x, byFormula, strikes);
  };
  // With all three values known, A and B are each held against the origin, and against each other
  // only if both changed. A side without a present cell counts as not changed.
  if (!change.UnknownO && change.A.State != CellState::Unknown && change.B.State != CellState::Unknown) {
    const Model::Cell *cA = Present(change.A), *cB = Present(change.B);
    const bool changedA = cA && !keeps(*cA, strikesOA), changedB = cB && !keeps(*cB, strikesOB);
    const bool same = changedA && changedB && CellMatch::DataEqualsExceptComment(*cA, *cB, byFormula, strikesAB);
    return ThreeWayMark::Of({changedA ? MarkOp::Changed : MarkOp::None, false},
                            {changedB ? MarkOp::Changed : MarkOp::None, false},
                            same ? MarkRelation::Same : MarkRelation::Conflict, MarkRelation::None);
  }
  const ThreeWayMark m = Of(change);
  // A side that changed only the comment keeps the origin's value.
  const auto keptValue = [&](const ThreeWayCellSide& side, bool strikes) {
    return !change.UnknownO && side.State == CellState::Changed && side.Cell && keeps(*side.Cell, strikes);
  };
  const bool keptA = keptValue(change.A, strikesOA), keptB = keptValue(change.B, strikesOB);
  // No side is known to have kept its value, so the mark of the whole cell stands.
  if (!keptA && !keptB) return m;
  // At least one side is cleared here, so no relation between the sides can remain and
  // RelationUncertain need not be carried over.
  ThreeWayMark mark =
      ThreeWayMark::Of(keptA ? MarkSide{} : m.A, keptB ? MarkSide{} : m.B, m.Content, MarkRelation::None);
  mark.AUncertain = !keptA && m.AUncertain;
  mark.BUncertain = !keptB && m.BUncertain;
  return mark;
}

// Judges the comment alone, as Added, Changed or Deleted against the origin's comment. With origin
// "x", A without a comment and B "y", the mark is Deleted against Changed, a conflict.
ThreeWayMark ThreeWayMarks::OfComment(const ThreeWayCellChange& change) {
  const std::optional<std::string>& origin = change.O.Comment();
  const auto cellOf = [](const ThreeWayCellSide& side) -> const Model::Cell* {
    // An unknown value does not hide the comment, so the cell is used here although Present would
    // refuse it.
    if (side.State == CellState::Unknown) return side.Cell ? &*side.Cell : nullptr;
    return Present(side);
  };
  const Model::Cell *cA = cellOf(change.A), *cB = cellOf(change.B);
  const auto op = [&](const Model::Cell* cell) {
    if (!cell || cell->Comment() == origin) return MarkOp::None;
    if (origin && cell->Comment()) return MarkOp::Changed;
    return origin ? MarkOp::Deleted : MarkOp::Added;
  };
  const std::optional<std::string> none;
  // Two missing comments compare equal, but the result only counts when both sides acted.
  const bool same = (cA ? cA->Comment() : none) == (cB ? cB->Comment() : none);
  return ThreeWayMark::Of({op(cA), false}, {op(cB), false}, same ? MarkRelation::Same : MarkRelation::Conflict,
                          MarkRelation::None);
}

ThreeWayMark ThreeWayMarks::Of(const ThreeWayChartPart& part) {
  return Leaf(part.Class, ChartItemOp(part.A), ChartItemOp(part.B), false, false);
}

ThreeWayMark ThreeWayMarks::Of(const ThreeWayObjectChange& change) { return ItemMark(change); }

ThreeWayMark ThreeWayMarks::Of(const ThreeWayChartChange& change) { return ItemMark(change); }

ThreeWayMark ThreeWayMarks::Of(const ThreeWayNameChange& change) {
  if (change.HasUnread())
    return UnreadItem(change.Class, change.O.has_value(), change.OUnreadable, change.A.State, change.B.State,
                      change.A.Renamed, change.B.Renamed);
  // Leaf knows no renames, so they are written onto the finished mark. Passing them through
  // ThreeWayMark::Of would throw if both sides renamed and Rename() settled on neither Same nor
  // Conflict.
  ThreeWayMark mark = Leaf(change.Class, ItemOp(change.A.State), ItemOp(change.B.State),
                           change.A.State == ItemState::Unknown, change.B.State == ItemState::Unknown);
  if (change.A.Renamed || change.B.Renamed) {
    mark.A.Renamed = change.A.Renamed;
    mark.B.Renamed = change.B.Renamed;
    const auto rename = change.Rename();
    mark.Rename = rename == ThreeWayClass::Same       ? MarkRelation::Same
                  : rename == ThreeWayClass::Conflict ? MarkRelation::Conflict
                                                      : MarkRelation::None;
  }
  return mark;
}

ThreeWayMark ThreeWayMarks::Of(const ThreeWayUnitComparison& unit, std::optional<Side> missing) {
  // Tested first, because the names and contents of a unit with unread sides need the
  // substitutions made in UnreadUnit.
  if (unit.UnreadSides && !unit.UnreadSides->empty()) return UnreadUnit(unit, missing);
  std::vector<ThreeWayMark> children;
  ContentMarks(unit.Contents.get(), true, children);
  // Chosen names differ by the choice of what to compare, so a difference is not shown as a
  // rename.
  return Named(unit.NameO, unit.NameA, unit.NameB, unit.Presence, !unit.NamesChosen, children, missing);
}

// A book has no names of its own here, so a side can only read as Changed or untouched, according
// to its children.
ThreeWayMark ThreeWayMarks::Of(const ThreeWayBookComparison& book) {
  std::vector<ThreeWayMark> children;
  BookMarks(book, std::nullopt, children);
  return ThreeWayMark::Unit(children, {}, {}, MarkRelation::None, MarkRelation::None);
}

std::optional<ThreeWayMark> ThreeWayMarks::OfStyles(const ThreeWayBookComparison& book) {
  const auto cls = book.StylesUnreadable();
  if (!cls) return std::nullopt;
  return Unread(cls);
}

ThreeWayMark ThreeWayMarks::Of(const ThreeWayFileComparison& file) {
  const bool virtualOrigin =
      HasLetter(file.VirtualSides, 'O') || (!file.NameO && file.VirtualSides && !file.VirtualSides->empty());
  // An error with a virtual origin leaves only the unread mark; names and contents are not
  // consulted.
  if (file.Error && virtualOrigin) return Unread(file.Unreadable);
  std::vector<ThreeWayMark> children;
  // The units inside are told which side lacks the file, while the file's own mark below still
  // shows that side's deletion. A file deleted by A and edited by B thus reads Deleted against
  // Changed.
  if (file.Contents)
    BookMarks(*file.Contents, file.Missing ? std::optional<Side>(file.Missing->Side) : std::nullopt, children);
  // Elsewhere an error is one more child, so the operations read from the names still show beside
  // the doubt.
  if (file.Error) children.push_back(Unread(file.Unreadable));
  return Named(file.NameO, file.NameA, file.NameB, file.Presence, true, children, std::nullopt);
}

// The mark a folder adds beside its files, or none. A rename always gives one. An added or deleted
// folder gives one only when it holds no files, since otherwise the files show the operation
// themselves.
std::optional<ThreeWayMark> ThreeWayMarks::OwnOfDir(const ThreeWayDirComparison& dir, bool holdsFiles) {
  const OwnSides own = Own(dir.NameO, dir.NameA, dir.NameB, true);
  const bool acted = own.A.Op != MarkOp::None || own.B.Op != MarkOp::None;
  if (!own.A.Renamed && !own.B.Renamed && (holdsFiles || !acted)) return std::nullopt;
  const bool bothAdded = own.A.Op == MarkOp::Added && own.B.Op == MarkOp::Added;
  // Folders added on both sides have no contents of their own to differ in, so they count as the
  // same addition. A relation must be given, or Of would throw.
  return ThreeWayMark::Of(own.A, own.B, bothAdded ? MarkRelation::Same : MarkRelation::None, own.Rename);
}

ThreeWayMark ThreeWayMarks::OfRow(const ThreeWayDirComparison& dir) {
  const auto files = FileMarks(dir.Contents.get());
  return OfFolderRow(dir.NameO, dir.NameA, dir.NameB, files, true);
}

// Joins the folder's own names with file marks supplied by the caller, which must not be container
// marks.
ThreeWayMark ThreeWayMarks::OfFolderRow(const std::optional<std::string>& nameO,
                                        const std::optional<std::string>& nameA,
                                        const std::optional<std::string>& nameB, std::span<const ThreeWayMark> files,
                                        bool namesMatter) {
  const OwnSides own = Own(nameO, nameA, nameB, namesMatter);
  return ThreeWayMark::Container(files, own.A, own.B, own.Rename);
}

// The root's row has no names to judge and covers just the files directly in it.
ThreeWayMark ThreeWayMarks::OfRow(const ThreeWayTreeComparison& root) {
  return ThreeWayMark::Container(FileMarks(&root), {}, {}, MarkRelation::None);
}

// Covers the whole tree, so a conflict at any depth makes the result conflict.
ThreeWayMark ThreeWayMarks::Of(const ThreeWayTreeComparison& tree) {
  std::vector<ThreeWayMark> marks;
  AllMarks(tree, marks);
  return ThreeWayMark::Container(marks, {}, {}, MarkRelation::None);
}

}  // namespace Ruvex::Core::Comparison::ThreeWay
