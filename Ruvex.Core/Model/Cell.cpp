#include "Ruvex.Core/Model/Cell.h"

#include <climits>

#include "Ruvex.Core/Common/ArgumentErrors.h"
#include "Ruvex.Core/Model/A1.h"

namespace Ruvex::Core::Model {

using Common::ArgumentOutOfRangeException;

namespace {

void CheckCellPosition(int row, int column) {
  // INT_MAX is refused too: a sheet's extent is the greatest index + 1.
  if (row < 0 || row == INT_MAX) throw ArgumentOutOfRangeException("row");
  if (column < 0 || column == INT_MAX) throw ArgumentOutOfRangeException("column");
}

}  // namespace

Cell::Cell(int row, int column, std::string content, OptText comment, OptText formula, OptText strikes, OptText link,
           OptText linkTooltip)
    : row_(row), column_(column), content_(std::move(content)) {
  CheckCellPosition(row, column);
  SetExtras(std::move(comment), std::move(formula), std::move(strikes), std::move(link), std::move(linkTooltip),
            nullptr);
}

Cell::Cell(int row, int column, SharedText content, OptText comment, OptText formula, OptText strikes, OptText link,
           OptText linkTooltip)
    : row_(row), column_(column) {
  CheckCellPosition(row, column);
  if (!content) throw Common::ArgumentNullException("content");
  SetExtras(std::move(comment), std::move(formula), std::move(strikes), std::move(link), std::move(linkTooltip),
            std::move(content));
}

void Cell::SetExtras(OptText comment, OptText formula, OptText strikes, OptText link, OptText linkTooltip,
                     SharedText sharedContent) {
  shared_ = sharedContent.get();
  if (comment || formula || strikes || link || linkTooltip) {
    extras_ = std::make_shared<const Extras>(Extras{std::move(comment), std::move(formula), std::move(strikes),
                                                    std::move(link), std::move(linkTooltip), std::move(sharedContent)});
  } else if (sharedContent) {
    static const Extras none;
    extras_ = std::shared_ptr<const Extras>(std::move(sharedContent), &none);
  }
}

std::string Cell::Address() const { return A1::ToAddress(row_, column_); }

bool Cell::IsEmpty() const noexcept { return Content().empty() && !Comment() && !Formula() && !Link(); }

std::string Cell::ToString() const {
  std::string text = Address() + ": " + Content();
  if (Link()) text += " [link: " + *Link() + "]";
  if (Comment()) text += " [comment: " + *Comment() + "]";
  return text;
}

Cell Cell::WithoutStrikes() const {
  // extras_ keeps a shared text alive in both of its forms.
  if (shared_) {
    return Cell(row_, column_, SharedText(extras_, shared_), Comment(), Formula(), std::nullopt, Link(), LinkTooltip());
  }
  return Cell(row_, column_, content_, Comment(), Formula(), std::nullopt, Link(), LinkTooltip());
}

bool operator==(const Cell& a, const Cell& b) noexcept {
  return a.row_ == b.row_ && a.column_ == b.column_ && a.Content() == b.Content() && a.Comment() == b.Comment() &&
         a.Formula() == b.Formula() && a.Strikes() == b.Strikes() && a.Link() == b.Link() &&
         a.LinkTooltip() == b.LinkTooltip();
}

}  // namespace Ruvex::Core::Model

std::size_t std::hash<Ruvex::Core::Model::Cell>::operator()(const Ruvex::Core::Model::Cell& c) const noexcept {
  std::size_t h = std::hash<int>{}(c.Row());
  const auto mix = [&h](std::size_t v) { h = h * 1000003u ^ v; };
  mix(std::hash<int>{}(c.Column()));
  mix(std::hash<std::string>{}(c.Content()));
  for (const auto* text : {&c.Comment(), &c.Formula(), &c.Strikes(), &c.Link(), &c.LinkTooltip()})
    mix(*text ? std::hash<std::string>{}(**text) : 0x9e3779b9u);
  return h;
}
