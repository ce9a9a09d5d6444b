/*
 * Merges an origin-to-A and an origin-to-B sheet comparison into one classified list of shape
 * changes and one of chart changes. When the origin and both sides could be read, origin items
 * with a difference in either half are looked up in both halves, turned into sides by SideOf and
 * classed by Classify; items added on the sides are then paired by anchor. Otherwise Objects and
 * Charts fill an UnreadKind with lists and callbacks and leave the rows to Unread, which calls
 * back for a direct A-to-B match when the origin alone is unreadable. ThroughO links the two
 * halves by chaining their row and column pairs through the origin. Lookups hold pointers into the
 * comparisons' lists, so those lists must stay in place during a call.
 */
#include "Ruvex.Core/Comparison/ThreeWay/ThreeWayItems.h"

#include <algorithm>
#include <limits>
#include <map>
#include <tuple>

#include "Ruvex.Core/Comparison/Objects/AnchoredGreedyMatcher.h"
#include "Ruvex.Core/Comparison/Objects/ChartComparator.h"
#include "Ruvex.Core/Comparison/Objects/ChartReferenceMapper.h"
#include "Ruvex.Core/Comparison/Objects/ObjectMatcher.h"
#include "Ruvex.Core/Comparison/ThreeWay/ThreeWayItems.Support.h"
#include "Ruvex.Core/Model/ChartDisplayText.h"

