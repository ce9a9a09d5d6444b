/*
 * Builds a chart value from its anchor and contents, and gives its address, summary text and hash.
 * The constructor brings optional texts to one form and puts each list behind a shared pointer to
 * const data. Copies of a chart therefore share its lists and stay equal to it.
 */
#include "Ruvex.Core/Model/SheetChart.h"

#include <algorithm>

#include "Ruvex.Core/Common/ArgumentErrors.h"
#include "Ruvex.Core/Common/HashMix.h"
#include "Ruvex.Core/Model/A1.h"

namespace Ruvex::Core::Model {

namespace {
// Leaves one form for "no text", so equality and the hash do not tell "" from nullopt and ToString
// prints no empty quotes.
SheetChart::OptText NullIfEmpty(SheetChart::OptText text) {
  if (text && text->empty()) return std::nullopt;
  return text;
}
}  // namespace

SheetChart::SheetChart(int anchorRow, int anchorColumn, OptText name, OptText title,
                       std::vector<std::string> axisTitles, std::vector<ChartSeries> series,
                       std::vector<SheetObject> shapes)
    : anchorRow_(anchorRow),
      anchorColumn_(anchorColumn),
      name_(NullIfEmpty(std::move(name))),
      title_(NullIfEmpty(std::move(title))) {
  if (anchorRow < 0) throw Common::ArgumentOutOfRangeException("anchorRow");
  if (anchorColumn < 0) throw Common::ArgumentOutOfRangeException("anchorColumn");
  // Later titles move up, so an index does not tell the axis: "" and "Sales" become just "Sales".
  std::erase_if(axisTitles, [](const std::string& t) { return t.empty(); });
  axisTitles_ = std::make_shared<const std::vector<std::string>>(std::move(axisTitles));
  series_ = std::make_shared<const std::vector<ChartSeries>>(std::move(series));
  shapes_ = std::make_shared<const std::vector<SheetObject>>(std::move(shapes));
}

std::string SheetChart::Address() const { return A1::ToAddress(anchorRow_, anchorColumn_); }

std::string SheetChart::ToString() const {
  std::string text = Address() + ": Chart";
  if (title_) text += " '" + *title_ + "'";
  return text + " series=" + std::to_string(series_->size());
}

}  // namespace Ruvex::Core::Model

std::size_t std::hash<Ruvex::Core::Model::SheetChart>::operator()(
    const Ruvex::Core::Model::SheetChart& c) const noexcept {
  using namespace Ruvex::Core::Common;
  // Hashes the list addresses, not their elements, to agree with the pointer comparison in
  // operator==; the value can therefore differ between runs.
  return MixHashes({std::hash<int>{}(c.anchorRow_), std::hash<int>{}(c.anchorColumn_), OptionalHash(c.name_),
                    OptionalHash(c.title_), std::hash<const void*>{}(c.axisTitles_.get()),
                    std::hash<const void*>{}(c.series_.get()), std::hash<const void*>{}(c.shapes_.get())});
}
