#pragma once
// One cell that carries something: value text, comment, formula (stored R1C1,
// relative to the cell), struck character ranges, hyperlink. Immutable.

#include <cstddef>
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

  int Row() const noexcept { return row_; }
  int Column() const noexcept { return column_; }
  // "" for a cell that only carries a comment or a hyperlink.
  const std::string& Content() const noexcept { return shared_ ? *shared_ : content_; }
  const OptText& Comment() const noexcept { return extras_ ? extras_->comment : None(); }
  const OptText& Formula() const noexcept { return extras_ ? extras_->formula : None(); }
  // StrikeRanges text form over Content.
  const OptText& Strikes() const noexcept { return extras_ ? extras_->strikes : None(); }
  const OptText& Link() const noexcept { return extras_ ? extras_->link : None(); }
  const OptText& LinkTooltip() const noexcept { return extras_ ? extras_->linkTooltip : None(); }

  std::string Address() const;
  // No content, comment, formula or link (strikes and tooltip do not count).
  bool IsEmpty() const noexcept;
  // "C2: x [link: Sheet2!A1] [comment: n]"
  std::string ToString() const;

  // The same cell without struck ranges.
  Cell WithoutStrikes() const;

  friend bool operator==(const Cell& a, const Cell& b) noexcept;

 private:
  // The rarely used members live apart, so that plain value cells stay small.
  struct Extras {
    OptText comment, formula, strikes, link, linkTooltip;
    SharedText sharedContent;  // keeps shared_ alive
  };
  // Inline, so that reading an absent part costs no call on the hot paths.
  static const OptText& None() noexcept { return none_; }
  static const OptText none_;
  void SetExtras(OptText comment, OptText formula, OptText strikes, OptText link, OptText linkTooltip,
                 SharedText sharedContent);

  int row_;
  int column_;
  std::string content_;
  // Set for a shared content text, which extras_ then keeps alive: either a
  // real Extras holding it, or, for a cell without extras, a pointer to an
  // empty Extras that shares the text's ownership.
  const std::string* shared_ = nullptr;
  std::shared_ptr<const Extras> extras_;
};

inline const Cell::OptText Cell::none_{};

}  // namespace Ruvex::Core::Model

template <>
struct std::hash<Ruvex::Core::Model::Cell> {
  std::size_t operator()(const Ruvex::Core::Model::Cell& cell) const noexcept;
};
