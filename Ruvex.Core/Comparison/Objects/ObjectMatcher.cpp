/*
 * Pairs the drawing objects of two lists and turns the pairs into reported differences. Pair wraps
 * each object with its list index, runs two matching passes over the same remainder lists, and
 * collects what is left as one-sided objects. Match then sorts the pairs into equal and changed
 * ones by SameContent and puts the differences into display order. IndexMap supplies the line
 * translation that both passes use to compare positions.
 */
#include "Ruvex.Core/Comparison/Objects/ObjectMatcher.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "Ruvex.Core/Comparison/Objects/TextSimilarity.h"

namespace Ruvex::Core::Comparison {

using Model::SheetObject;

IndexMap::IndexMap(std::span<const Matching::Correspondence> pairing) {
  for (const auto& c : pairing)
    if (c.A >= 0 && c.B >= 0) matched_.emplace_back(c.A, c.B);
  // The lookup is a binary search and needs ascending A; the stable sort keeps pairs with the same
  // A in their given order.
  std::stable_sort(matched_.begin(), matched_.end(), [](const auto& x, const auto& y) { return x.first < y.first; });
}

std::int64_t IndexMap::operator()(int x) const {
  if (matched_.empty()) return x;
  std::size_t lo = 0, hi = matched_.size() - 1;
  while (lo < hi) {
    // Rounding up is needed because `lo = mid` would otherwise loop forever once hi is lo + 1.
    const std::size_t mid = (lo + hi + 1) / 2;
    if (matched_[mid].first > x)
      hi = mid - 1;
    else
      lo = mid;
  }
  return static_cast<std::int64_t>(x) + matched_[lo].second - matched_[lo].first;
}

double ObjectMatcher::TextSimilarity(std::string_view x, std::string_view y) {
  return Comparison::TextSimilarity::Of(x, y);
}

int ObjectMatcher::Levenshtein(std::u16string_view x, std::u16string_view y) {
  return Comparison::TextSimilarity::Levenshtein(x, y);
}

double ObjectMatcher::SizeDifference(const SheetObject& x, const SheetObject& y) {
  const auto relative = [](std::int64_t p, std::int64_t q) {
    if (p <= 0 || q <= 0) return 0.0;
    const double dp = static_cast<double>(p), dq = static_cast<double>(q);
    // Dividing by the larger value makes it symmetric: 100 against 80 gives 0.2 either way round.
    return std::abs(dp - dq) / std::max(dp, dq);
  };
  return relative(x.Width(), y.Width()) + relative(x.Height(), y.Height());
}

namespace {

// An object and its place in the list it came from: pairing works on these,
// so that identical objects stay apart.
struct PlacedObject {
  // Points into the caller's list, which must stay unchanged while pairing runs; the results are
  // copies.
  const SheetObject* Object;
  int Index;
};

std::vector<PlacedObject> Placed(const std::vector<SheetObject>& objects) {
  std::vector<PlacedObject> placed;
  placed.reserve(objects.size());
  for (std::size_t i = 0; i < objects.size(); ++i) placed.push_back({&objects[i], static_cast<int>(i)});
  return placed;
}

}  // namespace

ObjectMatcher::Pairing ObjectMatcher::Pair(const std::vector<SheetObject>& a, const std::vector<SheetObject>& b,
                                           std::span<const Matching::Correspondence> rowPairs,
                                           std::span<const Matching::Correspondence> columnPairs) {
  const IndexMap rowMap(rowPairs), columnMap(columnPairs);
  std::vector<PlacedObject> restA = Placed(a), restB = Placed(b);
  Pairing result;
  // Both lists grow in step, so PairPlaces[i] belongs to Pairs[i]; Match relies on that.
  const auto onPair = [&](const PlacedObject& x, const PlacedObject& y) {
    result.Pairs.push_back({*x.Object, *y.Object});
    result.PairPlaces.emplace_back(x.Index, y.Index);
  };
  const auto anchor = [](const PlacedObject& o) { return Anchor(*o.Object); };
  const auto sameShape = [](const PlacedObject& x, const PlacedObject& y) {
    return x.Object->Kind() == y.Object->Kind() && x.Object->Geometry() == y.Object->Geometry();
  };
  // Objects equal in kind, geometry and text go first, without a cost limit, so that a merely
  // similar object cannot take the place of an exact twin.
  AnchoredGreedyMatcher::Match(
      restA, restB, anchor, rowMap, columnMap,
      [&](const PlacedObject& x, const PlacedObject& y) {
        return sameShape(x, y) && x.Object->Text() == y.Object->Text();
      },
      [](const PlacedObject&, const PlacedObject&, double distance) { return distance; },
      std::numeric_limits<double>::infinity(), onPair);
  // Text weighs most here: similarity 0.8, distance 3 and size difference 0.2 cost 2 + 3 + 0.4 =
  // 5.4. Wholly different texts cost 10 and leave only 2 of the limit for distance and size.
  AnchoredGreedyMatcher::Match(
      restA, restB, anchor, rowMap, columnMap, sameShape,
      [](const PlacedObject& x, const PlacedObject& y, double distance) {
        return (1.0 - TextSimilarity(x.Object->Text(), y.Object->Text())) * 10.0 + distance +
               SizeDifference(*x.Object, *y.Object) * 2.0;
      },
      12.0, onPair);
  for (const PlacedObject& o : restA) {
    result.OnlyA.push_back(*o.Object);
    result.OnlyAPlaces.push_back(o.Index);
  }
  for (const PlacedObject& o : restB) {
    result.OnlyB.push_back(*o.Object);
    result.OnlyBPlaces.push_back(o.Index);
  }
  return result;
}

std::vector<ObjectDiff> ObjectMatcher::Match(const Model::Sheet::ObjectList& a, const Model::Sheet::ObjectList& b,
                                             std::span<const Matching::Correspondence> rowPairs,
                                             std::span<const Matching::Correspondence> columnPairs,
                                             std::vector<ObjectPair>& same) {
  same.clear();
  // One missing list gives no differences at all, rather than reporting every object of the other
  // as one-sided.
  if (!a || !b) return {};
  return Match(*a, *b, rowPairs, columnPairs, same);
}

std::vector<ObjectDiff> ObjectMatcher::Match(const std::vector<SheetObject>& a, const std::vector<SheetObject>& b,
                                             std::span<const Matching::Correspondence> rowPairs,
                                             std::span<const Matching::Correspondence> columnPairs,
                                             std::vector<ObjectPair>& same, std::vector<Places>* samePlaces) {
  same.clear();
  if (samePlaces) samePlaces->clear();
  if (a.empty() && b.empty()) return {};
  Pairing paired = Pair(a, b, rowPairs, columnPairs);
  std::vector<ObjectDiff> diffs;
  for (std::size_t i = 0; i < paired.Pairs.size(); ++i) {
    const ObjectPair& p = paired.Pairs[i];
    const auto [indexA, indexB] = paired.PairPlaces[i];
    // Only text and strikes count, so a pair that differs just in size or position goes to `same`.
    if (SameContent(p.A, p.B)) {
      same.push_back(p);
      if (samePlaces) samePlaces->emplace_back(indexA, indexB);
    } else {
      diffs.push_back(ObjectDiff::Changed(p.A, p.B, indexA, indexB));
    }
  }
  // One-sided objects without text are left out of the report.
  for (std::size_t i = 0; i < paired.OnlyA.size(); ++i)
    if (!paired.OnlyA[i].Text().empty()) diffs.push_back(ObjectDiff::OnlyA(paired.OnlyA[i], paired.OnlyAPlaces[i]));
  for (std::size_t i = 0; i < paired.OnlyB.size(); ++i)
    if (!paired.OnlyB[i].Text().empty()) diffs.push_back(ObjectDiff::OnlyB(paired.OnlyB[i], paired.OnlyBPlaces[i]));
  // An OnlyA difference has no B, so the second callback may be called only for differences
  // without an A anchor or otherwise known to hold B.
  return AnchoredGreedyMatcher::InDisplayOrder(
      std::move(diffs),
      [](const ObjectDiff& d) { return d.A ? std::optional<CellAnchor>(Anchor(*d.A)) : std::nullopt; },
      [](const ObjectDiff& d) { return Anchor(*d.B); }, [](const ObjectDiff& d) { return static_cast<int>(d.Kind); });
}

}  // namespace Ruvex::Core::Comparison