namespace Ruvex::Core::Comparison::ThreeWay {

using Model::SheetChart;
using Model::SheetObject;
using namespace ItemsSupport;

namespace {

// Distance ranks the candidate pairs but rules none out, however far apart two added items stand.
constexpr double kNoAnchorLimit = std::numeric_limits<double>::infinity();
// Put between joined parts so that "ab" with "c" and "a" with "bc" give different strings.
constexpr char kPartSeparator = '\x01';

// Null for an added object, which makes ByOrigin skip it. The pointer reaches into the difference
// itself and lives as long as that does.
const SheetObject* OriginObject(const ObjectDiff& d) {
  return d.Kind == ObjectDiffKind::OnlyB || !d.A ? nullptr : &*d.A;
}
// The returned address also serves as a key in AddedPlaces, so it must come from the same
// difference, not from a copy.
const SheetObject* AddedObject(const ObjectDiff& d) { return d.Kind == ObjectDiffKind::OnlyB && d.B ? &*d.B : nullptr; }
const SheetChart* OriginChart(const ChartDiff& d) { return d.Kind == ChartDiffKind::OnlyB || !d.A ? nullptr : &*d.A; }
// Where a difference's origin object stands; charts need no place, since two
// charts read apart never compare equal.
int OriginObjectPlace(const ObjectDiff& d) { return OriginObject(d) ? d.IndexA : -1; }
// The constant -1 makes ByOrigin file charts by value, with equal values told apart by their order
// in the list.
int NoPlace(const ChartDiff&) { return -1; }
const SheetChart* AddedChart(const ChartDiff& d) { return d.Kind == ChartDiffKind::OnlyB && d.B ? &*d.B : nullptr; }

template <class Item>
CellAnchor AnchorOf(const Item& item) {
  return {item.AnchorRow(), item.AnchorColumn()};
}

// Origin items in anchor order; equal anchors keep their order.
template <class Item>
void SortByAnchor(std::vector<OriginKey<Item>>& keys) {
  // Ties leave keys from A's differences ahead of those found in B's alone, the order UnionOfKeys
  // built.
  std::stable_sort(keys.begin(), keys.end(), [](const OriginKey<Item>& x, const OriginKey<Item>& y) {
    return AnchorOf(*x.item) < AnchorOf(*y.item);
  });
}

// Row and column maps built from A-to-B pairs, so anchors on two sheets with different insertions
// can be measured against each other. If origin row 3 is row 5 in A and row 4 in B, the pair fed
// in is (5, 4).
struct AnchorMaps {
  IndexMap rows;
  IndexMap columns;
  // Row and column pairs of both halves are dereferenced here, so all four must be set.
  static AnchorMaps Of(const SheetComparison& oa, const SheetComparison& ob) {
    return {
        ObjectMatcher::BuildIndexMap(ThreeWayItems::ThroughO(oa.RowPairs->ToVector(), ob.RowPairs->ToVector())),
        ObjectMatcher::BuildIndexMap(ThreeWayItems::ThroughO(oa.ColumnPairs->ToVector(), ob.ColumnPairs->ToVector()))};
  }
};

// Items added on both sides paired greedily by anchor distance; onPair gets
// the positions of each pair in the two lists, in acceptance order.
template <class Item, class Accept, class OnPair>
void PairAdded(std::vector<const Item*>& a, std::vector<const Item*>& b, const AnchorMaps& maps, Accept accept,
               OnPair onPair) {
  // Here onPair receives the two item pointers. Callers count on paired items leaving both lists:
  // ReadableObjects reports what remains as one-sided, and ReadableCharts hands the remainder to a
  // second pass.
  AnchoredGreedyMatcher::Match(
      a, b, [](const Item* item) { return AnchorOf(*item); }, [&](int row) { return maps.rows(row); },
      [&](int column) { return maps.columns(column); }, [&](const Item* x, const Item* y) { return accept(*x, *y); },
      [](const Item*, const Item*, double distance) { return distance; }, kNoAnchorLimit, onPair);
}

// Keeps the order of the differences, which decides the order of the unpaired rows later.
std::vector<const SheetObject*> AddedItems(const std::vector<ObjectDiff>& diffs) {
  std::vector<const SheetObject*> out;
  for (const auto& d : diffs)
    if (const auto* x = AddedObject(d)) out.push_back(x);
  return out;
}

// The places of the added objects of both halves in their sides' lists.
std::unordered_map<const SheetObject*, int> AddedPlaces(const std::vector<ObjectDiff>& a,
                                                        const std::vector<ObjectDiff>& b) {
  // Keyed by address, not by value: two identical added shapes are equal values but stand at
  // different places. One map can serve both halves because their differences are distinct
  // objects.
  std::unordered_map<const SheetObject*, int> out;
  for (const auto* diffs : {&a, &b})
    for (const auto& d : *diffs)
      if (const auto* x = AddedObject(d)) out.emplace(x, d.IndexB);
  return out;
}

std::vector<const SheetChart*> AddedItems(const std::vector<ChartDiff>& diffs) {
  std::vector<const SheetChart*> out;
  for (const auto& d : diffs)
    if (const auto* x = AddedChart(d)) out.push_back(x);
  return out;
}

// Makes a missing text and an empty one compare alike.
std::string OrEmpty(const std::optional<std::string>& text) { return text ? *text : std::string(); }

// A null sheet does not count as unreadable; the fallback then works with an empty list for it.
bool IsUnreadable(const SheetPtr& sheet, bool (Model::Sheet::*flag)() const noexcept) {
  return sheet && ((*sheet).*flag)();
}

// Rows come out as origin items by anchor, then shapes added alike on both sides, then A's own
// additions, then B's. An origin shape without a difference in either half gets no row, since the
// keys are taken from differences.
std::vector<ThreeWayObjectChange> ReadableObjects(const SheetComparison& oa, const SheetComparison& ob) {
  const ByOrigin<SheetObject, ObjectDiff> dA(*oa.ObjectDiffs, OriginObject, OriginObjectPlace),
      dB(*ob.ObjectDiffs, OriginObject, OriginObjectPlace);
  const auto origin = [](const ObjectPair& p) -> const SheetObject& { return p.A; };
  const auto side = [](const ObjectPair& p) -> const SheetObject& { return p.B; };
  // Needed for the side that did not change: it has no difference to take its object from, so its
  // item is found among the equal pairs.
  const KeptItems<SheetObject> kA(*oa.SameObjects, origin, side), kB(*ob.SameObjects, origin, side);

  std::vector<ThreeWayObjectChange> out;
  auto keys = UnionOfKeys(dA, dB);
  SortByAnchor(keys);
  for (const auto& key : keys) {
    const SheetObject& o = *key.item;
    // Each key comes from a difference of at least one half, so the two lookups cannot both be
    // null and Classify does not meet two unchanged sides here.
    ThreeWayObjectSide a = ThreeWayItems::SideOf(dA.Find(o, key.place, key.occurrence), kA.Of(o));
    ThreeWayObjectSide b = ThreeWayItems::SideOf(dB.Find(o, key.place, key.occurrence), kB.Of(o));
    // The content check runs only when both sides are Changed, so both Objects were filled from a
    // difference. It reads a and b, so the class must be settled before they are moved into the
    // row.
    const ThreeWayClass cls =
        ThreeWayItems::Classify(a.State, b.State, [&] { return ObjectMatcher::SameContent(*a.Object, *b.Object); });
    out.push_back({cls, o, std::move(a), std::move(b), false, key.place});
  }

  // PairAdded works on these two lists directly; after it they stand for the shapes without a
  // counterpart.
  std::vector<const SheetObject*> addedA = AddedItems(*oa.ObjectDiffs), addedB = AddedItems(*ob.ObjectDiffs);
  // Built from the same difference lists as addedA and addedB, so places.at finds every pointer
  // passed to `added`.
  const auto places = AddedPlaces(*oa.ObjectDiffs, *ob.ObjectDiffs);
  const auto added = [&places](const SheetObject* x) {
    return ThreeWayObjectSide::With(ItemState::Added, *x, std::nullopt, places.at(x));
  };
  std::vector<std::pair<const SheetObject*, const SheetObject*>> pairs;
  // An added shape is the same on both sides only if kind, geometry and content all agree. Two
  // shapes with equal text but different geometry become one row for A and one for B.
  PairAdded(
      addedA, addedB, AnchorMaps::Of(oa, ob),
      [](const SheetObject& x, const SheetObject& y) {
        return x.Kind() == y.Kind() && x.Geometry() == y.Geometry() && ObjectMatcher::SameContent(x, y);
      },
      [&](const SheetObject* x, const SheetObject* y) { pairs.emplace_back(x, y); });
  // Pairs arrive in the order the matcher accepted them; rows are wanted in the order of A's
  // anchors.
  std::stable_sort(pairs.begin(), pairs.end(),
                   [](const auto& x, const auto& y) { return AnchorOf(*x.first) < AnchorOf(*y.first); });
  for (const auto& [x, y] : pairs) out.push_back({ThreeWayClass::Same, std::nullopt, added(x), added(y), false});
  // Without a counterpart in B the addition belongs to A alone, and B's side is Absent rather than
  // Unchanged because there is no origin item to keep.
  for (const SheetObject* x : addedA)
    out.push_back({ThreeWayClass::A, std::nullopt, added(x), ThreeWayObjectSide::With(ItemState::Absent), false});
  for (const SheetObject* y : addedB)
    out.push_back({ThreeWayClass::B, std::nullopt, ThreeWayObjectSide::With(ItemState::Absent), added(y), false});
  return out;
}

// Both halves' equal charts: the side's chart -> its correspondence.
ThreeWayItems::KeptParts KeptPartsOf(const SheetComparison& oa, const SheetComparison& ob) {
  // One map serves both halves and is keyed by chart value. When the same value occurs twice, the
  // entry met first stays, with the origin-to-A half read first.
  ThreeWayItems::KeptParts parts;
  for (const auto* list : {&oa.SameCharts, &ob.SameCharts})
    for (const SameChart& s : *list) parts.try_emplace(s.B, s.Correspondence);
  return parts;
}

// Follows the course of ReadableObjects, with charts identified by value instead of place. Added
// charts are matched in two passes and listed in A's order, then B's, not by anchor.
std::vector<ThreeWayChartChange> ReadableCharts(const SheetComparison& oa, const SheetComparison& ob) {
  const auto origin = [](const SameChart& s) -> const SheetChart& { return s.A; };
  const auto side = [](const SameChart& s) -> const SheetChart& { return s.B; };
  const KeptItems<SheetChart> kA(*oa.SameCharts, origin, side), kB(*ob.SameCharts, origin, side);
  const ThreeWayItems::KeptParts parts = KeptPartsOf(oa, ob);
  const ByOrigin<SheetChart, ChartDiff> dA(*oa.ChartDiffs, OriginChart, NoPlace),
      dB(*ob.ChartDiffs, OriginChart, NoPlace);

  std::vector<ThreeWayChartChange> out;
  auto keys = UnionOfKeys(dA, dB);
  SortByAnchor(keys);
  for (const auto& key : keys) {
    const SheetChart& o = *key.item;
    ThreeWayChartSide a = ThreeWayItems::SideOf(dA.Find(o, key.place, key.occurrence), kA.Of(o), parts);
    ThreeWayChartSide b = ThreeWayItems::SideOf(dB.Find(o, key.place, key.occurrence), kB.Of(o), parts);
    // Two changed charts are compared by what changed in them, through SameChange, and not as
    // whole charts.
    const ThreeWayClass cls =
        ThreeWayItems::Classify(a.State, b.State, [&] { return ThreeWayItems::SameChange(a, b); });
    out.push_back({cls, o, std::move(a), std::move(b), false});
  }

  const std::vector<const SheetChart*> addedA = AddedItems(*oa.ChartDiffs), addedB = AddedItems(*ob.ChartDiffs);
  std::unordered_map<const SheetChart*, const SheetChart*> partner;
  // With additions on one side only there is nothing to pair, so the anchor maps are not built.
  if (!addedA.empty() && !addedB.empty()) {
    // The passes work on copies because the full lists are still needed below to write the rows in
    // list order.
    std::vector<const SheetChart*> restA = addedA, restB = addedB;
    const AnchorMaps maps = AnchorMaps::Of(oa, ob);
    const auto record = [&](const SheetChart* x, const SheetChart* y) { partner.emplace(x, y); };
    // The first pass also asks for equal headings, so they outrank distance. If A adds "Sales" and
    // B adds "Costs" nearby and "Sales" farther off, all with the same contents, the two "Sales"
    // charts pair.
    PairAdded(
        restA, restB, maps,
        [](const SheetChart& x, const SheetChart& y) {
          return ThreeWayItems::HeadingKey(x) == ThreeWayItems::HeadingKey(y) && ChartComparator::SameContents(x, y);
        },
        record);
    // What remains may pair on contents alone, which joins charts that differ in their heading key
    // as far as SameContents accepts them.
    PairAdded(
        restA, restB, maps,
        [](const SheetChart& x, const SheetChart& y) { return ChartComparator::SameContents(x, y); }, record);
  }
  // Marks B's charts already shown in a Same row, so the last loop does not list them again.
  std::unordered_map<const SheetChart*, bool> taken;
  for (const SheetChart* x : addedA) {
    const ThreeWayChartSide a = ThreeWayChartSide::With(ItemState::Added, *x);
    if (const auto it = partner.find(x); it != partner.end()) {
      taken[it->second] = true;
      out.push_back(
          {ThreeWayClass::Same, std::nullopt, a, ThreeWayChartSide::With(ItemState::Added, *it->second), false});
    } else {
      out.push_back({ThreeWayClass::A, std::nullopt, a, ThreeWayChartSide::With(ItemState::Absent), false});
    }
  }
  for (const SheetChart* y : addedB)
    if (!taken.count(y))
      out.push_back({ThreeWayClass::B, std::nullopt, ThreeWayChartSide::With(ItemState::Absent),
                     ThreeWayChartSide::With(ItemState::Added, *y), false});
  return out;
}

// Shapes of A and B paired directly while the origin's could not be read.
std::vector<ThreeWayObjectChange> DirectObjects(const SheetComparison& oa, const SheetComparison& ob) {
  // The matcher is run with A in the origin's role, so in these differences OnlyA means found in A
  // alone and not deleted. Without an origin nobody can tell which side changed, hence every
  // unequal item becomes ConflictUnverified.
  std::vector<ObjectPair> same;
  const auto diffs =
      ObjectMatcher::Match(oa.Sheets.B->Objects(), ob.Sheets.B->Objects(),
                           ThreeWayItems::ThroughO(oa.RowPairs->ToVector(), ob.RowPairs->ToVector()),
                           ThreeWayItems::ThroughO(oa.ColumnPairs->ToVector(), ob.ColumnPairs->ToVector()), same);
  // The pointers reach into `same` and `diffs`, which must not change while pairs are in use.
  struct Paired {
    const SheetObject* a;
    const SheetObject* b;
    bool equal;
  };
  std::vector<Paired> pairs;
  // Equal shapes are listed if either has text; textless ones would add rows with nothing to show.
  // Differences are listed with or without text.
  for (const auto& p : same)
    if (!p.A.Text().empty() || !p.B.Text().empty()) pairs.push_back({&p.A, &p.B, true});
  for (const auto& d : diffs)
    if (d.Kind == ObjectDiffKind::Changed) pairs.push_back({&*d.A, &*d.B, false});
  std::stable_sort(pairs.begin(), pairs.end(),
                   [](const Paired& x, const Paired& y) { return AnchorOf(*x.a) < AnchorOf(*y.a); });
  // The item goes into the kept slot with state Unchanged, because without the origin no change
  // can be claimed for it.
  const auto own = [](const SheetObject& x) { return ThreeWayObjectSide::With(ItemState::Unchanged, std::nullopt, x); };
  const ThreeWayObjectSide absent = ThreeWayObjectSide::With(ItemState::Absent);
  std::vector<ThreeWayObjectChange> out;
  for (const auto& p : pairs)
    out.push_back(
        {p.equal ? ThreeWayClass::Same : ThreeWayClass::ConflictUnverified, std::nullopt, own(*p.a), own(*p.b), true});
  for (const auto& d : diffs)
    if (d.Kind == ObjectDiffKind::OnlyA)
      out.push_back({ThreeWayClass::ConflictUnverified, std::nullopt, own(*d.A), absent, true});
  for (const auto& d : diffs)
    if (d.Kind == ObjectDiffKind::OnlyB)
      out.push_back({ThreeWayClass::ConflictUnverified, std::nullopt, absent, own(*d.B), true});
  // One row with both sides absent still carries the flag that the origin was unreadable, even
  // when there is nothing to list.
  if (out.empty()) out.push_back({ThreeWayClass::Same, std::nullopt, absent, absent, true});
  return out;
}

// The chart counterpart of DirectObjects, with the same classes and row order.
std::vector<ThreeWayChartChange> DirectCharts(const SheetComparison& oa, const SheetComparison& ob) {
  std::vector<SameChart> same;
  // A sheet may hold no chart list at all; the matcher is given an empty list instead of a null
  // one.
  const auto orEmpty = [](const Model::Sheet::ChartList& list) {
    return list ? list : std::make_shared<const std::vector<SheetChart>>();
  };
  const auto diffs =
      ChartComparator::Match(orEmpty(oa.Sheets.B->Charts()), orEmpty(ob.Sheets.B->Charts()),
                             ThreeWayItems::ThroughO(oa.RowPairs->ToVector(), ob.RowPairs->ToVector()),
                             ThreeWayItems::ThroughO(oa.ColumnPairs->ToVector(), ob.ColumnPairs->ToVector()),
                             ChartReferenceMapper::Empty(), same);
  struct Paired {
    const SheetChart* a;
    const SheetChart* b;
    bool equal;
  };
  std::vector<Paired> pairs;
  // Unlike shapes, equal charts are listed without asking for text.
  for (const auto& s : same) pairs.push_back({&s.A, &s.B, true});
  for (const auto& d : diffs)
    if (d.Kind == ChartDiffKind::Changed) pairs.push_back({&*d.A, &*d.B, false});
  std::stable_sort(pairs.begin(), pairs.end(),
                   [](const Paired& x, const Paired& y) { return AnchorOf(*x.a) < AnchorOf(*y.a); });
  const auto own = [](const SheetChart& x) {
    return ThreeWayChartSide::With(ItemState::Unchanged, std::nullopt, {}, x);
  };
  const ThreeWayChartSide absent = ThreeWayChartSide::With(ItemState::Absent);
  std::vector<ThreeWayChartChange> out;
  for (const auto& p : pairs)
    out.push_back(
        {p.equal ? ThreeWayClass::Same : ThreeWayClass::ConflictUnverified, std::nullopt, own(*p.a), own(*p.b), true});
  for (const auto& d : diffs)
    if (d.Kind == ChartDiffKind::OnlyA)
      out.push_back({ThreeWayClass::ConflictUnverified, std::nullopt, own(*d.A), absent, true});
  for (const auto& d : diffs)
    if (d.Kind == ChartDiffKind::OnlyB)
      out.push_back({ThreeWayClass::ConflictUnverified, std::nullopt, absent, own(*d.B), true});
  // Keeps the unreadable origin visible when neither side yields a row.
  if (out.empty()) out.push_back({ThreeWayClass::Same, std::nullopt, absent, absent, true});
  return out;
}

}  // namespace

// Chains A to origin to B. With origin-to-A pair (3, 5) and origin-to-B pair (3, 4) the result
// holds (5, 4). Negative indexes mark an unpaired end and are dropped, as are origin indexes that
// B lacks. The result follows the order of oaPairs.
Matching::Pairing ThreeWayItems::ThroughO(std::span<const Matching::Correspondence> oaPairs,
                                          std::span<const Matching::Correspondence> obPairs) {
  std::vector<int> oToB;
  for (const auto& c : obPairs)
    if (c.A >= 0 && c.B >= 0) {
      // The table is indexed by origin position and grows on demand; -1 marks positions without a
      // partner in B.
      if (oToB.size() <= static_cast<std::size_t>(c.A)) oToB.resize(static_cast<std::size_t>(c.A) + 1, -1);
      // If an origin index occurs twice, its first partner stays.
      if (oToB[static_cast<std::size_t>(c.A)] < 0) oToB[static_cast<std::size_t>(c.A)] = c.B;
    }
  Matching::Pairing out;
  // The size check comes before the lookup because A may keep origin rows beyond the last one B
  // has paired.
  for (const auto& c : oaPairs)
    if (c.A >= 0 && c.B >= 0 && static_cast<std::size_t>(c.A) < oToB.size() && oToB[static_cast<std::size_t>(c.A)] >= 0)
      out.push_back({c.B, oToB[static_cast<std::size_t>(c.A)]});
  return out;
}

// If one side is unchanged, the change belongs to the other. Two unchanged sides would give B, so
// callers should pass items with a difference somewhere.
ThreeWayClass ThreeWayItems::Classify(ItemState a, ItemState b, const std::function<bool()>& same) {
  if (a == ItemState::Unchanged) return ThreeWayClass::B;
  if (b == ItemState::Unchanged) return ThreeWayClass::A;
  // Equal edits are Same. Without a `same` callback two changes count as a Conflict.
  if (a == ItemState::Changed && b == ItemState::Changed)
    return same && same() ? ThreeWayClass::Same : ThreeWayClass::Conflict;
  if (a == ItemState::Deleted && b == ItemState::Deleted) return ThreeWayClass::Same;
  // Reached, for example, when one side changed the item and the other deleted it.
  return ThreeWayClass::Conflict;
}

// `d` is the half's difference for one origin item, null when it has none. Added items do not come
// this way, because ByOrigin leaves them out.
ThreeWayObjectSide ThreeWayItems::SideOf(const ObjectDiff* d, std::optional<SheetObject> kept) {
  if (!d) return {ItemState::Unchanged, std::nullopt, std::move(kept)};
  if (d->Kind == ObjectDiffKind::Changed) return {ItemState::Changed, d->B, std::move(kept), d->IndexB};
  // With Changed handled and additions filtered out earlier, what is left is an object missing
  // from the side.
  return {ItemState::Deleted, std::nullopt, std::move(kept)};
}

ThreeWayChartSide ThreeWayItems::SideOf(const ChartDiff* d, const std::optional<SheetChart>& kept,
                                        const KeptParts& parts) {
  if (!d) {
    // The empty correspondence stands in when there is no kept chart or no entry for it, so the
    // side gets a usable object either way.
    std::shared_ptr<const ChartCorrespondence> correspondence = ChartCorrespondence::Empty();
    if (kept)
      if (const auto it = parts.find(*kept); it != parts.end()) correspondence = it->second;
    return ThreeWayChartSide::With(ItemState::Unchanged, std::nullopt, {}, kept, std::move(correspondence));
  }
  if (d->Kind != ChartDiffKind::Changed) return ThreeWayChartSide::With(ItemState::Deleted, std::nullopt, {}, kept);
  // The item differences go along because SameChange later compares the two sides by them.
  return ThreeWayChartSide::With(ItemState::Changed, d->B, d->Items, kept, d->Correspondence);
}

// Uses the title if set, even an empty one, then the name, then nothing, followed by the series
// count. A chart titled "Sales" with 3 series gives "Sales", the separator and "3".
std::string ThreeWayItems::HeadingKey(const SheetChart& chart) {
  std::string key = chart.Title() ? *chart.Title() : chart.Name() ? *chart.Name() : std::string();
  key += kPartSeparator;
  key += std::to_string(chart.Series().size());
  return key;
}

// Writes the new value of one item difference as text, for comparing only. `c` must be the chart
// of the side the difference belongs to, since SeriesB and LabelB index into it.
std::string ThreeWayItems::ContentOf(const ChartItemDiff& d, const SheetChart& c) {
  const Model::ChartSeries* s = nullptr;
  // `s` stays null when the difference names no series on the side or the index is out of range;
  // the cases below then give an empty string.
  if (d.SeriesB && *d.SeriesB >= 0 && static_cast<std::size_t>(*d.SeriesB) < c.Series().size())
    s = &c.Series()[static_cast<std::size_t>(*d.SeriesB)];
  const auto join = [](std::initializer_list<std::string> parts) {
    std::string out;
    bool first = true;
    for (const auto& p : parts) {
      if (!first) out += kPartSeparator;
      first = false;
      out += p;
    }
    return out;
  };
  switch (d.Kind) {
    case ChartItemKind::Title:
      // A removed title gives a marker of its own, so it does not compare equal to a title set to
      // empty text.
      return c.Title() ? *c.Title() : std::string(1, '\x02');
    case ChartItemKind::AxisTitles: {
      std::string out;
      for (std::size_t i = 0; i < c.AxisTitles().size(); ++i) {
        if (i > 0) out += kPartSeparator;
        out += c.AxisTitles()[i];
      }
      return out;
    }
    case ChartItemKind::SeriesOnlyB:
      return s ? join({OrEmpty(s->Name), OrEmpty(s->Values), OrEmpty(s->Categories)}) : std::string();
    case ChartItemKind::SeriesChanged: {
      if (!s) return {};
      const auto field = [&](ChartSeriesFields f, const std::optional<std::string>& text) {
        // Fields that did not change are left blank, so they cannot make two equal edits look
        // different. If only Values changed, the result is blank, the new values, blank, with
        // separators between.
        return HasField(d.Fields, f) ? OrEmpty(text) : std::string();
      };
      return join({field(ChartSeriesFields::Name, s->Name), field(ChartSeriesFields::Values, s->Values),
                   field(ChartSeriesFields::Categories, s->Categories)});
    }
    case ChartItemKind::DataLabelOnlyA:
    case ChartItemKind::DataLabelOnlyB:
    case ChartItemKind::DataLabelChanged: {
      // A difference without a label on the side, such as a removed one with no LabelB, has no new
      // text. The label itself is told by its origin index in SameChange's key.
      if (!s || !d.LabelB || *d.LabelB < 0 || static_cast<std::size_t>(*d.LabelB) >= s->Labels.size()) return {};
      const auto& label = s->Labels[static_cast<std::size_t>(*d.LabelB)];
      // The point number is included, so equal texts on different points count as different
      // changes.
      return std::to_string(label.Point) + kPartSeparator + OrEmpty(label.Content);
    }
    case ChartItemKind::LabelRangeChanged:
      return s ? OrEmpty(s->LabelRange) : std::string();
    case ChartItemKind::SeriesOnlyA:
    case ChartItemKind::ShapeOnlyA:
    case ChartItemKind::ShapeOnlyB:
    case ChartItemKind::ShapeChanged:
      // These kinds have no single field to compare here, so their display text stands for the
      // content.
      return OrEmpty(Model::ChartDisplayText::OfItem(d, c, false));
  }
  return {};
}

// Two sides made the same change if they hold the same item differences with the same new
// contents, in whatever order. Positions on the side are not part of the key, so a series added at
// index 2 in A and 4 in B can still match. Two sides without item differences compare equal.
bool ThreeWayItems::SameChange(const ThreeWayChartSide& a, const ThreeWayChartSide& b) {
  using Key = std::tuple<int, int, int, int, int>;  // kind, origin series, shape, label (-1: none), fields
  const auto groups = [](const ThreeWayChartSide& side) {
    std::map<Key, std::vector<std::string>> out;
    for (const ChartItemDiff& d : side.Items) {
      // Added items have no origin index and get -1, so several additions of one kind can share a
      // key.
      const Key key{static_cast<int>(d.Kind), d.SeriesA.value_or(-1), d.ShapeA.value_or(-1), d.LabelA.value_or(-1),
                    static_cast<int>(d.Fields)};
      // Contents are collected in a list instead of a set, so adding a series twice differs from
      // adding it once.
      out[key].push_back(side.Chart ? ContentOf(d, *side.Chart) : std::string());
    }
    // If A adds S1 then S2 and B adds S2 then S1, sorting makes both lists S1, S2.
    for (auto& [key, values] : out) std::sort(values.begin(), values.end());
    return out;
  };
  return groups(a) == groups(b);
}

std::vector<ThreeWayObjectChange> ThreeWayItems::Objects(const SheetComparison& oa, const SheetComparison& ob) {
  // The origin is side A of both halves; the derived sheets are side B of each.
  const SheetPtr &o = oa.Sheets.A, &a = oa.Sheets.B, &b = ob.Sheets.B;
  const auto flag = &Model::Sheet::ObjectsUnreadable;
  // One unreadable list is enough to leave the normal path, since a missing item could then be
  // either deleted or unread.
  if (!IsUnreadable(o, flag) && !IsUnreadable(a, flag) && !IsUnreadable(b, flag)) return ReadableObjects(oa, ob);

  // Readable lists: all of the origin's objects, the sides' objects with text.
  const auto withText = [](const SheetPtr& sheet) {
    std::vector<SheetObject> out;
    if (sheet && sheet->Objects())
      for (const auto& x : *sheet->Objects())
        if (!x.Text().empty()) out.push_back(x);
    return out;
  };
  // The origin's list is taken whole, textless shapes included, because Unread uses an item's
  // position as its place and matches it with IndexA. Filtering here would shift the places.
  const std::vector<SheetObject> oItems = o && o->Objects() ? *o->Objects() : std::vector<SheetObject>();
  const std::vector<SheetObject> aItems = withText(a), bItems = withText(b);
  const auto kA = KeptItems<SheetObject>(
      *oa.SameObjects, [](const ObjectPair& p) -> const SheetObject& { return p.A; },
      [](const ObjectPair& p) -> const SheetObject& { return p.B; });
  const auto kB = KeptItems<SheetObject>(
      *ob.SameObjects, [](const ObjectPair& p) -> const SheetObject& { return p.A; },
      [](const ObjectPair& p) -> const SheetObject& { return p.B; });
  // A null list tells Unread that it could not be read, while an empty one means there was nothing
  // to list. The initializers are positional and must follow the member order of UnreadKind. A
  // textless origin shape is shown only when it has a difference.
  UnreadKind<SheetObject, ObjectDiff, ThreeWayObjectSide, ThreeWayObjectChange> kind{
      IsUnreadable(o, flag) ? nullptr : &oItems,
      IsUnreadable(a, flag) ? nullptr : &aItems,
      IsUnreadable(b, flag) ? nullptr : &bItems,
      &*oa.ObjectDiffs,
      &*ob.ObjectDiffs,
      OriginObject,
      OriginObjectPlace,
      AddedObject,
      [](const SheetObject& x, bool hasDifference) { return hasDifference || !x.Text().empty(); },
      [&](bool sideA, const ObjectDiff* d, const SheetObject& x) { return SideOf(d, (sideA ? kA : kB).Of(x)); },
      [](const SheetObject& x) { return ThreeWayObjectSide::With(ItemState::Unchanged, std::nullopt, x); },
      [](const ObjectDiff& d) { return ThreeWayObjectSide::With(ItemState::Added, d.B, std::nullopt, d.IndexB); },
      [](ItemState state) { return ThreeWayObjectSide::With(state); },
      [&] { return DirectObjects(oa, ob); }};
  // The callbacks and list pointers refer to locals of this method, so `kind` must be used before
  // it returns.
  return Unread(kind);
}

// Same split as Objects, but in the fallback every chart counts as interesting, so unchanged
// origin charts are listed too.
std::vector<ThreeWayChartChange> ThreeWayItems::Charts(const SheetComparison& oa, const SheetComparison& ob) {
  const SheetPtr &o = oa.Sheets.A, &a = oa.Sheets.B, &b = ob.Sheets.B;
  const auto flag = &Model::Sheet::ChartsUnreadable;
  if (!IsUnreadable(o, flag) && !IsUnreadable(a, flag) && !IsUnreadable(b, flag)) return ReadableCharts(oa, ob);

  const auto items = [](const SheetPtr& sheet) {
    return sheet && sheet->Charts() ? *sheet->Charts() : std::vector<SheetChart>();
  };
  const std::vector<SheetChart> oItems = items(o), aItems = items(a), bItems = items(b);
  const auto origin = [](const SameChart& s) -> const SheetChart& { return s.A; };
  const auto side = [](const SameChart& s) -> const SheetChart& { return s.B; };
  const KeptItems<SheetChart> kA(*oa.SameCharts, origin, side), kB(*ob.SameCharts, origin, side);
  // Lets an unchanged side in the fallback carry the correspondence found for its equal chart.
  const KeptParts parts = KeptPartsOf(oa, ob);
  // Positions are reported as unknown for charts, so Unread finds their differences by value even
  // though it passes a place.
  UnreadKind<SheetChart, ChartDiff, ThreeWayChartSide, ThreeWayChartChange> kind{
      IsUnreadable(o, flag) ? nullptr : &oItems,
      IsUnreadable(a, flag) ? nullptr : &aItems,
      IsUnreadable(b, flag) ? nullptr : &bItems,
      &*oa.ChartDiffs,
      &*ob.ChartDiffs,
      OriginChart,
      NoPlace,
      AddedChart,
      [](const SheetChart&, bool) { return true; },
      [&](bool sideA, const ChartDiff* d, const SheetChart& x) { return SideOf(d, (sideA ? kA : kB).Of(x), parts); },
      [](const SheetChart& x) { return ThreeWayChartSide::With(ItemState::Unchanged, std::nullopt, {}, x); },
      [](const ChartDiff& d) { return ThreeWayChartSide::With(ItemState::Added, d.B); },
      [](ItemState state) { return ThreeWayChartSide::With(state); },
      [&] { return DirectCharts(oa, ob); }};
  return Unread(kind);
}

}  // namespace Ruvex::Core::Comparison::ThreeWay
