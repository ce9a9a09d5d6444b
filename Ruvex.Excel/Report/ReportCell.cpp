/*
 * Copies a cell together with its separately allocated extras, and creates those extras only when
 * a strike or link is first set.
 */
#include "Ruvex.Excel/Report/ReportCell.h"

namespace Ruvex::Excel::Report {

ReportCell::ReportCell(const ReportCell& other)
    : column_(other.column_),
      isNumber_(other.isNumber_),
      hasContent_(other.hasContent_),
      value_(other.value_),
      content_(other.content_),
      format_(other.format_),
      links_(other.links_ ? std::make_unique<Extras>(*other.links_) : nullptr) {}

ReportCell& ReportCell::operator=(const ReportCell& other) {
  // The copy is finished before the move, so a failed allocation leaves this cell unchanged.
  if (this != &other) *this = ReportCell(other);
  return *this;
}

const ReportCell::OptText& ReportCell::None() noexcept {
  static const OptText kNone;
  return kNone;
}

ReportCell::Extras& ReportCell::MutableExtras() {
  if (!links_) links_ = std::make_unique<Extras>();
  return *links_;
}

}  // namespace Ruvex::Excel::Report
