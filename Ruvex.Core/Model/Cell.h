#pragma once
// One cell that carries something: value text, comment, formula (stored R1C1,
// relative to the cell), struck character ranges, hyperlink. Immutable.

#include <atomic>
#include <climits>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

namespace Ruvex::Core::Model {

class Cell final {
 public:
  using OptText = std::optional<std::string>;
  // A text that many cells hold, such as a workbook's shared string: cells
  // made from it refer to it instead of keeping a copy each.
  using SharedText = std::shared_ptr<const std::string>;
  // Texts up to this many bytes live in the cell itself.
  static constexpr std::size_t InlineCapacity = 15;

  // Row and column are 0-based and never negative.
  Cell(int row, int column, std::string_view content, OptText comment = std::nullopt, OptText formula = std::nullopt,
       OptText strikes = std::nullopt, OptText link = std::nullopt, OptText linkTooltip = std::nullopt);
  // The same with a shared content text, which must not be null.
  Cell(int row, int column, SharedText content, OptText comment = std::nullopt, OptText formula = std::nullopt,
       OptText strikes = std::nullopt, OptText link = std::nullopt, OptText linkTooltip = std::nullopt);
  // Where the long texts of many cells made one after another lie side by
  // side, one block shared by them all, instead of a block each.
  class TextPack;
  // A cell of content alone whose long text goes into `pack`.
  Cell(int row, int column, std::string_view content, TextPack& pack);

  Cell(const Cell& other) noexcept;
  Cell(Cell&& other) noexcept;
  Cell& operator=(const Cell& other) noexcept;
  Cell& operator=(Cell&& other) noexcept;
  ~Cell() { Destroy(); }

  int Row() const noexcept { return row_ & INT_MAX; }
  int Column() const noexcept { return column_ & INT_MAX; }
  // "" for a cell that only carries a comment or a hyperlink. Valid while
  // the cell (or a copy of it) lives and is not assigned to.
  std::string_view Content() const noexcept {
    if (column_ >= 0) return {small_.chars, small_.size};
    if (row_ >= 0) return *shared_;
    if (const OwnText* text = Own()) return {text->Chars() + held_.offset, held_.size};
    return {block_->data, block_->size};
  }
  const OptText& Comment() const noexcept { return Boxed() ? block_->extras->comment : None(); }
  const OptText& Formula() const noexcept { return Boxed() ? block_->extras->formula : None(); }
  // StrikeRanges text form over Content.
  const OptText& Strikes() const noexcept { return Boxed() ? block_->extras->strikes : None(); }
  const OptText& Link() const noexcept { return Boxed() ? block_->extras->link : None(); }
  const OptText& LinkTooltip() const noexcept { return Boxed() ? block_->extras->linkTooltip : None(); }

  std::string Address() const;
  // No content, comment, formula or link (strikes and tooltip do not count).
  bool IsEmpty() const noexcept;
  // "C2: x [link: Sheet2!A1] [comment: n]"
  std::string ToString() const;

  // The same cell without struck ranges.
  Cell WithoutStrikes() const;
  // The same cell at another position (its texts shared, not copied).
  Cell MovedTo(int row, int column) const;

  // What the cell holds on the heap beyond the object itself: its own
  // texts and the block of its extras (a shared text is counted where it is
  // kept).
  std::uint64_t HeapBytes() const noexcept;

  friend bool operator==(const Cell& a, const Cell& b) noexcept;

