/*
 * Keeps a cell in 16 bytes, in one of four forms: text inside the cell, text in a block that a
 * pack fills for many cells, a counted text of its own or shared, or a counted block that also
 * holds the position and the extras. Build picks the form, except for packed text, and the head
 * records it. Copying, destroying and measuring switch on that form. Copies share heap data
 * through atomic reference counts, and the last holder frees it.
 */
#include "Ruvex.Core/Model/Cell.h"

#include <algorithm>
#include <bit>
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

// A sheet's cells are most of a book's memory.
static_assert(sizeof(Cell) == 16);
// The inline text begins in the head's fifth byte.
static_assert(std::endian::native == std::endian::little);

namespace {

void CheckCellPosition(int row, int column) {
  // INT_MAX is refused too: a sheet's extent is the greatest index + 1.
  if (row < 0 || row == INT_MAX) throw ArgumentOutOfRangeException("row");
  if (column < 0 || column == INT_MAX) throw ArgumentOutOfRangeException("column");
}

}  // namespace

// Header and characters share one allocation, with the text right behind the header and no
// terminator. The caller owns the first reference.
Cell::CountedText* Cell::MakeText(std::string_view text) {
  if (text.size() > UINT32_MAX) throw std::length_error("A cell's text is too long.");
  void* memory = ::operator new(sizeof(CountedText) + text.size());
  auto* counted = new (memory) CountedText{{1}, static_cast<std::uint32_t>(text.size())};
  if (!text.empty()) std::memcpy(static_cast<char*>(memory) + sizeof(CountedText), text.data(), text.size());
  return counted;
}

void Cell::Release(CountedText* text) noexcept {
  // The release half publishes this thread's use of the text and the acquire half lets the last
  // holder see all of it before freeing.
  if (text->refs.fetch_sub(1, std::memory_order_acq_rel) != 1) return;
  text->~CountedText();
  ::operator delete(text);
}

Cell::SharedText::SharedText(std::string_view text) : text_(MakeText(text)) {}

Cell::SharedText::SharedText(const SharedText& other) noexcept : text_(other.text_) {
  // Relaxed is enough: other already holds a reference, so the count cannot reach zero meanwhile.
  if (text_) text_->refs.fetch_add(1, std::memory_order_relaxed);
}

Cell::SharedText& Cell::SharedText::operator=(const SharedText& other) noexcept {
  // The new reference is taken before the old one is dropped, so assigning a text to itself does
  // not free it.
  if (other.text_) other.text_->refs.fetch_add(1, std::memory_order_relaxed);
  if (text_) Release(text_);
  text_ = other.text_;
  return *this;
}

Cell::SharedText& Cell::SharedText::operator=(SharedText&& other) noexcept {
  // Without this check a self-move would release the text and then keep the pointer to it.
  if (this == &other) return *this;
  if (text_) Release(text_);
  text_ = std::exchange(other.text_, nullptr);
  return *this;
}

Cell::SharedText::~SharedText() {
  if (text_) Release(text_);
}

Cell::Cell(int row, int column, std::string_view content, OptText comment, OptText formula, OptText strikes,
           OptText link, OptText linkTooltip) {
  CheckCellPosition(row, column);
  Build(row, column, content, SharedText(), std::move(comment), std::move(formula), std::move(strikes), std::move(link),
        std::move(linkTooltip));
}

Cell::Cell(int row, int column, SharedText content, OptText comment, OptText formula, OptText strikes, OptText link,
           OptText linkTooltip) {
  CheckCellPosition(row, column);
  // Build takes a null shared text to mean that the cell has its own content, so null must be
  // stopped here.
  if (!content) throw Common::ArgumentNullException("content");
  Build(row, column, std::string_view(), std::move(content), std::move(comment), std::move(formula), std::move(strikes),
        std::move(link), std::move(linkTooltip));
}

Cell::Cell(int row, int column, std::string_view content, TextPack& pack) {
  CheckCellPosition(row, column);
  // Packing serves only middle lengths at positions the head can hold; shorter, longer or far-off
  // cells are built the ordinary way.
  if (content.size() <= InlineCapacity || content.size() > PackedLongest || !Fits(row, column)) {
    Build(row, column, content, SharedText(), std::nullopt, std::nullopt, std::nullopt, std::nullopt, std::nullopt);
    return;
  }
  const std::uint32_t offset = pack.Place(content.size());
  char* at = const_cast<char*>(pack.block_->Chars()) + offset;
  std::memcpy(at, content.data(), content.size());
  // Counts the reference this cell now holds. It comes out of the share the pack took in advance,
  // so no atomic operation is needed per cell.
  ++pack.made_;
  const std::uint64_t size = content.size();
  // The size is split between two fields of the head: 37 is stored as 37 & 15 = 5 and 37 >> 4 = 2,
  // and read back as 2 * 16 + 5.
  head_ = Head(row, column, PackedForm) | (size & 15) << SizeShift | static_cast<std::uint64_t>(offset) << OffsetShift |
          (size >> 4) << PackedHighShift;
  packed_ = at;
}

