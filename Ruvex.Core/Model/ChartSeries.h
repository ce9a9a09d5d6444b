#pragma once
// One series of a chart and the data labels of its points that carry their
// own text. Plain records; a copy with some members changed is a new record.

#include <cstddef>
#include <functional>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

namespace Ruvex::Core::Model {

struct ChartDataLabel {
  int Point = 0;  // 0-based data point
  std::optional<std::string> Content;

  std::string ToString() const;
  friend bool operator==(const ChartDataLabel&, const ChartDataLabel&) = default;
};

struct ChartSeries {
  // Literal text or the reference that supplies it, as read.
  std::optional<std::string> Name;
  std::optional<std::string> Values;
  std::optional<std::string> Categories;
  std::vector<ChartDataLabel> Labels;
  // Cell range that supplies the data-label texts.
  std::optional<std::string> LabelRange;
  // Series index stored in the chart; takes no part in equality.
  std::optional<int> Number;

  std::string ToString() const;
  friend bool operator==(const ChartSeries& a, const ChartSeries& b) {
    return a.Name == b.Name && a.Values == b.Values && a.Categories == b.Categories && a.LabelRange == b.LabelRange &&
           a.Labels == b.Labels;
  }
};

}  // namespace Ruvex::Core::Model

template <>
struct std::hash<Ruvex::Core::Model::ChartSeries> {
  std::size_t operator()(const Ruvex::Core::Model::ChartSeries& s) const noexcept;
};
