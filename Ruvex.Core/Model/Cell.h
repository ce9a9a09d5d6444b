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
#include <utility>

namespace Ruvex::Core::Model {

class Cell final {
 public:
  using OptText = std::optional<std::string>;
  // A text that many cells hold, such as a workbook's shared string: cells
  // made from it refer to it instead of keeping a copy each.
  class SharedText;
  // Texts up to this many bytes live in the cell itself.
  static constexpr std::size_t InlineCapacity = 11;
  // Positions up to these (0-based) lie in the cell itself, Excel's whole
  // grid; a cell further out keeps its position in a block.
  static constexpr int PackedRows = 1 << 20;
  static constexpr int PackedColumns = 1 << 14;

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

  int Row() const noexcept {
    if (Form() == BlockForm) [[unlikely]]
      return block_->row;
    return static_cast<int>(head_ & RowMask);
  }
  int Column() const noexcept {
    if (Form() == BlockForm) [[unlikely]]
      return block_->column;
    return static_cast<int>(head_ >> ColumnShift & ColumnMask);
  }
  // "" for a cell that only carries a comment or a hyperlink. Valid while
  // the cell (or a copy of it) lives and is not assigned to.
  std::string_view Content() const noexcept {
    switch (Form()) {
      case InlineForm:
        return {reinterpret_cast<const char*>(this) + InlineAt, static_cast<std::size_t>(head_ >> SizeShift & 15)};
      case PackedForm:
        return {packed_, static_cast<std::size_t>((head_ >> SizeShift & 15) | (head_ >> PackedHighShift) << 4)};
      case TextForm:
        return {text_->Chars(), text_->size};
      default:
        return {block_->data, block_->size};
    }
  }
  const OptText& Comment() const noexcept;
  const OptText& Formula() const noexcept;
  // StrikeRanges text form over Content.
  const OptText& Strikes() const noexcept;
  const OptText& Link() const noexcept;
  const OptText& LinkTooltip() const noexcept;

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
  friend class SharedText;
  // A count and a size with the text's bytes after them: a long text of a
  // cell's own, a shared text, or a pack's block (whose size is unused).
  // Counts are atomic because copies of cells travel between threads.
  struct CountedText {
    std::atomic<std::uint32_t> refs;
    std::uint32_t size;
    const char* Chars() const noexcept { return reinterpret_cast<const char*>(this + 1); }
  };
  static CountedText* MakeText(std::string_view text);
  static void Release(CountedText* text) noexcept;
  // The rarely used members live apart from the block's text.
  struct Extras;
  // Any content with extras, or any cell whose position lies past the
  // packed range: the full position, and an own text after the header.
  struct Block {
    std::atomic<std::uint32_t> refs;
    std::uint32_t size;
    const char* data;      // the own text after the header, or the shared text
    const Extras* extras;  // never null: noExtras_ when there are none
    int row;
    int column;
  };

  // A sheet holds millions of cells, and each byte of them is memory the
  // reader touches first: a cell is 16 bytes. The first five hold the
  // position (row in 20 bits, column in 14), the form in 2 bits and 4 bits
  // of size; the other eleven hold a short text itself, or (from byte 8) a
  // pointer: to a packed text (its offset in the pack's block and the rest
  // of its size in bytes 5 to 7), to a counted text (own or shared), or to
  // a block, which then holds the position too.
  enum : unsigned { InlineForm = 0, PackedForm = 1, TextForm = 2, BlockForm = 3 };
  static constexpr std::uint64_t RowMask = PackedRows - 1;
  static constexpr std::uint64_t ColumnMask = PackedColumns - 1;
  static constexpr int ColumnShift = 20;
  static constexpr int FormShift = 34;
  static constexpr int SizeShift = 36;
  // A text form's bit 36: the text is shared, counted where it is kept.
  static constexpr std::uint64_t SharedBit = 1ull << SizeShift;
  static constexpr int OffsetShift = 40;
  static constexpr int PackedHighShift = 56;
  static constexpr std::size_t InlineAt = 5;
  // The longest packed text: 4 + 8 bits of size.
  static constexpr std::size_t PackedLongest = 4095;