std::uint32_t Cell::TextPack::Place(std::size_t size) {
  // With 100 bytes of capacity and 90 used, a text of 20 does not fit in the 10 left, so the block
  // is given up and a new one begun. used_ stays within capacity_, so the unsigned difference
  // cannot wrap.
  if (block_ == nullptr || capacity_ - used_ < size) {
    Leave();
    // A text longer than the planned block gets a block of its own size. The planned size doubles
    // with each block up to GreatestBytes.
    const std::uint32_t capacity = std::max<std::uint32_t>(next_, static_cast<std::uint32_t>(size));
    next_ = std::min(next_ * 2, GreatestBytes);
    void* memory = ::operator new(sizeof(CountedText) + capacity);
    // The count starts at PackShare, not 1, which covers the cells still to be made while the pack
    // is filling the block.
    block_ = new (memory) CountedText{{PackShare}, 0};
    capacity_ = capacity;
  }
  const std::uint32_t at = used_;
  used_ += static_cast<std::uint32_t>(size);
  return at;
}

void Cell::TextPack::Leave() noexcept {
  if (block_ == nullptr) return;
  // Gives back the references no cell took. With 3 cells made and 1 already gone, the count is
  // PackShare - 1, and subtracting PackShare - 3 leaves 2 for the living cells. If all are gone,
  // the old value equals the amount subtracted and the block is freed here.
  if (block_->refs.fetch_sub(PackShare - made_, std::memory_order_acq_rel) == PackShare - made_) {
    block_->~CountedText();
    ::operator delete(block_);
  }
  block_ = nullptr;
  used_ = capacity_ = made_ = 0;
}

// The block's unused share moves along with the count of cells made, so it is given back once. The
// source is left empty and begins again at FirstBytes.
Cell::TextPack::TextPack(TextPack&& other) noexcept
    : block_(std::exchange(other.block_, nullptr)),
      used_(std::exchange(other.used_, 0)),
      capacity_(std::exchange(other.capacity_, 0)),
      made_(std::exchange(other.made_, 0)),
      next_(std::exchange(other.next_, FirstBytes)) {}

Cell::TextPack& Cell::TextPack::operator=(TextPack&& other) noexcept {
  if (this == &other) return *this;
  // Settles this pack's own block before its fields are overwritten.
  Leave();
  block_ = std::exchange(other.block_, nullptr);
  used_ = std::exchange(other.used_, 0);
  capacity_ = std::exchange(other.capacity_, 0);
  made_ = std::exchange(other.made_, 0);
  next_ = std::exchange(other.next_, FirstBytes);
  return *this;
}

void Cell::SetInline(int row, int column, std::string_view text) noexcept {
  // The head is written before the text, because the text starts inside the head's upper bytes and
  // would otherwise be wiped. Clearing the tail leaves the unused bytes zero.
  head_ = Head(row, column, InlineForm) | static_cast<std::uint64_t>(text.size()) << SizeShift;
  tail_ = 0;
  if (!text.empty()) std::memcpy(reinterpret_cast<char*>(this) + InlineAt, text.data(), text.size());
}

