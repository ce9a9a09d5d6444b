/*
 * Builds the unit results of a three-way comparison by putting the origin-to-A and origin-to-B
 * comparisons together. Compose and InMissingBook choose a case from which of the three names are
 * present, and both pass a sheet that is gone on one side to Deleted. Deleted pairs the kept
 * comparison with an Identity comparison of the origin, composes the two, and then rewrites every
 * class as a collision with the deletion. For units added on both sides, SameSheet compares sheets
 * and Identical compares code lines. The functions share no state and leave their inputs
 * unchanged.
 */
#include "Ruvex.Core/Comparison/ThreeWay/ThreeWayUnits.h"

#include <algorithm>
#include <map>
#include <set>
#include <unordered_map>

#include "Ruvex.Core/Common/ArgumentErrors.h"
#include "Ruvex.Core/Comparison/Sheets/CellMatch.h"
#include "Ruvex.Core/Comparison/ThreeWay/ThreeWaySheetComparator.h"

namespace Ruvex::Core::Comparison::ThreeWay {

using Common::Side;

namespace {

// Put between parts so that "ab", "c" and "a", "bc" give different keys.
constexpr char kKeySeparator = '\x01';

// Builds a comparison key from parts in the order of the Add calls. A flag, not the emptiness of
// the text, tells whether a separator is due, so a leading empty part still counts: "" then "x"
// differs from "x" alone.
class KeyText {
 public:
  KeyText& Add(const std::string& part) {
    if (!first_) text_ += kKeySeparator;
    first_ = false;
    text_ += part;
    return *this;
  }
  // A missing part is added as an empty text so that the parts after it keep their places; none
  // and "" therefore give the same key.
  KeyText& Add(const std::optional<std::string>& part) { return Add(part ? *part : std::string()); }
  // Without this overload a C string would convert equally well to both overloads above, and the
  // call would be ambiguous.
  KeyText& Add(const char* part) { return Add(std::string(part)); }
  KeyText& Add(long long number) { return Add(std::to_string(number)); }
  // Moves the text out, so it ends the use of this builder.
  std::string Take() { return std::move(text_); }

