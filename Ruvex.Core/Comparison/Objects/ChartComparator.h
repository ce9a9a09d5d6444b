#pragma once
// Compares the charts of compared sheet pairs and adds the results to the
// sheet comparisons. Charts pair by anchor cell through the row and column
// pairings, the way shapes do; before that every reference of a side-A chart is
// rewritten into side-B coordinates, so a chart whose source range moved with
// inserted or deleted rows compares equal. Paired charts are compared item by
// item: title, axis titles, series, data labels, label ranges, inner shapes.
//
// Chart comparison never fails a sheet or book comparison: a failure goes to
// CaughtFailures with "Core.CompareCharts" and marks the charts uncompared.

#include <functional>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "Ruvex.Core/Comparison/Books/BookComparison.h"
#include "Ruvex.Core/Comparison/Objects/ChartDiff.h"
#include "Ruvex.Core/Comparison/Objects/ChartReferenceMapper.h"
#include "Ruvex.Core/Comparison/Sheets/SheetComparison.h"
#include "Ruvex.Core/Model/Sheet.h"

namespace Ruvex::Core::Comparison {

class ChartComparator {
 public:
  static constexpr const char* StepTag = "Core.CompareCharts";

  // The form of one chart that is compared: references mapped or normalised.
  struct Normalized {
    const Model::SheetChart* Chart = nullptr;
    std::optional<std::string> Title;
    std::vector<std::string> AxisTitles;  // sorted
    std::vector<Model::ChartSeries> Series;
    std::string Signature;
    std::vector<std::string> Elements;

    using TextMap = std::function<std::optional<std::string>(const std::optional<std::string>&)>;
    static Normalized Of(const Model::SheetChart& chart, const TextMap& map);
  };

  struct Contents {
    std::vector<ChartItemDiff> Items;  // sorted
    std::shared_ptr<const ChartCorrespondence> Correspondence;
  };

  // The same comparison object when neither sheet has a chart.
  static SheetComparison::Ptr WithCharts(const SheetComparison::Ptr& comparison);
  // The same book object when no sheet pair has a chart.
  static BookComparison::Ptr WithCharts(const BookComparison::Ptr& book);
  static SheetComparison::Ptr Attach(const SheetComparison::Ptr& comparison, const ChartReferenceMapper& mapper);

  static std::vector<ChartDiff> Match(const Model::Sheet::ChartList& a, const Model::Sheet::ChartList& b,
                                      std::span<const Matching::Correspondence> rowPairs,
                                      std::span<const Matching::Correspondence> columnPairs,
                                      const ChartReferenceMapper& mapper, std::vector<SameChart>& same);
  // No item difference between the two charts, references only canonicalised.
  static bool SameContents(const Model::SheetChart& a, const Model::SheetChart& b);

  static Contents CompareContents(const Normalized& a, const Normalized& b);
  // Multiset intersection over the longer length; 1 when both are empty.
  static double Similarity(const std::vector<std::string>& a, const std::vector<std::string>& b);

  // A test seam: called at the start of every per-sheet chart comparison on
  // this thread while set; whatever it throws is handled as a chart failure.
  using FaultProbe = std::function<void(const SheetComparison&)>;
  class ScopedFaultProbe {
   public:
    explicit ScopedFaultProbe(FaultProbe probe);
    ~ScopedFaultProbe();
    ScopedFaultProbe(const ScopedFaultProbe&) = delete;
    ScopedFaultProbe& operator=(const ScopedFaultProbe&) = delete;

   private:
    FaultProbe previous_;
  };

 private:
  static SheetComparison::Ptr Uncompared(const SheetComparison::Ptr& comparison);
};

}  // namespace Ruvex::Core::Comparison
