#pragma once
// One row of a report sheet: typed cells in the order added, an outline level
// (rows above level 0 collapse under the row above them) and an optional
// height. Every operation adds one cell and returns the row, so calls chain.
// A row holds at most one cell per column; BlankIfEmpty pads only free columns.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "Ruvex.Excel/Report/CellFormat.h"
#include "Ruvex.Excel/Report/LocalDateTime.h"
#include "Ruvex.Excel/Report/ReportCell.h"

namespace Ruvex::Excel::Report {

class ReportRow {
 public:
  using OptText = std::optional<std::string>;

  // The most UTF-16 code units a cell's text may hold.
  static constexpr std::size_t kCellTextLimit = 32767;

  explicit ReportRow(std::int32_t outlineLevel = 0) : OutlineLevel(outlineLevel) {}

  const std::vector<ReportCell>& Cells() const noexcept { return cells_; }
  // Room for `n` cells, for rows whose width is known (an index of thousands
  // of rows then holds no spare cells).
  void ReserveCells(std::size_t n) { cells_.reserve(n); }
  std::int32_t OutlineLevel = 0;
  std::optional<double> Height;  // points; absent = the default height

  // An absent text gives a cell without content.
  ReportRow& Text(std::int32_t column, OptText text, const CellFormat& format, OptText strikes = {});
  ReportRow& Text(std::int32_t column, std::string text, const CellFormat& format, OptText strikes = {}) {
    return Text(column, OptText(std::move(text)), format, std::move(strikes));
  }
  ReportRow& Text(std::int32_t column, std::string_view text, const CellFormat& format, OptText strikes = {}) {
    return Text(column, OptText(std::string(text)), format, std::move(strikes));
  }
  ReportRow& Text(std::int32_t column, const char* text, const CellFormat& format, OptText strikes = {}) {
    return Text(column, OptText(std::string(text)), format, std::move(strikes));
  }
  ReportRow& Blank(std::int32_t column, const CellFormat& format);
  ReportRow& BlankIfEmpty(std::int32_t column, const CellFormat& format);
  ReportRow& Number(std::int32_t column, double value, const CellFormat& format);
  // The format supplies the date display.
  ReportRow& DateTime(std::int32_t column, LocalDateTime time, const CellFormat& format);
  ReportRow& Link(std::int32_t column, std::string_view text, std::string_view target, const CellFormat& format);
  // Shows and links to the absolute path; the empty path gives an empty text
  // without a link; an absent path fails naming "path".
  ReportRow& PathLink(std::int32_t column, const OptText& path, const CellFormat& format);
  ReportRow& LinkInternal(std::int32_t column, std::string_view text, std::string location, const CellFormat& format);

  // Longer texts keep their first code units and end in "…", within the cell
  // limit, never cutting a surrogate pair.
  static std::string ClipForCell(std::string_view text);
  static std::string ClipForCell(const std::string& text) { return ClipForCell(std::string_view(text)); }
  static std::string ClipForCell(const char* text) { return ClipForCell(std::string_view(text)); }
  static OptText ClipForCell(const OptText& text);
  static void ClipInPlace(std::string& text);
  // Web addresses (http://, https://, any case) unchanged; anything else FullPath.
  static std::string ToExternalTarget(std::string_view text);
  // Absolute, resolved against the working folder; unchanged when that fails.
  static std::string FullPath(std::string_view path);
  // Days since 1899-12-30 00:00.
  static double ToOaSerial(LocalDateTime time);

 private:
  friend class ReportRowSpool;
  ReportCell& Add(std::int32_t column, const CellFormat& format);

  std::vector<ReportCell> cells_;
};

}  // namespace Ruvex::Excel::Report
