/*
 * Turns the lists of matched chart series, labels and shapes into hash maps, so that a lookup from
 * A to B returns the partner or nothing without a search through the lists. The maps are filled in
 * the constructor and only read afterwards.
 */
#include "Ruvex.Core/Comparison/ChartCorrespondence.h"

#include <stdexcept>

namespace Ruvex::Core::Comparison {

namespace {
// The series takes the upper 32 bits and the label the lower: series 2, label 5 gives 8589934597.
// The unsigned cast stops a negative label from spreading its sign over the series bits.
long long LabelKey(int series, int label) {
  return (static_cast<long long>(series) << 32) | static_cast<unsigned int>(label);
}
std::optional<int> Find(const std::unordered_map<int, int>& m, int key) {
  const auto it = m.find(key);
  return it == m.end() ? std::nullopt : std::optional<int>(it->second);
}
}  // namespace

ChartCorrespondence::ChartCorrespondence(std::shared_ptr<const std::vector<ChartSeriesPair>> series,
                                         std::shared_ptr<const IndexPairs> shapes)
    : series_(std::move(series)), shapes_(std::move(shapes)) {
  // Must come before the loops, which dereference both lists.
  if (!series_) throw std::invalid_argument("series");
  if (!shapes_) throw std::invalid_argument("shapes");
  for (const auto& s : *series_) {
    seriesB_.try_emplace(s.A, s.B);
    if (!s.Labels) continue;
    for (const auto& [la, lb] : *s.Labels) labelB_.try_emplace(LabelKey(s.A, la), lb);
  }
  for (const auto& [a, b] : *shapes_) shapeB_.try_emplace(a, b);
}

const std::shared_ptr<const ChartCorrespondence>& ChartCorrespondence::Empty() {
  static const auto empty = std::make_shared<const ChartCorrespondence>(
      std::make_shared<const std::vector<ChartSeriesPair>>(), std::make_shared<const IndexPairs>());
  return empty;
}

std::optional<int> ChartCorrespondence::SeriesB(int seriesA) const { return Find(seriesB_, seriesA); }

std::optional<int> ChartCorrespondence::LabelB(int seriesA, int labelA) const {
  const auto it = labelB_.find(LabelKey(seriesA, labelA));
  return it == labelB_.end() ? std::nullopt : std::optional<int>(it->second);
}

std::optional<int> ChartCorrespondence::ShapeB(int shapeA) const { return Find(shapeB_, shapeA); }

}  // namespace Ruvex::Core::Comparison
