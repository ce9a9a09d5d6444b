#include "Ruvex.Core/Model/Cell.h"

#include <climits>
#include <new>

#include "Ruvex.Core/Common/ArgumentErrors.h"
#include "Ruvex.Core/Common/HeapFootprint.h"
#include "Ruvex.Core/Model/A1.h"

namespace Ruvex::Core::Model {

using Common::ArgumentOutOfRangeException;

// Position and a string's room: a sheet's cells are most of a book's memory.
static_assert(sizeof(Cell) == 8 + sizeof(std::string));

namespace {

void CheckCellPosition(int row, int column) {
  // INT_MAX is refused too: a sheet's extent is the greatest index + 1.
  if (row < 0 || row == INT_MAX) throw ArgumentOutOfRangeException("row");
  if (column < 0 || column == INT_MAX) throw ArgumentOutOfRangeException("column");
}

}  // namespace

Cell::Cell(int row, int column, std::string content, OptText comment, OptText formula, OptText strikes, OptText link,
           OptText linkTooltip)
    : row_(row), column_(column) {
  CheckCellPosition(row, column);
  Build(std::move(content), nullptr, std::move(comment), std::move(formula), std::move(strikes), std::move(link),
        std::move(linkTooltip));
}

Cell::Cell(int row, int column, SharedText content, OptText comment, OptText formula, OptText strikes, OptText link,
           OptText linkTooltip)
    : row_(row), column_(column) {
  CheckCellPosition(row, column);
  if (!content) throw Common::ArgumentNullException("content");
  Build(std::string(), std::move(content), std::move(comment), std::move(formula), std::move(strikes), std::move(link),
        std::move(linkTooltip));
}

void Cell::Build(std::string ownContent, SharedText sharedContent, OptText comment, OptText formula, OptText strikes,
                 OptText link, OptText linkTooltip) {
  if (!comment && !formula && !strikes && !link && !linkTooltip) {
    if (!sharedContent) {
      new (&own_) std::string(std::move(ownContent));
      return;
    }
    const std::string* text = sharedContent.get();
    new (&ref_) Reference{text, std::shared_ptr<const Extras>(std::move(sharedContent), &noExtras_)};
    column_ |= IndirectBit;
    return;
  }
  auto extras =
      std::make_shared<const Extras>(Extras{std::move(comment), std::move(formula), std::move(strikes), std::move(link),
                                            std::move(linkTooltip), std::move(ownContent), std::move(sharedContent)});
  const std::string* text = extras->sharedContent ? extras->sharedContent.get() : &extras->ownContent;
  new (&ref_) Reference{text, std::move(extras)};
  column_ |= IndirectBit;
}

Cell::Cell(const Cell& other) : row_(other.row_), column_(other.column_) {
  if (other.Indirect())
    new (&ref_) Reference(other.ref_);
  else
    new (&own_) std::string(other.own_);
}

Cell::Cell(Cell&& other) noexcept : row_(other.row_), column_(other.column_) { TakeFrom(std::move(other)); }

Cell& Cell::operator=(const Cell& other) {
  if (this != &other) *this = Cell(other);
  return *this;
}

Cell& Cell::operator=(Cell&& other) noexcept {
  if (this == &other) return *this;
  Destroy();
  row_ = other.row_;
  column_ = other.column_;
  TakeFrom(std::move(other));
  return *this;
}

// Moves other's content into this cell's storage, whose form column_ already
// tells, and leaves other a plain empty cell.
void Cell::TakeFrom(Cell&& other) noexcept {
  if (!other.Indirect()) {
    new (&own_) std::string(std::move(other.own_));
    return;
  }
  new (&ref_) Reference(std::move(other.ref_));
  other.ref_.~Reference();
  new (&other.own_) std::string();
  other.column_ &= INT_MAX;
}

void Cell::Destroy() noexcept {
  if (Indirect())
    ref_.~Reference();
  else
    own_.~basic_string();
}

std::string Cell::Address() const { return A1::ToAddress(row_, Column()); }

std::uint64_t Cell::HeapBytes() const noexcept {
  using Common::HeapFootprint;
  if (!Indirect()) return HeapFootprint::Of(own_);
  const Extras& e = *ref_.extras;
  if (&e == &noExtras_) return 0;
  // make_shared puts the counts in front of the extras, in one block.
  return HeapFootprint::Block(sizeof(Extras) + 16) + HeapFootprint::Of(e.comment) + HeapFootprint::Of(e.formula) +
         HeapFootprint::Of(e.strikes) + HeapFootprint::Of(e.link) + HeapFootprint::Of(e.linkTooltip) +
         HeapFootprint::Of(e.ownContent);
}

bool Cell::IsEmpty() const noexcept { return Content().empty() && !Comment() && !Formula() && !Link(); }

std::string Cell::ToString() const {
  std::string text = Address() + ": " + Content();
  if (Link()) text += " [link: " + *Link() + "]";
  if (Comment()) text += " [comment: " + *Comment() + "]";
  return text;
}

Cell Cell::WithoutStrikes() const {
  // A reference's extras keeps a shared text alive in both of its forms.
  if (Indirect() && ref_.text != &ref_.extras->ownContent) {
    return Cell(row_, Column(), SharedText(ref_.extras, ref_.text), Comment(), Formula(), std::nullopt, Link(),
                LinkTooltip());
  }
  return Cell(row_, Column(), Content(), Comment(), Formula(), std::nullopt, Link(), LinkTooltip());
}

bool operator==(const Cell& a, const Cell& b) noexcept {
  return a.Row() == b.Row() && a.Column() == b.Column() && a.Content() == b.Content() && a.Comment() == b.Comment() &&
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
