/*
 * Keeps the pairs found between two charts and answers which B index belongs to an A index. The
 * constructor builds hash maps from the pair lists once, and the lookups read only those maps,
 * giving nullopt for an unpaired index.
 */
#include "Ruvex.Core/Comparison/Objects/ChartCorrespondence.h"

namespace Ruvex::Core::Comparison {

namespace {
// Series in the upper 32 bits, label in the lower: (2, 5) gives 8589934597. The unsigned cast
// keeps a negative label from overwriting the series bits.
long long LabelKey(int series, int label) {
  return (static_cast<long long>(series) << 32) | static_cast<unsigned int>(label);
}
template <class Map, class Key>
std::optional<int> Find(const Map& m, Key key) {
  const auto it = m.find(key);
  return it == m.end() ? std::nullopt : std::optional<int>(it->second);
}
}  // namespace

ChartCorrespondence::ChartCorrespondence(SeriesPairs series, ShapePairs shapes)
    : series_(std::move(series)), shapes_(std::move(shapes)) {
  for (const auto& s : series_) {
    seriesB_.try_emplace(s.A, s.B);
    for (const auto& [la, lb] : s.Labels) labelB_.try_emplace(LabelKey(s.A, la), lb);
  }
  for (const auto& [a, b] : shapes_) shapeB_.try_emplace(a, b);
}

const std::shared_ptr<const ChartCorrespondence>& ChartCorrespondence::Empty() {
  // One shared object, so diffs holding it compare equal by identity.
  static const auto empty = std::make_shared<const ChartCorrespondence>(SeriesPairs(), ShapePairs());
  return empty;
}

std::optional<int> ChartCorrespondence::SeriesB(int seriesA) const { return Find(seriesB_, seriesA); }
std::optional<int> ChartCorrespondence::LabelB(int seriesA, int labelA) const {
  return Find(labelB_, LabelKey(seriesA, labelA));
}
std::optional<int> ChartCorrespondence::ShapeB(int shapeA) const { return Find(shapeB_, shapeA); }

}  // namespace Ruvex::Core::Comparison
