#include "Ruvex.Core/Model/Cell.h"

#include <algorithm>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <new>
#include <stdexcept>
#include <utility>

#include "Ruvex.Core/Common/ArgumentErrors.h"
#include "Ruvex.Core/Common/HeapFootprint.h"
#include "Ruvex.Core/Model/A1.h"

namespace Ruvex::Core::Model {

using Common::ArgumentOutOfRangeException;

// Position and 16 bytes: a sheet's cells are most of a book's memory.
static_assert(sizeof(Cell) <= 24);

namespace {

void CheckCellPosition(int row, int column) {
  // INT_MAX is refused too: a sheet's extent is the greatest index + 1.
  if (row < 0 || row == INT_MAX) throw ArgumentOutOfRangeException("row");
  if (column < 0 || column == INT_MAX) throw ArgumentOutOfRangeException("column");
}

}  // namespace

Cell::Cell(int row, int column, std::string_view content, OptText comment, OptText formula, OptText strikes,
           OptText link, OptText linkTooltip)
    : row_(row), column_(column) {
  CheckCellPosition(row, column);
  Build(content, nullptr, std::move(comment), std::move(formula), std::move(strikes), std::move(link),
        std::move(linkTooltip));
}

Cell::Cell(int row, int column, SharedText content, OptText comment, OptText formula, OptText strikes, OptText link,
           OptText linkTooltip)
    : row_(row), column_(column) {
  CheckCellPosition(row, column);
  if (!content) throw Common::ArgumentNullException("content");
  Build(std::string_view(), std::move(content), std::move(comment), std::move(formula), std::move(strikes),
        std::move(link), std::move(linkTooltip));
}

Cell::Cell(int row, int column, std::string_view content, TextPack& pack) : row_(row), column_(column) {
  CheckCellPosition(row, column);
  if (content.size() <= InlineCapacity || content.size() > TextPack::GreatestBytes / 4) {
    Build(content, nullptr, std::nullopt, std::nullopt, std::nullopt, std::nullopt, std::nullopt);
    return;
  }
  const std::uint32_t offset = pack.Place(content.size());
  std::memcpy(const_cast<char*>(pack.block_->Chars()) + offset, content.data(), content.size());
  ++pack.made_;
  held_ = {reinterpret_cast<Block*>(reinterpret_cast<std::uintptr_t>(pack.block_) | OwnTextBit | PackedBit),
           static_cast<std::uint32_t>(content.size()), offset};
  row_ |= FormBit;
  column_ |= FormBit;
}

std::uint32_t Cell::TextPack::Place(std::size_t size) {
  if (block_ == nullptr || capacity_ - used_ < size) {
    Leave();
    const std::uint32_t capacity = std::max<std::uint32_t>(next_, static_cast<std::uint32_t>(size));
    next_ = std::min(next_ * 2, GreatestBytes);
    void* memory = ::operator new(sizeof(OwnText) + capacity);
    block_ = new (memory) OwnText{{PackShare}};
    capacity_ = capacity;
  }
  const std::uint32_t at = used_;
  used_ += static_cast<std::uint32_t>(size);
  return at;
}

void Cell::TextPack::Leave() noexcept {
  if (block_ == nullptr) return;
  if (block_->refs.fetch_sub(PackShare - made_, std::memory_order_acq_rel) == PackShare - made_) Release(block_);
  block_ = nullptr;
  used_ = capacity_ = made_ = 0;
}

Cell::TextPack::TextPack(TextPack&& other) noexcept
    : block_(std::exchange(other.block_, nullptr)),
      used_(std::exchange(other.used_, 0)),
      capacity_(std::exchange(other.capacity_, 0)),
      made_(std::exchange(other.made_, 0)),
      next_(std::exchange(other.next_, FirstBytes)) {}

Cell::TextPack& Cell::TextPack::operator=(TextPack&& other) noexcept {
  if (this == &other) return *this;
  Leave();
  block_ = std::exchange(other.block_, nullptr);
  used_ = std::exchange(other.used_, 0);
  capacity_ = std::exchange(other.capacity_, 0);
  made_ = std::exchange(other.made_, 0);
  next_ = std::exchange(other.next_, FirstBytes);
  return *this;
}

void Cell::Build(std::string_view ownContent, SharedText sharedContent, OptText comment, OptText formula,
                 OptText strikes, OptText link, OptText linkTooltip) {
  const bool extras = comment || formula || strikes || link || linkTooltip;
  // A short shared text is copied in: cheaper than counting references to
  // it from every thread that copies the cell.
  if (!extras && sharedContent) {
    if (sharedContent->size() <= InlineCapacity) {
      ownContent = *sharedContent;  // kept alive by the parameter until the copy below
    } else {
      new (&shared_) SharedText(std::move(sharedContent));
      column_ |= FormBit;
      return;
    }
  }
  if (!extras && ownContent.size() <= InlineCapacity) {
    new (&small_) Small{};
    if (!ownContent.empty()) std::memcpy(small_.chars, ownContent.data(), ownContent.size());
    small_.size = static_cast<std::uint8_t>(ownContent.size());
    return;
  }
  if ((sharedContent ? sharedContent->size() : ownContent.size()) > UINT32_MAX)
    throw std::length_error("A cell's text is too long.");
  if (!extras) {
    void* memory = ::operator new(sizeof(OwnText) + ownContent.size());
    auto* text = new (memory) OwnText{{1}};
    std::memcpy(static_cast<char*>(memory) + sizeof(OwnText), ownContent.data(), ownContent.size());
    held_ = {reinterpret_cast<Block*>(reinterpret_cast<std::uintptr_t>(text) | OwnTextBit),
             static_cast<std::uint32_t>(ownContent.size()), 0};
    row_ |= FormBit;
    column_ |= FormBit;
    return;
  }
  // The own text follows the header; a shared one stays where it is kept.
  const std::size_t bytes = sizeof(Block) + ownContent.size();
  void* memory = ::operator new(bytes);
  char* own = static_cast<char*>(memory) + sizeof(Block);
  if (!ownContent.empty()) std::memcpy(own, ownContent.data(), ownContent.size());
  const Extras* kept = &noExtras_;
  if (extras) {
    try {
      kept = new Extras{std::move(comment), std::move(formula),     std::move(strikes),
                        std::move(link),    std::move(linkTooltip), std::move(sharedContent)};
    } catch (...) {
      ::operator delete(memory);
      throw;
    }
  }
  const std::string* shared = kept->sharedContent.get();
  held_ = {new (memory) Block{{1},
                              static_cast<std::uint32_t>(shared ? shared->size() : ownContent.size()),
                              shared ? shared->data() : own,
                              kept},
           0, 0};
  row_ |= FormBit;
  column_ |= FormBit;
}

void Cell::Release(Block* block) noexcept {
  if (block->refs.fetch_sub(1, std::memory_order_acq_rel) != 1) return;
  if (block->extras != &noExtras_) delete block->extras;
  block->~Block();
  ::operator delete(block);
}

// The last reference to an own text or a pack's block is gone.
void Cell::Release(OwnText* text) noexcept {
  text->~OwnText();
  ::operator delete(text);
}

void Cell::Destroy() noexcept {
  if (column_ >= 0) return;
  if (row_ >= 0) {
    shared_.~SharedText();
  } else if (const OwnText* own = Own()) {
    auto* text = const_cast<OwnText*>(own);
    if (text->refs.fetch_sub(1, std::memory_order_acq_rel) == 1) Release(text);
  } else {
    Release(block_);
  }
}

void Cell::AddReference() const noexcept {
  if (const OwnText* own = Own())
    const_cast<OwnText*>(own)->refs.fetch_add(1, std::memory_order_relaxed);
  else
    block_->refs.fetch_add(1, std::memory_order_relaxed);
}

// Fills this cell's storage, whose form row_ and column_ already tell.
void Cell::CopyFrom(const Cell& other) noexcept {
  if (column_ >= 0) {
    small_ = other.small_;
  } else if (row_ >= 0) {
    new (&shared_) SharedText(other.shared_);
  } else {
    held_ = other.held_;
    AddReference();
  }
}

// The same, moving other's content and leaving other a plain empty cell at
// its position.
void Cell::TakeFrom(Cell&& other) noexcept {
  if (column_ >= 0) {
    small_ = other.small_;
    other.small_.size = 0;
    return;
  }
  if (row_ >= 0) {
    new (&shared_) SharedText(std::move(other.shared_));
    other.shared_.~SharedText();
  } else {
    held_ = other.held_;
  }
  new (&other.small_) Small{};
  other.row_ &= INT_MAX;
  other.column_ &= INT_MAX;
}

Cell::Cell(const Cell& other) noexcept : row_(other.row_), column_(other.column_) { CopyFrom(other); }

Cell::Cell(Cell&& other) noexcept : row_(other.row_), column_(other.column_) { TakeFrom(std::move(other)); }

Cell& Cell::operator=(const Cell& other) noexcept {
  if (this == &other) return *this;
  Destroy();
  row_ = other.row_;
  column_ = other.column_;
  CopyFrom(other);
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

std::string Cell::Address() const { return A1::ToAddress(Row(), Column()); }

std::uint64_t Cell::HeapBytes() const noexcept {
  using Common::HeapFootprint;
  if (row_ < 0 && Own()) {
    // A packed text's share of its block is its bytes.
    if (reinterpret_cast<std::uintptr_t>(block_) & PackedBit) return held_.size;
    return HeapFootprint::Block(sizeof(OwnText) + held_.size);
  }
  if (!Boxed()) return 0;
  const bool own = block_->extras->sharedContent == nullptr;
  std::uint64_t bytes = HeapFootprint::Block(sizeof(Block) + (own ? block_->size : 0));
  const Extras& e = *block_->extras;
  if (&e == &noExtras_) return bytes;
  return bytes + HeapFootprint::Block(sizeof(Extras)) + HeapFootprint::Of(e.comment) + HeapFootprint::Of(e.formula) +
         HeapFootprint::Of(e.strikes) + HeapFootprint::Of(e.link) + HeapFootprint::Of(e.linkTooltip);
}

bool Cell::IsEmpty() const noexcept { return Content().empty() && !Comment() && !Formula() && !Link(); }

std::string Cell::ToString() const {
  std::string text = Address() + ": ";
  text += Content();
  if (Link()) text += " [link: " + *Link() + "]";
  if (Comment()) text += " [comment: " + *Comment() + "]";
  return text;
}

Cell Cell::WithoutStrikes() const {
  if (!Boxed() || !block_->extras->strikes) return *this;
  // A shared text stays shared.
  if (const SharedText& shared = block_->extras->sharedContent) {
    return Cell(Row(), Column(), shared, Comment(), Formula(), std::nullopt, Link(), LinkTooltip());
  }
  return Cell(Row(), Column(), Content(), Comment(), Formula(), std::nullopt, Link(), LinkTooltip());
}

Cell Cell::MovedTo(int row, int column) const {
  if (row < 0 || row == INT_MAX) throw ArgumentOutOfRangeException("row");
  if (column < 0 || column == INT_MAX) throw ArgumentOutOfRangeException("column");
  Cell moved(*this);
  moved.row_ = (row_ & FormBit) | row;
  moved.column_ = (column_ & FormBit) | column;
  return moved;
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
  // Hashes as the same text held in a std::string would.
  mix(std::hash<std::string_view>{}(c.Content()));
  for (const auto* text : {&c.Comment(), &c.Formula(), &c.Strikes(), &c.Link(), &c.LinkTooltip()})
    mix(*text ? std::hash<std::string>{}(**text) : 0x9e3779b9u);
  return h;
}
