#pragma once
// One cell of a report sheet: a text, a blank, or a number, each with its
// format, and optionally struck ranges of its text or a link. Made only by
// the ReportRow operations.

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "Ruvex.Excel/Report/CellFormat.h"

namespace Ruvex::Excel::Report {

class ReportCell {
 public:
  using OptText = std::optional<std::string>;

  ReportCell(std::int32_t column, CellFormat format) : column_(column), format_(std::move(format)) {}
  ReportCell(const ReportCell& other);
  ReportCell& operator=(const ReportCell& other);
  ReportCell(ReportCell&&) noexcept = default;
  ReportCell& operator=(ReportCell&&) noexcept = default;

  // 0-based; checked when the sheet is written.
  std::int32_t Column() const noexcept { return column_; }
  // Already clipped to the cell limit; absent for blanks and numbers.
  std::optional<std::string_view> Content() const noexcept {
    return hasContent_ ? std::optional<std::string_view>(content_) : std::nullopt;
  }
  const CellFormat& Format() const noexcept { return format_; }
  // Struck ranges of Content ("start-end" joined by ","; UTF-16 positions).
  const OptText& Strikes() const noexcept { return links_ ? links_->strikes : None(); }
  // A file, folder or web page.
  const OptText& ExternalTarget() const noexcept { return links_ ? links_->external : None(); }
  // A place in the workbook: quoted sheet name, "!" and a cell reference.
  const OptText& InternalTarget() const noexcept { return links_ ? links_->internal : None(); }
  bool IsNumber() const noexcept { return isNumber_; }
  double Value() const noexcept { return value_; }

 private:
  friend class ReportRow;
  friend class ReportRowSpool;
  // Rarely set, so kept apart to keep plain cells small.
  struct Extras {
    OptText strikes, external, internal;
  };
  static const OptText& None() noexcept;
  Extras& MutableExtras();

  std::int32_t column_;
  bool isNumber_ = false;
  bool hasContent_ = false;
  double value_ = 0;
  std::string content_;
  CellFormat format_;
  std::unique_ptr<Extras> links_;
};

}  // namespace Ruvex::Excel::Report
