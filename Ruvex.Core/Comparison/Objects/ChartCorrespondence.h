#pragma once
// Which series, data label and shape of chart B belongs to which of chart A,
// as found by the chart comparison. The first entry for a key wins.

#include <memory>
#include <optional>
#include <unordered_map>
#include <utility>
#include <vector>

#include "Ruvex.Core/Common/SharedCollection.h"

namespace Ruvex::Core::Comparison {

using IndexPairs = std::vector<std::pair<int, int>>;

struct ChartSeriesPair {
  int A = 0;
  int B = 0;
  // (A label index, B label index) within this series pair; compared by identity.
  Common::SharedCollection<IndexPairs> Labels;

  friend bool operator==(const ChartSeriesPair&, const ChartSeriesPair&) = default;
};

class ChartCorrespondence {
 public:
  using SeriesPairs = Common::SharedCollection<std::vector<ChartSeriesPair>>;
  using ShapePairs = Common::SharedCollection<IndexPairs>;

  ChartCorrespondence(SeriesPairs series, ShapePairs shapes);

  // The shared correspondence that pairs nothing.
  static const std::shared_ptr<const ChartCorrespondence>& Empty();

  const SeriesPairs& Series() const { return series_; }
  const ShapePairs& Shapes() const { return shapes_; }

  std::optional<int> SeriesB(int seriesA) const;
  std::optional<int> LabelB(int seriesA, int labelA) const;
  std::optional<int> ShapeB(int shapeA) const;

 private:
  SeriesPairs series_;
  ShapePairs shapes_;
  std::unordered_map<int, int> seriesB_;
  std::unordered_map<long long, int> labelB_;
  std::unordered_map<int, int> shapeB_;
};

}  // namespace Ruvex::Core::Comparison
