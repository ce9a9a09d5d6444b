#pragma once
// The cell styles that mark cells, rows and columns of a legacy copy: a
// filled or dotted variant of a cell's own style, made once per source style
// and colour and shared afterwards. The format holds about 4,000 XF records:
// from 3,936 on only plain marking styles (without the cell's own format)
// are made and the copy reports reduced styles; at 4,000 the copy is
// refused. MergeDuplicates makes room before a second pass.

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <tuple>
#include <vector>

#include "Ruvex.Excel/Xls/Writing/XlsBook.h"
#include "Ruvex.Excel/Xls/Writing/XlsStyleTable.h"

namespace Ruvex::Excel {

class XlsStyles {
 public:
  static constexpr std::size_t CrowdedXfCount = 3936;
  static constexpr std::size_t FullXfCount = 4000;
  static constexpr std::uint16_t NoStyle = 0xFFFF;

  XlsStyles(Xls::XlsStyleTable& table, std::string sourcePath);

  std::uint16_t Filled(std::optional<std::uint16_t> style, std::uint16_t colour, bool redFont);
  std::uint16_t Dotted(std::optional<std::uint16_t> style, std::uint16_t colour);
  bool Crowded() const noexcept { return table_.XfCount() >= CrowdedXfCount; }
  std::uint16_t PlainFilled(std::uint16_t colour, bool redFont);
  std::uint16_t PlainDotted(std::uint16_t colour);
  // A new default style, or WorkbookNotPaintedException (TooManyStyles) at the limit.
  std::uint16_t NewPlain();
  // The sparse-dot fill in black over the colour.
  static void Dot(std::string& xf, std::uint16_t colour);
  bool StylesReduced() const noexcept { return reduced_; }

  // A new red font copied from the style's font (font 0 for none).
  static std::uint16_t RedFontFrom(Xls::XlsStyleTable& table, std::optional<std::uint16_t> style);
  // A FONT body like `font` in another colour: the same name, height,
  // italic and strikeout, underline, script and character set; bold only
  // when exactly bold (weight 700); no outline, shadow or family.
  static std::string FontLike(std::string font, std::uint16_t colour);
  // Merges byte-identical XF records and drops unused ones, renumbering
  // every reference (cells, rows, columns, STYLE records, parents).
  static void MergeDuplicates(Xls::XlsBook& book);
  // The bodies of a sheet's own COLINFO records, in order.
  static std::vector<std::string*> ColumnInfos(std::vector<Xls::XlsRawRecord>& sheetRecords);

 private:
  std::string CopyOf(std::optional<std::uint16_t> style);

  Xls::XlsStyleTable& table_;
  std::string sourcePath_;
  std::map<std::tuple<std::uint16_t, bool, std::uint16_t>, std::uint16_t> filled_;
  std::map<std::pair<std::uint16_t, std::uint16_t>, std::uint16_t> dotted_;
  std::map<std::pair<bool, std::uint16_t>, std::uint16_t> plainFilled_;
  std::map<std::uint16_t, std::uint16_t> plainDotted_;
  bool reduced_ = false;
};

}  // namespace Ruvex::Excel
