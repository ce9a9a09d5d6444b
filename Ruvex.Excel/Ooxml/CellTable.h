#pragma once
// The cells of one worksheet as they are read: model cells in the order their
// positions were first met, with a lookup by position. Entering a position
// again replaces its content in place and keeps a formula or strike it had
// unless new ones come. Positions usually arrive in rising order, so lookups
// are binary searches; a hash index is built only when one arrives out of order.

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "Ruvex.Core/Model/Cell.h"
#include "Ruvex.Excel/Formats/MemoryBudget.h"
#include "Ruvex.Excel/Ooxml/PositionMap.h"

namespace Ruvex::Excel {

// A cell's content as read: its own text, or a text it shares with other
// cells (a shared string), which the cell then refers to instead of copying,
// or a text the reader keeps until the cell is entered, which the cell
// copies straight into itself without a string of its own in between.
struct ContentText {
  std::string Own;
  Core::Model::Cell::SharedText Shared;
  std::optional<std::string_view> Borrowed;
  // A shared string by its index, where the reference is made later (the
  // borrowed text is then the shared one).
  int SharedIndex = -1;
  std::string_view Text() const noexcept {
    if (Shared) return *Shared;
    return Borrowed ? *Borrowed : std::string_view(Own);
  }
};

class CellTable {
 public:
  using OptText = std::optional<std::string>;

  // Counts what the table holds with `guard` from now on (none: stops).
  void Watch(Formats::GrowthGuard* guard) noexcept { guard_ = guard; }
  void Reserve(std::size_t n);
  // hasData: the cell element had a value, an inline string or a formula.
  void Enter(int row, int column, ContentText content, OptText formula, OptText strike, bool hasData);
  void Enter(int row, int column, std::string content, OptText formula, OptText strike, bool hasData) {
    Enter(row, column, ContentText{std::move(content), nullptr}, std::move(formula), std::move(strike), hasData);
  }

  // Enters a cell without formula as Enter would when it comes after every
  // cell in the table; false (and nothing entered) otherwise.
  bool TryAppend(int row, int column, ContentText&& content, OptText strike, bool hasData);
  // The same for a cell made ahead (without formula or comment), taken over as it is.
  bool TryAppend(Core::Model::Cell&& cell, bool hasData);
  // Room for the cells of a part of `partSize` bytes, judged from the
  // `cellsRead` cells its first `bytesRead` bytes held, made once it fits in
  // memory. False while too few cells are in to tell.
  bool ReserveByDensity(std::size_t cellsRead, std::uint64_t bytesRead, std::uint64_t partSize);

  // Index of the cell at a position, or -1.
  std::ptrdiff_t Find(std::uint64_t key) const;
  bool Contains(std::uint64_t key) const { return Find(key) >= 0; }
  bool HasData(std::uint64_t key) const {
    std::ptrdiff_t i = Find(key);
    return i >= 0 && hasData_[static_cast<std::size_t>(i)];
  }
  static std::uint64_t KeyOf(const Core::Model::Cell& c) noexcept { return PositionKey(c.Row(), c.Column()); }
  std::vector<Core::Model::Cell>& Cells() noexcept { return cells_; }
  const std::vector<Core::Model::Cell>& Cells() const noexcept { return cells_; }
  std::size_t Size() const noexcept { return cells_.size(); }
  std::size_t Capacity() const noexcept { return cells_.capacity(); }
  // The cells entered here, without any a caller appended to Cells() since.
  std::span<const Core::Model::Cell> EnteredCells() const noexcept { return {cells_.data(), hasData_.size()}; }

 private:
  void BuildIndex();
  void Append(int row, int column, ContentText&& content, OptText formula, OptText strike, bool hasData);

  // Positions are those of the cells themselves: a separate key list would
  // cost as much memory to fill as a tenth of the cells.
  std::vector<Core::Model::Cell> cells_;
  std::vector<bool> hasData_;
  // The cells' long texts of their own (a full-precision number has 17
  // digits), packed in blocks they share rather than a heap block each.
  Core::Model::Cell::TextPack texts_;
  std::unordered_map<std::uint64_t, std::size_t> index_;
  bool indexed_ = false;
  Formats::GrowthGuard* guard_ = nullptr;
};

}  // namespace Ruvex::Excel
