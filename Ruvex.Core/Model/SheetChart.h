#pragma once
// A chart drawn on a sheet (or filling a chart sheet). Charts compare their
// lists by identity: two charts read separately are never equal, so maps keyed
// by chart keep every chart apart; content comparison is the chart
// comparator's job.

#include <cstddef>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "Ruvex.Core/Model/ChartSeries.h"
#include "Ruvex.Core/Model/SheetObject.h"

namespace Ruvex::Core::Model {

class SheetChart final {
 public:
  using OptText = std::optional<std::string>;
  template <class T>
  using List = std::shared_ptr<const std::vector<T>>;

  // Empty name and title are kept as nullopt; empty axis titles are dropped.
  SheetChart(int anchorRow, int anchorColumn, OptText name, OptText title, std::vector<std::string> axisTitles,
             std::vector<ChartSeries> series, std::vector<SheetObject> shapes = {});

  int AnchorRow() const noexcept { return anchorRow_; }
  int AnchorColumn() const noexcept { return anchorColumn_; }
  const OptText& Name() const noexcept { return name_; }
  const OptText& Title() const noexcept { return title_; }
  const std::vector<std::string>& AxisTitles() const noexcept { return *axisTitles_; }
  const std::vector<ChartSeries>& Series() const noexcept { return *series_; }
  // Shapes inside the chart area (anchored at 0, 0).
  const std::vector<SheetObject>& Shapes() const noexcept { return *shapes_; }

  std::string Address() const;
  // "D2: Chart 'Sales' series=2"
  std::string ToString() const;

  friend bool operator==(const SheetChart&, const SheetChart&) = default;

 private:
  friend struct std::hash<SheetChart>;
  int anchorRow_;
  int anchorColumn_;
  OptText name_;
  OptText title_;
  List<std::string> axisTitles_;
  List<ChartSeries> series_;
  List<SheetObject> shapes_;
};

}  // namespace Ruvex::Core::Model

template <>
struct std::hash<Ruvex::Core::Model::SheetChart> {
  std::size_t operator()(const Ruvex::Core::Model::SheetChart& c) const noexcept;
};
