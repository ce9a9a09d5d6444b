#pragma once
// Which series, data label and shape of chart B belongs to which of chart A,
// as found by the chart comparison. The first entry for a key wins.

#include <memory>
#include <optional>
#include <unordered_map>
#include <utility>
#include <vector>

namespace Ruvex::Core::Comparison {

using IndexPairs = std::vector<std::pair<int, int>>;

struct ChartSeriesPair {
  int A = 0;
  int B = 0;
  // (A label index, B label index) within this series pair; compared by identity.
  std::shared_ptr<const IndexPairs> Labels;

  bool operator==(const ChartSeriesPair& o) const { return A == o.A && B == o.B && Labels == o.Labels; }
};

class ChartCorrespondence {
 public:
  // Null lists fail with std::invalid_argument naming "series" or "shapes".
  ChartCorrespondence(std::shared_ptr<const std::vector<ChartSeriesPair>> series,
                      std::shared_ptr<const IndexPairs> shapes);

  static const std::shared_ptr<const ChartCorrespondence>& Empty();

  const std::vector<ChartSeriesPair>& Series() const { return *series_; }
  const IndexPairs& Shapes() const { return *shapes_; }

  std::optional<int> SeriesB(int seriesA) const;
  std::optional<int> LabelB(int seriesA, int labelA) const;
  std::optional<int> ShapeB(int shapeA) const;

 private:
  std::shared_ptr<const std::vector<ChartSeriesPair>> series_;
  std::shared_ptr<const IndexPairs> shapes_;
  std::unordered_map<int, int> seriesB_;
  std::unordered_map<long long, int> labelB_;
  std::unordered_map<int, int> shapeB_;
};

}  // namespace Ruvex::Core::Comparison