// Content comes from sharedContent when it is set and from ownContent otherwise. Extras, or a
// position that does not fit the head, force the block form; otherwise the length decides between
// inline and counted text.
void Cell::Build(int row, int column, std::string_view ownContent, SharedText sharedContent, OptText comment,
                 OptText formula, OptText strikes, OptText link, OptText linkTooltip) {
  const bool extras = comment || formula || strikes || link || linkTooltip;
  if (!extras && Fits(row, column)) {
    // A short shared text is copied in: cheaper than counting references to
    // it from every thread that copies the cell.
    const std::string_view text = sharedContent ? *sharedContent : ownContent;
    if (text.size() <= InlineCapacity) {
      SetInline(row, column, text);
      return;
    }
    if (sharedContent) {
      // SharedBit marks a text that is also kept elsewhere, so HeapBytes leaves it out. The
      // reference passes from the argument to the cell.
      head_ = Head(row, column, TextForm) | SharedBit;
      text_ = std::exchange(sharedContent.text_, nullptr);
    } else {
      text_ = MakeText(ownContent);
      head_ = Head(row, column, TextForm);
    }
    return;
  }
  if ((sharedContent ? sharedContent.size() : ownContent.size()) > UINT32_MAX)
    throw std::length_error("A cell's text is too long.");
  // The own text follows the header; a shared one stays where it is kept.
  const std::size_t bytes = sizeof(Block) + ownContent.size();
  void* memory = ::operator new(bytes);
  char* own = static_cast<char*>(memory) + sizeof(Block);
  if (!ownContent.empty()) std::memcpy(own, ownContent.data(), ownContent.size());
  // Blocks without extras all point to this one static object, which Release must not delete.
  const Extras* kept = &noExtras_;
  if (extras || sharedContent) {
    // The raw block has no owner yet, so it is freed by hand if the extras cannot be allocated.
    try {
      kept = new Extras{std::move(comment), std::move(formula),     std::move(strikes),
                        std::move(link),    std::move(linkTooltip), std::move(sharedContent)};
    } catch (...) {
      ::operator delete(memory);
      throw;
    }
  }
  // Read from the extras, as sharedContent may have been moved into them.
  const SharedText& shared = kept->sharedContent;
  const std::string_view text = shared ? *shared : std::string_view(own, ownContent.size());
  block_ = new (memory) Block{{1}, static_cast<std::uint32_t>(text.size()), text.data(), kept, row, column};
  // The head carries only the form here; row and column are read from the block.
  head_ = static_cast<std::uint64_t>(BlockForm) << FormShift;
}

void Cell::Release(Block* block) noexcept {
  if (block->refs.fetch_sub(1, std::memory_order_acq_rel) != 1) return;
  // Deleting the extras also drops their reference to a shared text.
  if (block->extras != &noExtras_) delete block->extras;
  block->~Block();
  ::operator delete(block);
}

// Drops the cell's reference but leaves the head and pointer as they were, so the caller must
// overwrite them before the cell is used again.
void Cell::Destroy() noexcept {
  switch (Form()) {
    case InlineForm:
      return;
    case PackedForm:
      Release(PackBlock());
      return;
    case TextForm:
      Release(text_);
      return;
    default:
      Release(block_);
  }
}

// Takes other's 16 bytes and a reference to what they point to.
void Cell::CopyFrom(const Cell& other) noexcept {
  // Overwrites without releasing, so the cell must hold no reference: it is either new or has just
  // been through Destroy.
  head_ = other.head_;
  tail_ = other.tail_;
  switch (Form()) {
    case InlineForm:
      return;
    case PackedForm:
      PackBlock()->refs.fetch_add(1, std::memory_order_relaxed);
      return;
    case TextForm:
      text_->refs.fetch_add(1, std::memory_order_relaxed);
      return;
    default:
      block_->refs.fetch_add(1, std::memory_order_relaxed);
  }
}

Cell::Cell(const Cell& other) noexcept { CopyFrom(other); }

// Moving leaves other a plain empty cell at its position. A position past
// the packed range lies only in the block, which is then shared instead
// (such cells are rare).
Cell::Cell(Cell&& other) noexcept {
  head_ = other.head_;
  tail_ = other.tail_;
  // The bytes now belong to this cell and no count changes. An inline source holds no reference
  // and keeps its text.
  if (Form() == InlineForm) return;
  // Read before other is reset, since in block form the position lies in the block.
  const int row = Row(), column = Column();
  if (Fits(row, column))
    other.SetInline(row, column, std::string_view());
  else
    block_->refs.fetch_add(1, std::memory_order_relaxed);
}

Cell& Cell::operator=(const Cell& other) noexcept {
  // Destroy could free the very data that is about to be copied.
  if (this == &other) return *this;
  Destroy();
  CopyFrom(other);
  return *this;
}

Cell& Cell::operator=(Cell&& other) noexcept {
  if (this == &other) return *this;
  Destroy();
  // Destroy has left no live reference, so the move constructor can build over the old bytes.
  new (this) Cell(std::move(other));
  return *this;
}

std::string Cell::Address() const { return A1::ToAddress(Row(), Column()); }

