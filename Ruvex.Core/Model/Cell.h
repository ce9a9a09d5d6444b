#pragma once
// One cell that carries something: value text, comment, formula (stored R1C1,
// relative to the cell), struck character ranges, hyperlink. Immutable.

#include <climits>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>

namespace Ruvex::Core::Model {

class Cell final {
 public:
  using OptText = std::optional<std::string>;
  // A text that many cells hold, such as a workbook's shared string: cells
  // made from it refer to it instead of keeping a copy each.
  using SharedText = std::shared_ptr<const std::string>;

  // Row and column are 0-based and never negative.
  Cell(int row, int column, std::string content, OptText comment = std::nullopt, OptText formula = std::nullopt,
       OptText strikes = std::nullopt, OptText link = std::nullopt, OptText linkTooltip = std::nullopt);
  // The same with a shared content text, which must not be null.
  Cell(int row, int column, SharedText content, OptText comment = std::nullopt, OptText formula = std::nullopt,
       OptText strikes = std::nullopt, OptText link = std::nullopt, OptText linkTooltip = std::nullopt);

  Cell(const Cell& other);
  Cell(Cell&& other) noexcept;
  Cell& operator=(const Cell& other);
  Cell& operator=(Cell&& other) noexcept;
  ~Cell() { Destroy(); }

  int Row() const noexcept { return row_; }
  int Column() const noexcept { return column_ & INT_MAX; }
  // "" for a cell that only carries a comment or a hyperlink.
  const std::string& Content() const noexcept { return Indirect() ? *ref_.text : own_; }
  const OptText& Comment() const noexcept { return Indirect() ? ref_.extras->comment : None(); }
  const OptText& Formula() const noexcept { return Indirect() ? ref_.extras->formula : None(); }
  // StrikeRanges text form over Content.
  const OptText& Strikes() const noexcept { return Indirect() ? ref_.extras->strikes : None(); }
  const OptText& Link() const noexcept { return Indirect() ? ref_.extras->link : None(); }
  const OptText& LinkTooltip() const noexcept { return Indirect() ? ref_.extras->linkTooltip : None(); }

  std::string Address() const;
  // No content, comment, formula or link (strikes and tooltip do not count).
  bool IsEmpty() const noexcept;
  // "C2: x [link: Sheet2!A1] [comment: n]"
  std::string ToString() const;

  // The same cell without struck ranges.
  Cell WithoutStrikes() const;

  // What the cell holds on the heap beyond the object itself: its own
  // texts and the block of its extras (a shared text is counted where it is
  // kept).
  std::uint64_t HeapBytes() const noexcept;

  friend bool operator==(const Cell& a, const Cell& b) noexcept;

 private:
  // The rarely used members live apart, so that plain value cells stay small
  // (a sheet holds millions of cells, and each byte of them is memory the
  // reader touches first).
  struct Extras {
    OptText comment, formula, strikes, link, linkTooltip;
    std::string ownContent;    // the content of a cell with extras and no shared text
    SharedText sharedContent;  // keeps a shared content alive
  };
  // A cell with a shared text or with extras refers to its content: text
  // points at the shared text or at extras->ownContent, and extras keeps it
  // alive (for a shared text without extras, extras points at an empty
  // Extras that shares the text's ownership).
  struct Reference {
    const std::string* text;
    std::shared_ptr<const Extras> extras;
  };
  // The column's top bit marks a cell that holds a Reference.
  static constexpr int IndirectBit = INT_MIN;

  // Inline, so that reading an absent part costs no call on the hot paths.
  static const OptText& None() noexcept { return none_; }
  static const OptText none_;
  static const Extras noExtras_;
  // An indirect cell's extras is never null: noExtras_ answers "absent" for
  // every part of a cell that only shares its text.
  bool Indirect() const noexcept { return column_ < 0; }
  void Build(std::string ownContent, SharedText sharedContent, OptText comment, OptText formula, OptText strikes,
             OptText link, OptText linkTooltip);
  void Destroy() noexcept;
  void TakeFrom(Cell&& other) noexcept;

  int row_;
  int column_;
  union {
    std::string own_;
    Reference ref_;
  };
};

inline const Cell::OptText Cell::none_{};
inline const Cell::Extras Cell::noExtras_{};

}  // namespace Ruvex::Core::Model

template <>
struct std::hash<Ruvex::Core::Model::Cell> {
  std::size_t operator()(const Ruvex::Core::Model::Cell& cell) const noexcept;
};
