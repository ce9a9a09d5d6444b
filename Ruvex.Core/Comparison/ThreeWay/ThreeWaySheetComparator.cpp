/*
 * Compares an origin sheet with each of two derived sheets and merges the two results into one
 * three-way comparison. Compare runs the two halves, each over half of the progress range, and
 * passes them to Compose, which also accepts ready-made halves. Compose keys the reported cells of
 * both halves by origin address, flags the rows and columns they touch for the line composition,
 * and then walks the sorted lists in step so that each reported address yields one cell change.
 * Objects and charts are composed from the same two halves.
 */
#include "Ruvex.Core/Comparison/ThreeWay/ThreeWaySheetComparator.h"

#include <algorithm>
#include <cstdint>
#include <optional>
#include <unordered_map>

#include "Ruvex.Core/Common/ArgumentErrors.h"
#include "Ruvex.Core/Comparison/Alignment/LowMemoryFallback.h"
#include "Ruvex.Core/Comparison/Alignment/ScaledProgress.h"
#include "Ruvex.Core/Comparison/Objects/ChartComparator.h"
#include "Ruvex.Core/Comparison/Sheets/CellMatch.h"
#include "Ruvex.Core/Comparison/Sheets/SheetComparator.h"
#include "Ruvex.Core/Comparison/ThreeWay/ThreeWayItems.h"

namespace Ruvex::Core::Comparison::ThreeWay {

namespace {

using Model::Cell;
using Address = std::uint64_t;  // origin row in the high half, column in the low half

// Comparing two addresses as numbers orders them by row, then by column: row 2, column 3 is
// 0x0000000200000003. The column passes through a 32-bit unsigned type so that a negative one
// could not spread its sign bits into the row half.
constexpr Address AddressOf(int row, int column) {
  return (static_cast<Address>(static_cast<std::uint32_t>(row)) << 32) | static_cast<std::uint32_t>(column);
}
constexpr int RowOf(Address a) { return static_cast<int>(a >> 32); }
constexpr int ColumnOf(Address a) { return static_cast<int>(a & 0xffffffffu); }

// The entries of one two-way list keyed by the origin address of each, sorted;
// the first entry of an address wins.
template <class T>
class ByOAddress {
 public:
  // Keeps a pointer to the list and indexes into it, so the list must outlive this object and stay
  // unchanged.
  template <class OriginCell>
  ByOAddress(const std::vector<T>& items, OriginCell origin) : items_(&items) {
    keys_.reserve(items.size());
    for (std::size_t k = 0; k < items.size(); ++k) {
      const Cell& o = origin(items[k]);
      keys_.push_back({AddressOf(o.Row(), o.Column()), static_cast<std::uint32_t>(k)});
    }
    // The stable sort leaves entries of one address in list order, and unique keeps the first of
    // each run; an unstable sort could let a later entry win.
    std::stable_sort(keys_.begin(), keys_.end(), [](const Key& x, const Key& y) { return x.address < y.address; });
    keys_.erase(
        std::unique(keys_.begin(), keys_.end(), [](const Key& x, const Key& y) { return x.address == y.address; }),
        keys_.end());
  }

  // The entry at the address, advancing the cursor: addresses must be asked in ascending order.
  const T* Take(Address address) {
    while (next_ < keys_.size() && keys_[next_].address < address) ++next_;
    // On a miss the cursor stays at the next higher address, which a later call can still take. On
    // a hit it moves on, so an entry is handed out once.
    if (next_ == keys_.size() || keys_[next_].address != address) return nullptr;
    return &(*items_)[keys_[next_++].index];
  }
  // UINT64_MAX marks a used-up list, so the minimum over several lists reaches it only when all of
  // them are done.
  Address Peek() const { return next_ < keys_.size() ? keys_[next_].address : UINT64_MAX; }
  // Flags the origin lines of every address.
  void Flag(std::vector<char>& rows, std::vector<char>& columns) const {
    // Goes over all keys without touching the cursor, so flagging does not disturb later Take
    // calls.
    for (const Key& k : keys_) {
      FlagOne(rows, RowOf(k.address));
      FlagOne(columns, ColumnOf(k.address));
    }
  }

 private:
  struct Key {
    Address address;
    std::uint32_t index;
  };
  static void FlagOne(std::vector<char>& set, int line) {
    if (line < 0) return;
    // The set grows to the highest line flagged so far; new slots start unflagged.
    if (set.size() <= static_cast<std::size_t>(line)) set.resize(static_cast<std::size_t>(line) + 1, 0);
    set[static_cast<std::size_t>(line)] = 1;
  }

