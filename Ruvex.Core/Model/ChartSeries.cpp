#include "Ruvex.Core/Model/ChartSeries.h"

namespace Ruvex::Core::Model {

namespace {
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
  const auto text = [](const std::optional<std::string>& t) { return t ? std::hash<std::string>{}(*t) : 0x9e3779b9u; };
  std::size_t h = text(s.Name);
  for (std::size_t v : {text(s.Values), text(s.Categories), text(s.LabelRange), s.Labels.size()}) h = h * 1000003u ^ v;
  return h;
}
