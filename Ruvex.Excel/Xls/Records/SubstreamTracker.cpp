/*
 * Keeps a nesting depth from BOF and EOF records and derives sheet and chart positions from it. A
 * BOF at depth 1 may open a sheet, while a chart BOF at depth 2 inside a sheet is an embedded
 * chart. The caller must report these records in stream order, and WSBOOL between them.
 */
#include "Ruvex.Excel/Xls/Records/SubstreamTracker.h"

#include "Ruvex.Excel/Formats/LittleEndian.h"

namespace Ruvex::Excel::Xls {

std::uint16_t SubstreamTracker::BofTypeOf(std::string_view bofBody) noexcept {
  return bofBody.size() >= 4 ? Formats::LoadU16(bofBody, 2) : 0;
}

bool SubstreamTracker::OnBof(std::string_view bofBody) {
  ++depth_;
  const std::uint16_t type = BofTypeOf(bofBody);
  if (depth_ > 1) {
    if (inSheet_ && depth_ == 2 && type == BofType::Chart) {
      ++chart_;
      inEmbeddedChart_ = true;
    }
    return false;
  }
  switch (type) {
    case BofType::Worksheet:
    case BofType::Chart:
    case BofType::MacroSheet:
    case BofType::Module:
      ++sheet_;
      chart_ = -1;
      worksheet_.push_back(type == BofType::Worksheet);
      chart_sheet_.push_back(type == BofType::Chart);
      inSheet_ = true;
      // A worksheet may still turn out to be a dialog sheet (WSBOOL).
      settled_ = type != BofType::Worksheet;
      return true;
    default:
      // sheet_ keeps the last sheet's index here, so inSheet_ alone tells that this substream is
      // no sheet.
      inSheet_ = false;
      return false;
  }
}

void SubstreamTracker::OnEof() {
  if (depth_ > 0) --depth_;
  if (depth_ <= 1) inEmbeddedChart_ = false;
  // A worksheet without a WSBOOL record is settled only when it closes.
  if (depth_ == 0 && inSheet_) settled_ = true;
}

void SubstreamTracker::OnWsBool(std::string_view wsBoolBody) {
  if (!AtSheetTopLevel()) return;
  // Bit 0x10 marks a dialog sheet, which stops counting as a worksheet but keeps its index.
  if (!wsBoolBody.empty() && (static_cast<unsigned char>(wsBoolBody[0]) & 0x10) != 0) {
    worksheet_[static_cast<std::size_t>(sheet_)] = false;
  }
  settled_ = true;
}

}  // namespace Ruvex::Excel::Xls
