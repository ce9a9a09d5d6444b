/*
 * Builds the cells of a row: the operations append a cell through Add and then fill in its
 * content, number or link. Texts are clipped to the cell limit on the way in, while link targets
 * keep their full length. Dates are stored as plain numbers, so their look rests on the format
 * alone.
 */
#include "Ruvex.Excel/Report/ReportRow.h"

#include <algorithm>

#include "Ruvex.Core/Common/ArgumentErrors.h"
#include "Ruvex.Core/Common/FullPath.h"
#include "Ruvex.Core/Text/AsciiCase.h"
#include "Ruvex.Core/Text/Utf8.h"

namespace Ruvex::Excel::Report {

ReportCell& ReportRow::Add(std::int32_t column, const CellFormat& format) {
  // A row already sized by ReserveCells keeps its larger room, since reserve does not shrink. The
  // returned reference lasts only until the next cell is added.
  if (cells_.empty()) cells_.reserve(4);  // most rows hold four cells
  return cells_.emplace_back(column, format);
}

ReportRow& ReportRow::Text(std::int32_t column, OptText text, const CellFormat& format, OptText strikes) {
  ReportCell& cell = Add(column, format);
  if (text) {
    ClipInPlace(*text);
    cell.content_ = std::move(*text);
    cell.hasContent_ = true;
  }
  if (strikes) cell.MutableExtras().strikes = std::move(strikes);
  return *this;
}

ReportRow& ReportRow::Blank(std::int32_t column, const CellFormat& format) {
  Add(column, format);
  return *this;
}

ReportRow& ReportRow::BlankIfEmpty(std::int32_t column, const CellFormat& format) {
  // Only this operation looks for an earlier cell in the column, so padding has to come after the
  // cells it must not double.
  const bool taken =
      std::any_of(cells_.begin(), cells_.end(), [&](const ReportCell& c) { return c.Column() == column; });
  if (!taken) Add(column, format);
  return *this;
}

ReportRow& ReportRow::Number(std::int32_t column, double value, const CellFormat& format) {
  ReportCell& cell = Add(column, format);
  cell.isNumber_ = true;
  cell.value_ = value;
  return *this;
}

ReportRow& ReportRow::DateTime(std::int32_t column, LocalDateTime time, const CellFormat& format) {
  return Number(column, ToOaSerial(time), format);
}

ReportRow& ReportRow::Link(std::int32_t column, std::string_view text, std::string_view target,
                           const CellFormat& format) {
  ReportCell& cell = Add(column, format);
  cell.content_ = ClipForCell(text);
  cell.hasContent_ = true;
  cell.MutableExtras().external = ToExternalTarget(target);
  return *this;
}

ReportRow& ReportRow::PathLink(std::int32_t column, const OptText& path, const CellFormat& format) {
  if (!path) throw Core::Common::ArgumentNullException("path");
  if (path->empty()) return Text(column, std::string_view{}, format);
  const std::string target = ToExternalTarget(*path);
  // The resolved path serves as the text too; Link may shorten the text, but not the target.
  return Link(column, target, target, format);
}

ReportRow& ReportRow::LinkInternal(std::int32_t column, std::string_view text, std::string location,
                                   const CellFormat& format) {
  ReportCell& cell = Add(column, format);
  cell.content_ = ClipForCell(text);
  cell.hasContent_ = true;
  cell.MutableExtras().internal = std::move(location);
  return *this;
}

std::string ReportRow::ClipForCell(std::string_view text) {
  // Counting UTF-16 units is only needed once the byte length could pass the limit.
  if (text.size() <= kCellTextLimit || Core::Text::Utf16Length(text) <= kCellTextLimit) return std::string(text);
  // One unit is kept free for the ellipsis, which is a single UTF-16 unit: 40000 letters become
  // 32766 plus one, exactly 32767. UTF-8 never uses fewer bytes than UTF-16 uses units, so the
  // byte test above cannot let a long text through.
  return Core::Text::TruncateUtf16(text, kCellTextLimit - 1) + "…";
}

void ReportRow::ClipInPlace(std::string& text) {
  if (text.size() > kCellTextLimit && Core::Text::Utf16Length(text) > kCellTextLimit)
    text = ClipForCell(std::string_view(text));
}

ReportRow::OptText ReportRow::ClipForCell(const OptText& text) {
  if (!text) return std::nullopt;
  return ClipForCell(std::string_view(*text));
}

std::string ReportRow::ToExternalTarget(std::string_view text) {
  if (Core::Text::StartsWithIgnoreAsciiCase(text, "http://") ||
      Core::Text::StartsWithIgnoreAsciiCase(text, "https://")) {
    return std::string(text);
  }
  return FullPath(text);
}

std::string ReportRow::FullPath(std::string_view path) { return Core::Common::FullPath(path); }

double ReportRow::ToOaSerial(LocalDateTime time) {
  using Ticks = std::chrono::duration<long long, std::ratio<1, 10'000'000>>;
  constexpr auto kEpoch = std::chrono::local_days{std::chrono::year{1899} / 12 / 30};
  // A tick is 100 nanoseconds, with 864,000,000,000 to a day. 1900-01-01 12:00 is
  // 2,160,000,000,000 ticks after the epoch, which gives 2.5.
  const auto ticks = std::chrono::duration_cast<Ticks>(time - kEpoch).count();
  return static_cast<double>(ticks) / 864'000'000'000.0;
}

}  // namespace Ruvex::Excel::Report