 private:
  std::string text_;
  bool first_ = true;
};

template <class List, class KeyOf>
std::string Joined(const List& items, KeyOf key) {
  KeyText text;
  for (const auto& item : items) text.Add(key(item));
  return text.Take();
}

// Sorting makes the order of the items irrelevant, while duplicates still count: keys x, x differ
// from a single x.
template <class Item, class KeyOf>
std::vector<std::string> SortedKeys(const std::vector<Item>& items, KeyOf key) {
  std::vector<std::string> keys;
  keys.reserve(items.size());
  for (const auto& item : items) keys.push_back(key(item));
  std::sort(keys.begin(), keys.end());
  return keys;
}

// Builds a new list from the results of fn, in the same order; the source list stays as it was.
template <class List, class Fn>
SharedList<typename List::value_type> Mapped(const List& list, Fn fn) {
  std::vector<typename List::value_type> out;
  out.reserve(list.size());
  for (const auto& item : list) out.push_back(fn(item));
  return SharedList<typename List::value_type>(std::move(out));
}

}  // namespace

// The class of a change whose sheet the other side no longer has. Even a change made on one side
// only, such as class B when A deleted the sheet, becomes a Conflict.
ThreeWayClass ThreeWayUnits::AgainstDeletion(ThreeWayClass cls, bool unknown) {
  const bool unverified =
      cls == ThreeWayClass::ConflictUnverified || cls == ThreeWayClass::AUnknown || cls == ThreeWayClass::BUnknown;
  return unknown || unverified ? ThreeWayClass::ConflictUnverified : ThreeWayClass::Conflict;
}

ThreeWayUnitComparison ThreeWayUnits::Compose(const UnitParts& p) {
  ThreeWayUnitComparison unit;
  unit.NameO = p.NameO;
  unit.NameA = p.NameA;
  unit.NameB = p.NameB;
  if (p.NameO) {
    if (p.NameA && p.NameB) {
      // Presence stays none here, since the unit still exists in all three books.
      unit.Contents = ThreeWaySheetComparator::Compose(p.OA, p.OB, p.ByFormula, p.Strikes, p.O);
    } else if (p.NameB) {
      unit.Contents = Deleted(Side::A, p.OB, p.ByFormula, false, p.Strikes, p.O);
      // With origin "Sales", a B that still says "Sales" leaves a plain deletion by A, while
      // "Sales2" in B means a rename that collides with it. Changes inside the sheet do not alter
      // Presence; they show as conflicts in Contents.
      unit.Presence = *p.NameB == *p.NameO ? ThreeWayClass::A : ThreeWayClass::Conflict;
    } else if (p.NameA) {
      unit.Contents = Deleted(Side::B, p.OA, p.ByFormula, false, p.Strikes, p.O);
      unit.Presence = *p.NameA == *p.NameO ? ThreeWayClass::B : ThreeWayClass::Conflict;
    } else {
      unit.Presence = ThreeWayClass::Same;
    }
  } else if (p.NameA && p.NameB) {
    // The test is a function so that its cost is paid only in this case; it is required only here.
    if (!p.Same) throw Common::ArgumentNullException("addedBoth", "両方が足した単位には分類が要ります。");
    unit.Presence = p.Same();
  } else if (p.NameA) {
    unit.Presence = ThreeWayClass::A;
  } else if (p.NameB) {
    unit.Presence = ThreeWayClass::B;
  }
  return unit;
}

// Differs from Compose in that the whole book is gone on one side, so Presence is never plain A or
// B. A unit kept under its origin name gets no Presence at all, and only its Contents can show
// collisions.
ThreeWayUnitComparison ThreeWayUnits::InMissingBook(Side missing, bool unknown, const std::optional<std::string>& nameO,
                                                    const std::optional<std::string>& keptName,
                                                    const SheetComparison::Ptr& kept, bool byFormula) {
  ThreeWayUnitComparison unit;
  unit.NameO = nameO;
  (missing == Side::B ? unit.NameA : unit.NameB) = keptName;
  if (nameO && keptName) {
    // Deleted throws on a null comparison, so a unit without one is left without Contents.
    if (kept) unit.Contents = Deleted(missing, kept, byFormula, unknown, {}, nullptr);
    if (*nameO != *keptName) unit.Presence = unknown ? ThreeWayClass::ConflictUnverified : ThreeWayClass::Conflict;
  } else if (nameO) {
    // The kept side has dropped the unit too. If the missing book was deleted both sides agree and
    // nothing is reported; if it was unreadable, the agreement cannot be confirmed.
    if (unknown) unit.Presence = ThreeWayClass::ConflictUnverified;
  } else if (keptName) {
    // The kept side added a unit to a book that the other side no longer offers.
    unit.Presence = unknown ? ThreeWayClass::ConflictUnverified : ThreeWayClass::Conflict;
  }
  return unit;
}

ThreeWaySheetComparison::Ptr ThreeWayUnits::Deleted(Side deleted, const SheetComparison::Ptr& kept, bool byFormula,
                                                    bool unknown, UnknownStrikes strikes, const SheetPtr& o) {
  if (!kept) throw Common::ArgumentNullException("kept");
  // The origin is side A of the two-way comparison. Comparing it with itself stands in for the
  // missing side, so the composition finds changes from the kept side only.
  const SheetComparison::Ptr identity = Identity(kept->Sheets.A);
  const bool inB = deleted == Side::B;
  // Compose expects the comparison of A first and that of B second, so the identity takes the
  // place of the deleted side.
  const auto composed = inB ? ThreeWaySheetComparator::Compose(kept, identity, byFormula, strikes, o)
                            : ThreeWaySheetComparator::Compose(identity, kept, byFormula, strikes, o);
  // The edits go to a copy, while the lists are still read from the composed result.
  auto c = std::make_shared<ThreeWaySheetComparison>(*composed);
  c->DeletedIn = deleted;
  c->DeletedSideUnknown = unknown;
  // Only the record of the deleted side is replaced; it keeps its Place, and the kept side's
  // record stays as composed.
  c->Rows = Mapped(composed->Rows, [&](ThreeWayLineChange x) {
    x.Class = AgainstDeletion(x.Class, unknown);
    (inB ? x.B : x.A) = ContainerDeleted(inB ? x.B : x.A);
    return x;
  });
  c->Columns = Mapped(composed->Columns, [&](ThreeWayLineChange x) {
    x.Class = AgainstDeletion(x.Class, unknown);
    (inB ? x.B : x.A) = ContainerDeleted(inB ? x.B : x.A);
    return x;
  });
  // Unlike a line, a cell on the deleted side keeps nothing of its former record but the state.
  c->Cells = Mapped(composed->Cells, [&](ThreeWayCellChange x) {
    x.Class = AgainstDeletion(x.Class, unknown);
    (inB ? x.B : x.A) = ThreeWayCellSide{CellState::ContainerDeleted, std::nullopt};
    return x;
  });
  c->Objects = Mapped(composed->Objects, [&](ThreeWayObjectChange x) {
    x.Class = AgainstDeletion(x.Class, unknown);
    (inB ? x.B : x.A) = ThreeWayObjectSide::With(ItemState::ContainerDeleted);
    return x;
  });
  c->Charts = Mapped(composed->Charts, [&](ThreeWayChartChange x) {
    x.Class = AgainstDeletion(x.Class, unknown);
    (inB ? x.B : x.A) = ContainerDeletedChart();
    return x;
  });
  return c;
}

SheetComparison::Ptr ThreeWayUnits::Identity(const SheetPtr& sheet) {
  if (!sheet) throw Common::ArgumentNullException("sheet");
  // Pairs each index with itself in one run: a count of 3 gives 0-0, 1-1 and 2-2.
  const auto same = [](int count) {
    Common::RunList<Matching::Correspondence> pairs;
    pairs.AppendRun({0, 0}, static_cast<std::size_t>(count));
    return SharedRuns<Matching::Correspondence>(std::move(pairs));
  };
  auto identity = std::make_shared<SheetComparison>();
  identity->Sheets = {sheet, sheet};
  identity->RowPairs = same(sheet->RowCount());
  identity->ColumnPairs = same(sheet->ColumnCount());
  return identity;
}

// Looks for a proven difference first and returns Conflict at once. Only when none is found do
// unreadable or uncached parts turn Same into ConflictUnverified.
ThreeWayClass ThreeWayUnits::SameSheet(const Model::Sheet& a, const Model::Sheet& b, bool byFormula) {
  // Positions whose value is uncached in either sheet. They are skipped in both, so a formula
  // uncached in A is not reported as missing from A when B has a value there. When comparing by
  // formula the set stays empty.
  std::set<Model::Sheet::CellPosition> unknown;
  if (!byFormula) {
    unknown.insert(a.UncachedFormulaCells().begin(), a.UncachedFormulaCells().end());
    unknown.insert(b.UncachedFormulaCells().begin(), b.UncachedFormulaCells().end());
  }
  const auto known = [&](const Model::Cell& cell) {
    return !cell.IsEmpty() && !unknown.count({cell.Row(), cell.Column()});
  };
  std::map<Model::Sheet::CellPosition, const Model::Cell*> cellsA;
  for (const auto& x : a.Cells())
    if (known(x)) cellsA.emplace(Model::Sheet::CellPosition{x.Row(), x.Column()}, &x);
  std::size_t knownB = 0;
  for (const auto& y : b.Cells()) {
    if (!known(y)) continue;
    ++knownB;
    const auto it = cellsA.find({y.Row(), y.Column()});
    if (it == cellsA.end() || !CellMatch::DataEqualsExceptComment(*it->second, y, byFormula, true) ||
        it->second->Comment() != y.Comment())
      return ThreeWayClass::Conflict;
  }
  // The loop proves only that each known cell of B has an equal in A. If A has two known cells and
  // B just one of them, the loop passes and the counts 1 and 2 reveal the difference.
  if (knownB != cellsA.size()) return ThreeWayClass::Conflict;
  // Objects are compared only when both sheets have a list; the same holds for charts below.
  if (a.Objects() && b.Objects() && SortedKeys(*a.Objects(), ObjectKey) != SortedKeys(*b.Objects(), ObjectKey))
    return ThreeWayClass::Conflict;
  if (a.Charts() && b.Charts() && SortedKeys(*a.Charts(), ChartKey) != SortedKeys(*b.Charts(), ChartKey))
    return ThreeWayClass::Conflict;
  const bool unverified = !unknown.empty() || a.ObjectsUnreadable() || b.ObjectsUnreadable() || a.ChartsUnreadable() ||
                          b.ChartsUnreadable();
  return unverified ? ThreeWayClass::ConflictUnverified : ThreeWayClass::Same;
}

std::string ThreeWayUnits::ObjectKey(const Model::SheetObject& object) {
  return KeyText()
      .Add(Model::ToString(object.Kind()))
      .Add(object.Geometry())
      .Add(object.AnchorRow())
      .Add(object.AnchorColumn())
      .Add(object.Text())
      .Add(object.Strikes())
      .Take();
}

// Axis titles, series and shapes enter the key in their own order, so swapping two series changes
// it, whereas the order of the charts on the sheet does not matter to SameSheet.
std::string ThreeWayUnits::ChartKey(const Model::SheetChart& chart) {
  const auto seriesKey = [](const Model::ChartSeries& s) {
    const auto labels = Joined(s.Labels, [](const Model::ChartDataLabel& l) {
      return std::to_string(l.Point) + "=" + (l.Content ? *l.Content : std::string());
    });
    return KeyText().Add(s.Name).Add(s.Values).Add(s.Categories).Add(s.LabelRange).Add(labels).Take();
  };
  return KeyText()
      .Add(chart.AnchorRow())
      .Add(chart.AnchorColumn())
      .Add(chart.Name())
      .Add(chart.Title())
      .Add(Joined(chart.AxisTitles(), [](const std::string& t) { return t; }))
      .Add(Joined(chart.Series(), seriesKey))
      .Add(Joined(chart.Shapes(), ObjectKey))
      .Take();
}

// Drops only lines of length zero at the end: "a", "", "b", "", "" keeps three lines. A line of
// spaces stays, and a list of empty lines becomes an empty list.
std::vector<std::string> ThreeWayUnits::WithoutTrailingBlankLines(const std::vector<std::string>& lines) {
  std::size_t end = lines.size();
  while (end > 0 && lines[end - 1].empty()) --end;
  return std::vector<std::string>(lines.begin(), lines.begin() + static_cast<std::ptrdiff_t>(end));
}

// Blank lines at the start or in the middle still count as differences.
bool ThreeWayUnits::Identical(const Model::ICodeUnit& a, const Model::ICodeUnit& b) {
  return WithoutTrailingBlankLines(a.Lines()) == WithoutTrailingBlankLines(b.Lines());
}

}  // namespace Ruvex::Core::Comparison::ThreeWay