  const std::vector<T>* items_;
  std::vector<Key> keys_;
  std::size_t next_ = 0;
};

using Diffs = ByOAddress<CellPair>;
using Unknowns = ByOAddress<UnknownCellPair>;

// One derived side as the cell composition sees it.
struct SideView {
  const ThreeWayAxis& rows;
  const ThreeWayAxis& columns;
  const SheetGrid& grid;
};

// What the side holds at an origin address it did not report: deleted with
// its row or column, or the origin's cell kept (the side's cell at the mapped
// position, an empty one where it has none, nothing without a counterpart).
ThreeWayCellSide OtherSide(int row, int column, const SideView& side) {
  // A cell whose row and column are both gone is reported as RowDeleted.
  if (side.rows.IsDeleted(row)) return {CellState::RowDeleted, std::nullopt};
  if (side.columns.IsDeleted(column)) return {CellState::ColumnDeleted, std::nullopt};
  const int x = side.rows.OToX(row), y = side.columns.OToX(column);
  if (x < 0 || y < 0) return {CellState::Unchanged, std::nullopt};
  if (const Cell* cell = side.grid.Find(x, y)) return {CellState::Unchanged, *cell};
  // The empty cell carries the side's own coordinates, not the origin's.
  return {CellState::Unchanged, Cell(x, y, std::string())};
}

struct CellInputs {
  bool byFormula;
  bool strikesKnown;
  UnknownStrikes strikes;
  const std::unordered_map<Address, const Cell*>* asRead;  // null unless some strike style is unknown
};

bool SameKnownCells(const Cell& x, const Cell& y, const CellInputs& in) {
  return CellMatch::DataEqualsExceptComment(x, y, in.byFormula, in.strikesKnown) && x.Comment() == y.Comment();
}

// At least one of the four entries must be given: the last branch reads dB without a test. Compose
// ensures it by asking for the lowest address still waiting in the lists. If either half reported
// an unknown value there, the unknown branch decides; the others deal with certain changes.
ThreeWayCellChange ComposeCell(Address address, const CellPair* dA, const CellPair* dB, const UnknownCellPair* uA,
                               const UnknownCellPair* uB, const SideView& sideA, const SideView& sideB,
                               const CellInputs& in) {
  const int row = RowOf(address), column = ColumnOf(address);
  std::optional<ThreeWayCellChange> change;
  if (uA || uB) {
    const auto sideOf = [&](const UnknownCellPair* u, const CellPair* d, const SideView& view) -> ThreeWayCellSide {
      // An entry from the unknown list takes precedence over a difference at the same address.
      if (u) return {u->UnknownB ? CellState::Unknown : CellState::Changed, u->B};
      if (d) return {CellState::Changed, d->B};
      return OtherSide(row, column, view);
    };
    // A side reported as different still counts as keeping the origin when DataEqualsExceptComment
    // holds for its pair, as it can when just the comment was edited.
    const auto keepsOrigin = [&](const UnknownCellPair* u, const CellPair* d, const ThreeWayCellSide& side) {
      if (u) return false;
      if (d) return CellMatch::DataEqualsExceptComment(d->A, d->B, in.byFormula, true);
      return side.State == CellState::Unchanged;
    };
    ThreeWayCellSide a = sideOf(uA, dA, sideA), b = sideOf(uB, dB, sideB);
    ThreeWayClass cls;
    // Same is possible here only when the unknown value is the origin's: if both sides have known
    // values that agree, they changed alike whatever the origin held.
    if (uA && uB && uA->UnknownA && uB->UnknownA && !uA->UnknownB && !uB->UnknownB && SameKnownCells(uA->B, uB->B, in))
      cls = ThreeWayClass::Same;
    else if (uA && keepsOrigin(uB, dB, b))
      cls = ThreeWayClass::AUnknown;
    else if (uB && keepsOrigin(uA, dA, a))
      cls = ThreeWayClass::BUnknown;
    else
      cls = ThreeWayClass::ConflictUnverified;
    const bool unknownO = (uA && uA->UnknownA) || (uB && uB->UnknownA);
    change.emplace(ThreeWayCellChange{cls, uA ? uA->A : uB->A, std::move(a), std::move(b), unknownO, {}});
  } else if (dA && dB) {
    const ThreeWayClass cls = SameKnownCells(dA->B, dB->B, in) ? ThreeWayClass::Same : ThreeWayClass::Conflict;
    change.emplace(ThreeWayCellChange{cls, dA->A, {CellState::Changed, dA->B}, {CellState::Changed, dB->B}, false, {}});
  } else if (dA) {
    // B did not report the address, so it either kept the origin's cell, which makes this A's
    // change alone, or deleted its row or column, which conflicts with the edit.
    ThreeWayCellSide b = OtherSide(row, column, sideB);
    const ThreeWayClass cls = b.State == CellState::Unchanged ? ThreeWayClass::A : ThreeWayClass::Conflict;
    change.emplace(ThreeWayCellChange{cls, dA->A, {CellState::Changed, dA->B}, std::move(b), false, {}});
  } else {
    ThreeWayCellSide a = OtherSide(row, column, sideA);
    const ThreeWayClass cls = a.State == CellState::Unchanged ? ThreeWayClass::B : ThreeWayClass::Conflict;
    change.emplace(ThreeWayCellChange{cls, dB->A, std::move(a), {CellState::Changed, dB->B}, false, {}});
  }
  // With unknown strikes a half may have been compared on copies without strikes, so the origin
  // cell is put back as it was read. The map holds only cells that have strikes; for others the
  // cell from the half stays.
  if (in.strikes.Any()) {
    change->UnknownStrikes = in.strikes;
    if (in.asRead)
      if (const auto it = in.asRead->find(address); it != in.asRead->end()) change->O = *it->second;
  }
  return std::move(*change);
}

// The columns (of a row) or rows (of a column) of one side's formula cells
// without cached value; none when comparing by formula.
using UnknownCross = std::unordered_map<int, std::vector<int>>;

UnknownCross GroupUnknown(const Model::Sheet& sheet, bool byRow, bool byFormula) {
  UnknownCross out;
  // Comparing by formula does not need cached values, so no cell counts as unknown.
  if (byFormula) return out;
  for (const auto& [row, column] : sheet.UncachedFormulaCells())
    byRow ? out[row].push_back(column) : out[column].push_back(row);
  return out;
}

// The span points into the map, which must stay alive and unchanged while it is used. A line
// without unknown cells gives an empty span.
std::span<const int> CrossOf(const UnknownCross& cross, int line) {
  const auto it = cross.find(line);
  return it == cross.end() ? std::span<const int>() : std::span<const int>(it->second);
}

}  // namespace

ThreeWaySheetComparison::Ptr ThreeWaySheetComparator::Compare(const SheetPtr& o, const SheetPtr& a, const SheetPtr& b,
                                                              const ComparisonOptions& options,
                                                              Common::IProgress* progress,
                                                              UnknownStrikes unknownStrikes) {
  if (!o) throw Common::ArgumentNullException("o");
  if (!a) throw Common::ArgumentNullException("a");
  if (!b) throw Common::ArgumentNullException("b");

  SheetPtr oWithoutStrikes;
  // The copy without strikes is made on first need and shared by both halves.
  const auto originFor = [&](bool strip) {
    if (!strip) return o;
    if (!oWithoutStrikes) oWithoutStrikes = o->WithoutCellStrikes();
    return oWithoutStrikes;
  };
  // One half: the origin against one side, under that pair's low-memory labels.
  const auto half = [&](const SheetPtr& side, const char* label, bool sideStrikesUnknown, double from, double to) {
    const Common::RunBinding labels = LowMemoryFallback::WithPair("O", label);
    // Unknown strikes on one sheet of the pair remove them from both, or each known strike would
    // show up as a difference. If only A's are unknown, O against A runs without strikes while O
    // against B still compares them.
    const bool strip = unknownStrikes.O || sideStrikesUnknown;
    std::optional<ScaledProgress> slice;
    if (progress) slice.emplace(progress, from, to);
    auto comparison = SheetComparator::Compare(originFor(strip), strip ? side->WithoutCellStrikes() : side, options,
                                               slice ? &*slice : nullptr);
    return ChartComparator::WithCharts(comparison);
  };
  const SheetComparison::Ptr oa = half(a, "A", unknownStrikes.A, 0.0, 0.5);
  const SheetComparison::Ptr ob = half(b, "B", unknownStrikes.B, 0.5, 1.0);
  if (progress) progress->Report(1.0);
  // Passes o as it was read, since the origin sheets inside the halves may be the copies without
  // strikes.
  return Compose(oa, ob, options.CompareByFormula, unknownStrikes, o);
}

ThreeWaySheetComparison::Ptr ThreeWaySheetComparator::Compose(const SheetComparison::Ptr& oa,
                                                              const SheetComparison::Ptr& ob, bool byFormula,
                                                              UnknownStrikes unknownStrikes, const SheetPtr& o) {
  if (!oa) throw Common::ArgumentNullException("oa");
  if (!ob) throw Common::ArgumentNullException("ob");
  const ThreeWayAxis rowsA = ThreeWayAxis::Rows(*oa), rowsB = ThreeWayAxis::Rows(*ob);
  const ThreeWayAxis columnsA = ThreeWayAxis::Columns(*oa), columnsB = ThreeWayAxis::Columns(*ob);
  const SheetGrid gridA(oa->Sheets.B), gridB(ob->Sheets.B);
  // The origin's flag is left out because this governs comparisons of A's cells with B's.
  const bool strikesKnown = !unknownStrikes.A && !unknownStrikes.B;
  const SheetPtr origin = o ? o : oa->Sheets.A;

  // Points into o's cells, so it is valid only while o is held. Without o there is nothing to
  // restore from and the map stays empty.
  std::unordered_map<Address, const Cell*> asRead;
  if (unknownStrikes.Any() && o)
    for (const Cell& cell : o->Cells())
      if (cell.Strikes()) asRead.emplace(AddressOf(cell.Row(), cell.Column()), &cell);

  const auto originCell = [](const auto& pair) -> const Cell& { return pair.A; };
  Diffs dA(*oa->DiffCells, originCell), dB(*ob->DiffCells, originCell);
  Unknowns uA(*oa->UnknownCells, originCell), uB(*ob->UnknownCells, originCell);

  // Has to be filled before ComposeAxis runs: a row deleted by A is a conflict only if B's changes
  // are flagged in it.
  ChangedLines rowSets, columnSets;
  dA.Flag(rowSets.ChangedA, columnSets.ChangedA);
  dB.Flag(rowSets.ChangedB, columnSets.ChangedB);
  uA.Flag(rowSets.UnknownA, columnSets.UnknownA);
  uB.Flag(rowSets.UnknownB, columnSets.UnknownB);

  // Each side is grouped both ways, because a row's content needs the unknown columns in it and a
  // column's content the unknown rows.
  const UnknownCross unknownColumnsA = GroupUnknown(*gridA.Sheet(), true, byFormula);
  const UnknownCross unknownRowsA = GroupUnknown(*gridA.Sheet(), false, byFormula);
  const UnknownCross unknownColumnsB = GroupUnknown(*gridB.Sheet(), true, byFormula);
  const UnknownCross unknownRowsB = GroupUnknown(*gridB.Sheet(), false, byFormula);
  // Rows are described through the column axis and columns through the row axis, since the cross
  // axis is what maps a cell's position to the origin. The returned functions refer to the grid,
  // map and axis by reference and must not outlive this call.
  const auto rowContent = [&](const SheetGrid& grid, const UnknownCross& unknown, const ThreeWayAxis& columns) {
    return [&grid, &unknown, &columns, byFormula, strikesKnown](int x) {
      return LineContentOf(grid.Row(x), CrossOf(unknown, x), true, columns, byFormula, strikesKnown);
    };
  };
  const auto columnContent = [&](const SheetGrid& grid, const UnknownCross& unknown, const ThreeWayAxis& rows) {
    return [&grid, &unknown, &rows, byFormula, strikesKnown](int x) {
      return LineContentOf(grid.Column(x), CrossOf(unknown, x), false, rows, byFormula, strikesKnown);
    };
  };

  auto result = std::make_shared<ThreeWaySheetComparison>();
  result->Rows =
      SharedList<ThreeWayLineChange>(ComposeAxis(rowsA, rowsB, rowSets, rowContent(gridA, unknownColumnsA, columnsA),
                                                 rowContent(gridB, unknownColumnsB, columnsB)));
  result->Columns = SharedList<ThreeWayLineChange>(ComposeAxis(columnsA, columnsB, columnSets,
                                                               columnContent(gridA, unknownRowsA, rowsA),
                                                               columnContent(gridB, unknownRowsB, rowsB)));

  const SideView sideA{rowsA, columnsA, gridA}, sideB{rowsB, columnsB, gridB};
  const CellInputs inputs{byFormula, strikesKnown, unknownStrikes, asRead.empty() ? nullptr : &asRead};
  std::vector<ThreeWayCellChange> cells;
  // Merges the four sorted lists. With dA at (1, 2) and (4, 0) and dB at (1, 2), the first round
  // composes both entries together and the second has dA's alone. Since next rises each round,
  // Take's ascending order is kept and the changes come out sorted by origin row, then column.
  for (;;) {
    const Address next = std::min({dA.Peek(), dB.Peek(), uA.Peek(), uB.Peek()});
    if (next == UINT64_MAX) break;
    cells.push_back(
        ComposeCell(next, dA.Take(next), dB.Take(next), uA.Take(next), uB.Take(next), sideA, sideB, inputs));
  }
  result->Cells = SharedList<ThreeWayCellChange>(std::move(cells));

  result->O = origin;
  result->A = oa->Sheets.B;
  result->B = ob->Sheets.B;
  result->OA = oa;
  result->OB = ob;
  result->Objects = SharedList<ThreeWayObjectChange>(ThreeWayItems::Objects(*oa, *ob));
  result->Charts = SharedList<ThreeWayChartChange>(ThreeWayItems::Charts(*oa, *ob));
  return result;
}

}  // namespace Ruvex::Core::Comparison::ThreeWay
