#pragma once
// The 56 colours of a legacy workbook (palette indexes 8 to 63): the book's
// PALETTE record when it has one, the standard palette otherwise. Changes
// are written back as a PALETTE record on `Commit`.

#include <array>
#include <cstdint>
#include <optional>
#include <set>

#include "Ruvex.Excel/Xls/Writing/XlsBook.h"

namespace Ruvex::Excel::Xls {

class XlsPalette {
 public:
  static constexpr std::uint16_t First = 8, Count = 56;
  using Rgb = std::uint32_t;  // 0xRRGGBB

  explicit XlsPalette(XlsBook& book);

  Rgb At(std::uint16_t index) const;
  void Set(std::uint16_t index, Rgb rgb);
  // The first index (8 upwards) that holds exactly this colour.
  std::optional<std::uint16_t> Find(Rgb rgb) const;
  // The index of the nearest colour: smallest sum of channel differences, lowest index on a tie.
  std::uint16_t Nearest(Rgb rgb) const;
  // Puts the colour into the first free index and gives it; none when no index is free.
  std::optional<std::uint16_t> Add(Rgb rgb);
  // An index that may take a new colour: nothing of the book refers to it.
  void MarkFree(std::uint16_t index) { free_.insert(index); }
  void MarkUsed(std::uint16_t index) { free_.erase(index); }

  // Writes the colours into the book's PALETTE record (created when missing) if any changed.
  void Commit();

 private:
  XlsBook& book_;
  std::array<Rgb, Count> colors_{};
  std::set<std::uint16_t> free_;
  bool changed_ = false;
};

}  // namespace Ruvex::Excel::Xls
