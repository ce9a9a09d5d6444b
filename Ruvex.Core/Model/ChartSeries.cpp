/*
 * Text forms and hash of a chart series and its data labels.
 */
#include "Ruvex.Core/Model/ChartSeries.h"

#include "Ruvex.Core/Common/HashMix.h"

namespace Ruvex::Core::Model {

namespace {
// An absent text prints the same as an empty one.
std::string Or(const std::optional<std::string>& text) { return text ? *text : std::string(); }
}  // namespace

std::string ChartDataLabel::ToString() const {
  return "ChartDataLabel { Point = " + std::to_string(Point) + ", Content = " + Or(Content) + " }";
}

std::string ChartSeries::ToString() const {
  std::string labels = "[";
  for (std::size_t i = 0; i < Labels.size(); ++i) labels += (i ? ", " : "") + Labels[i].ToString();
  labels += "]";
  return "ChartSeries { Name = " + Or(Name) + ", Values = " + Or(Values) + ", Categories = " + Or(Categories) +
         ", Labels = " + labels + ", LabelRange = " + Or(LabelRange) +
         ", Number = " + (Number ? std::to_string(*Number) : std::string()) + " }";
}

}  // namespace Ruvex::Core::Model

std::size_t std::hash<Ruvex::Core::Model::ChartSeries>::operator()(
    const Ruvex::Core::Model::ChartSeries& s) const noexcept {
  using namespace Ruvex::Core::Common;
  // Number is left out because equality ignores it; hashing it would give equal series different
  // hashes. Labels add only their count, so series that differ just in label contents share a hash
  // and are told apart by equality.
  return MixHashes({OptionalHash(s.Name), OptionalHash(s.Values), OptionalHash(s.Categories),
                    OptionalHash(s.LabelRange), s.Labels.size()});
}
