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
  std::stable_sort(matched_.begin(), matched_.end(), [](const auto& x, const auto& y) { return x.first < y.first; });
}

std::int64_t IndexMap::operator()(int x) const {
  if (matched_.empty()) return x;
  std::size_t lo = 0, hi = matched_.size() - 1;
  while (lo < hi) {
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
    return std::abs(dp - dq) / std::max(dp, dq);
  };
  return relative(x.Width(), y.Width()) + relative(x.Height(), y.Height());
}

ObjectMatcher::Pairing ObjectMatcher::Pair(const std::vector<SheetObject>& a, const std::vector<SheetObject>& b,
                                           std::span<const Matching::Correspondence> rowPairs,
                                           std::span<const Matching::Correspondence> columnPairs) {
  const IndexMap rowMap(rowPairs), columnMap(columnPairs);
  Pairing result;
  result.OnlyA = a;
  result.OnlyB = b;
  const auto onPair = [&](const SheetObject& x, const SheetObject& y) { result.Pairs.push_back({x, y}); };
  const auto sameShape = [](const SheetObject& x, const SheetObject& y) {
    return x.Kind() == y.Kind() && x.Geometry() == y.Geometry();
  };
  AnchoredGreedyMatcher::Match(
      result.OnlyA, result.OnlyB, Anchor, rowMap, columnMap,
      [&](const SheetObject& x, const SheetObject& y) { return sameShape(x, y) && x.Text() == y.Text(); },
      [](const SheetObject&, const SheetObject&, double distance) { return distance; },
      std::numeric_limits<double>::infinity(), onPair);
  AnchoredGreedyMatcher::Match(
      result.OnlyA, result.OnlyB, Anchor, rowMap, columnMap, sameShape,
      [](const SheetObject& x, const SheetObject& y, double distance) {
        return (1.0 - TextSimilarity(x.Text(), y.Text())) * 10.0 + distance + SizeDifference(x, y) * 2.0;
      },
      12.0, onPair);
  return result;
}

std::vector<ObjectDiff> ObjectMatcher::Match(const Model::Sheet::ObjectList& a, const Model::Sheet::ObjectList& b,
                                             std::span<const Matching::Correspondence> rowPairs,
                                             std::span<const Matching::Correspondence> columnPairs,
                                             std::vector<ObjectPair>& same) {
  same.clear();
  if (!a || !b) return {};
  return Match(*a, *b, rowPairs, columnPairs, same);
}

std::vector<ObjectDiff> ObjectMatcher::Match(const std::vector<SheetObject>& a, const std::vector<SheetObject>& b,
                                             std::span<const Matching::Correspondence> rowPairs,
                                             std::span<const Matching::Correspondence> columnPairs,
                                             std::vector<ObjectPair>& same) {
  same.clear();
  if (a.empty() && b.empty()) return {};
  Pairing paired = Pair(a, b, rowPairs, columnPairs);
  std::vector<ObjectDiff> diffs;
  for (const auto& p : paired.Pairs) {
    if (SameContent(p.A, p.B))
      same.push_back(p);
    else
      diffs.push_back(ObjectDiff::Changed(p.A, p.B));
  }
  for (auto& o : paired.OnlyA)
    if (!o.Text().empty()) diffs.push_back(ObjectDiff::OnlyA(std::move(o)));
  for (auto& o : paired.OnlyB)
    if (!o.Text().empty()) diffs.push_back(ObjectDiff::OnlyB(std::move(o)));
  return AnchoredGreedyMatcher::InDisplayOrder(
      std::move(diffs),
      [](const ObjectDiff& d) { return d.A ? std::optional<CellAnchor>(Anchor(*d.A)) : std::nullopt; },
      [](const ObjectDiff& d) { return Anchor(*d.B); }, [](const ObjectDiff& d) { return static_cast<int>(d.Kind); });
}

}  // namespace Ruvex::Core::Comparison