  unsigned Form() const noexcept { return static_cast<unsigned>(head_ >> FormShift & 3); }
  static bool Fits(int row, int column) noexcept { return row < PackedRows && column < PackedColumns; }
  static std::uint64_t Head(int row, int column, unsigned form) noexcept {
    return static_cast<std::uint64_t>(row) | static_cast<std::uint64_t>(column) << ColumnShift |
           static_cast<std::uint64_t>(form) << FormShift;
  }
  // The pack block a packed text lies in.
  CountedText* PackBlock() const noexcept {
    const auto offset = static_cast<std::size_t>(head_ >> OffsetShift & 0xffff);
    return const_cast<CountedText*>(reinterpret_cast<const CountedText*>(packed_ - offset) - 1);
  }

  static const OptText& None() noexcept { return none_; }
  static const OptText none_;
  static const Extras noExtras_;
  void Build(int row, int column, std::string_view ownContent, SharedText sharedContent, OptText comment,
             OptText formula, OptText strikes, OptText link, OptText linkTooltip);
  void SetInline(int row, int column, std::string_view text) noexcept;
  void CopyFrom(const Cell& other) noexcept;
  void Destroy() noexcept;
  static void Release(Block* block) noexcept;

  std::uint64_t head_;
  union {
    std::uint64_t tail_;  // the inline text's last eight bytes
    const char* packed_;
    CountedText* text_;
    Block* block_;
  };
};

// One counted text, or none. Copies share it; the count is atomic.
class Cell::SharedText {
 public:
  SharedText() noexcept = default;
  SharedText(std::nullptr_t) noexcept {}  // NOLINT(google-explicit-constructor): none, as for a pointer
  explicit SharedText(std::string_view text);
  SharedText(const SharedText& other) noexcept;
  SharedText(SharedText&& other) noexcept : text_(std::exchange(other.text_, nullptr)) {}
  SharedText& operator=(const SharedText& other) noexcept;
  SharedText& operator=(SharedText&& other) noexcept;
  ~SharedText();

  explicit operator bool() const noexcept { return text_ != nullptr; }
  std::string_view operator*() const noexcept {
    return text_ ? std::string_view(text_->Chars(), text_->size) : std::string_view();
  }
  std::size_t size() const noexcept { return text_ ? text_->size : 0; }

 private:
  friend class Cell;
  CountedText* text_ = nullptr;
};

struct Cell::Extras {
  OptText comment, formula, strikes, link, linkTooltip;
  SharedText sharedContent;  // keeps a shared content alive
};

inline const Cell::OptText& Cell::Comment() const noexcept {
  return Form() == BlockForm ? block_->extras->comment : None();
}
inline const Cell::OptText& Cell::Formula() const noexcept {
  return Form() == BlockForm ? block_->extras->formula : None();
}
inline const Cell::OptText& Cell::Strikes() const noexcept {
  return Form() == BlockForm ? block_->extras->strikes : None();
}
inline const Cell::OptText& Cell::Link() const noexcept { return Form() == BlockForm ? block_->extras->link : None(); }
inline const Cell::OptText& Cell::LinkTooltip() const noexcept {
  return Form() == BlockForm ? block_->extras->linkTooltip : None();
}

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
  // of few long texts takes little room; a text longer than a packed one
  // may be gets a block of its own. Offsets in a block fit in 16 bits.
  static constexpr std::uint32_t FirstBytes = 512;
  static constexpr std::uint32_t GreatestBytes = 64 * 1024;
  // The block's count starts at this share of the pack's and is not touched
  // for each cell made: leaving the block gives back the share less the
  // cells made meanwhile, so a cell may still end before that.
  static constexpr std::uint32_t PackShare = 1u << 31;

  // Room for `size` bytes (a new block if need be); the offset they go to.
  std::uint32_t Place(std::size_t size);
  void Leave() noexcept;

  CountedText* block_ = nullptr;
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