 private:
  // A sheet holds millions of cells, and each byte of them is memory the
  // reader touches first: a cell is its position and 16 bytes, which hold a
  // short text itself, a shared text, or one pointer to a block that is
  // shared by the cell's copies: a long text of its own alone (a number of
  // seventeen digits), or any content with extras.
  struct Small {
    char chars[InlineCapacity];
    std::uint8_t size;
  };
  // The rarely used members live apart from the block's text.
  struct Extras {
    OptText comment, formula, strikes, link, linkTooltip;
    SharedText sharedContent;  // keeps a shared content alive
  };
  // A cell's own long text, or any content with extras. Its copies share it;
  // the count is atomic because copies travel between threads. The own
  // text's bytes follow the header in the same allocation.
  struct Block {
    std::atomic<std::uint32_t> refs;
    std::uint32_t size;
    const char* data;      // the own text after the header, or the shared text
    const Extras* extras;  // never null: noExtras_ when there are none
  };
  // A long text of the cell's own without extras: the count with the
  // text's bytes after it, 20 bytes less than a block. Its size lies in the
  // cell beside the pointer, where a 17-digit number then takes a block of
  // 32 bytes instead of 48. A pack's block has the same form with the texts
  // of many cells after the count, each cell holding its text's offset.
  struct OwnText {
    std::atomic<std::uint32_t> refs;
    const char* Chars() const noexcept { return reinterpret_cast<const char*>(this + 1); }
  };
  // The pointer of either form (an OwnText's with OwnTextBit set, a pack's
  // with PackedBit too), and the size and offset of an own text (0 for a
  // block).
  struct Held {
    Block* block;
    std::uint32_t size;
    std::uint32_t offset;
  };
  // Which form the 16 bytes take lies in the sign bits of the position:
  // column's set for a shared text or a block, row's too for a block; a
  // block pointer with its lowest bit set is an OwnText.
  static constexpr int FormBit = INT_MIN;
  static constexpr std::uintptr_t OwnTextBit = 1;
  static constexpr std::uintptr_t PackedBit = 2;

  static const OptText& None() noexcept { return none_; }
  static const OptText none_;
  static const Extras noExtras_;
  const OwnText* Own() const noexcept {
    const auto bits = reinterpret_cast<std::uintptr_t>(block_);
    return bits & OwnTextBit ? reinterpret_cast<const OwnText*>(bits & ~(OwnTextBit | PackedBit)) : nullptr;
  }
  // A block with extras (or a shared text among them), not an own text.
  bool Boxed() const noexcept { return row_ < 0 && !(reinterpret_cast<std::uintptr_t>(block_) & OwnTextBit); }
  void Build(std::string_view ownContent, SharedText sharedContent, OptText comment, OptText formula, OptText strikes,
             OptText link, OptText linkTooltip);
  void CopyFrom(const Cell& other) noexcept;
  void TakeFrom(Cell&& other) noexcept;
  void Destroy() noexcept;
  static void Release(Block* block) noexcept;
  static void Release(OwnText* text) noexcept;
  // Either form, by the count both begin with.
  void AddReference() const noexcept;

  int row_;
  int column_;
  union {
    Small small_;
    SharedText shared_;
    Block* block_;
    Held held_;  // block_ with the own text's size
  };
};

// One thread at a time fills a pack; the cells it made may travel and be
// copied anywhere, and its blocks live while any of them does.
class Cell::TextPack {
 public:
  TextPack() = default;
  TextPack(const TextPack&) = delete;
  TextPack& operator=(const TextPack&) = delete;
  TextPack(TextPack&& other) noexcept;
  TextPack& operator=(TextPack&& other) noexcept;
  ~TextPack() { Leave(); }

 private:
  friend class Cell;
  // Blocks grow from the first size to the greatest by doubling, so a sheet
  // of few long texts takes little room; a text over a quarter of the
  // greatest gets a block of its own.
  static constexpr std::uint32_t FirstBytes = 512;
  static constexpr std::uint32_t GreatestBytes = 64 * 1024;
  // The block's count starts at this share of the pack's and is not touched
  // for each cell made: leaving the block gives back the share less the
  // cells made meanwhile, so a cell may still end before that.
  static constexpr std::uint32_t PackShare = 1u << 31;

  // Room for `size` bytes (a new block if need be); the offset they go to.
  std::uint32_t Place(std::size_t size);
  void Leave() noexcept;

  OwnText* block_ = nullptr;
  std::uint32_t used_ = 0;
  std::uint32_t capacity_ = 0;
  std::uint32_t made_ = 0;
  std::uint32_t next_ = FirstBytes;
};

inline const Cell::OptText Cell::none_{};
inline const Cell::Extras Cell::noExtras_{};

}  // namespace Ruvex::Core::Model

template <>
struct std::hash<Ruvex::Core::Model::Cell> {
  std::size_t operator()(const Ruvex::Core::Model::Cell& cell) const noexcept;
};