std::uint64_t Cell::HeapBytes() const noexcept {
  using Common::HeapFootprint;
  switch (Form()) {
    case InlineForm:
      return 0;
    case PackedForm:
      // A packed text's share of its block is its bytes.
      return Content().size();
    case TextForm:
      // A shared text counts as nothing here, so cells that share it do not each add its size.
      return head_ & SharedBit ? 0 : HeapFootprint::Block(sizeof(CountedText) + text_->size);
    default:
      break;
  }
  const Extras& e = *block_->extras;
  // The block's size field also describes a shared text, whose characters are not in this
  // allocation.
  const bool own = !e.sharedContent;
  std::uint64_t bytes = HeapFootprint::Block(sizeof(Block) + (own ? block_->size : 0));
  if (&e == &noExtras_) return bytes;
  return bytes + HeapFootprint::Block(sizeof(Extras)) + HeapFootprint::Of(e.comment) + HeapFootprint::Of(e.formula) +
         HeapFootprint::Of(e.strikes) + HeapFootprint::Of(e.link) + HeapFootprint::Of(e.linkTooltip);
}

// Strikes and the link tooltip do not count: a cell with nothing else is still empty.
bool Cell::IsEmpty() const noexcept { return Content().empty() && !Comment() && !Formula() && !Link(); }

std::string Cell::ToString() const {
  std::string text = Address() + ": ";
  text += Content();
  if (Link()) text += " [link: " + *Link() + "]";
  if (Comment()) text += " [comment: " + *Comment() + "]";
  return text;
}

Cell Cell::WithoutStrikes() const {
  // Strikes live only in the extras of a block, so the other forms have nothing to remove.
  if (Form() != BlockForm || !block_->extras->strikes) return *this;
  // A shared text stays shared.
  if (const SharedText& shared = block_->extras->sharedContent) {
    return Cell(Row(), Column(), shared, Comment(), Formula(), std::nullopt, Link(), LinkTooltip());
  }
  // Built anew, the cell may take a smaller form: a short text whose only extra was its strikes
  // becomes inline.
  return Cell(Row(), Column(), Content(), Comment(), Formula(), std::nullopt, Link(), LinkTooltip());
}

Cell Cell::MovedTo(int row, int column) const {
  CheckCellPosition(row, column);
  if (Form() == BlockForm) {
    // The block holds the position: a new one, its texts shared.
    if (const SharedText& shared = block_->extras->sharedContent)
      return Cell(row, column, shared, Comment(), Formula(), Strikes(), Link(), LinkTooltip());
    return Cell(row, column, Content(), Comment(), Formula(), Strikes(), Link(), LinkTooltip());
  }
  // The new position needs a block. A shared text is passed on by reference, any other is copied.
  if (!Fits(row, column)) {
    if (Form() == TextForm && (head_ & SharedBit)) {
      SharedText shared;
      shared.text_ = text_;
      // The reference is added by hand because text_ was assigned directly; the temporary then
      // hands it to the new cell.
      text_->refs.fetch_add(1, std::memory_order_relaxed);
      return Cell(row, column, std::move(shared));
    }
    return Cell(row, column, Content());
  }
  Cell moved(*this);
  // Only the row and column bits change; the form, size and any inline text in the head stay as
  // they are.
  moved.head_ = (head_ & ~(RowMask | ColumnMask << ColumnShift)) | Head(row, column, 0);
  return moved;
}

// Compares values and not forms, so a packed cell equals one with its own text.
bool operator==(const Cell& a, const Cell& b) noexcept {
  return a.Row() == b.Row() && a.Column() == b.Column() && a.Content() == b.Content() && a.Comment() == b.Comment() &&
         a.Formula() == b.Formula() && a.Strikes() == b.Strikes() && a.Link() == b.Link() &&
         a.LinkTooltip() == b.LinkTooltip();
}

}  // namespace Ruvex::Core::Model

std::size_t std::hash<Ruvex::Core::Model::Cell>::operator()(const Ruvex::Core::Model::Cell& c) const noexcept {
  std::size_t h = std::hash<int>{}(c.Row());
  // Multiplying before the exclusive or makes the order count, so the same text as a comment or as
  // a formula is mixed in differently.
  const auto mix = [&h](std::size_t v) { h = h * 1000003u ^ v; };
  mix(std::hash<int>{}(c.Column()));
  // Hashes as the same text held in a std::string would.
  mix(std::hash<std::string_view>{}(c.Content()));
  // An absent text still mixes in a constant, which keeps the later texts at their own steps.
  for (const auto* text : {&c.Comment(), &c.Formula(), &c.Strikes(), &c.Link(), &c.LinkTooltip()})
    mix(*text ? std::hash<std::string>{}(**text) : 0x9e3779b9u);
  return h;
}
