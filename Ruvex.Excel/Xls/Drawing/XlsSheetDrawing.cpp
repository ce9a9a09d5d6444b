/*
 * Supplies one shared value for sheets without drawing data, and reads a null byte pointer as an
 * empty string, so callers need no null check.
 */
#include "Ruvex.Excel/Xls/Drawing/XlsSheetDrawing.h"

namespace Ruvex::Excel::Xls {

namespace {
const std::shared_ptr<const std::string>& NoBytes() {
  static const auto bytes = std::make_shared<const std::string>();
  return bytes;
}
}  // namespace

const XlsSheetDrawing& XlsSheetDrawing::Empty() {
  static const XlsSheetDrawing empty{NoBytes(), {}, {}, {}};
  return empty;
}

const std::string& XlsSheetDrawing::EscherBytes() const noexcept { return Escher ? *Escher : *NoBytes(); }

}  // namespace Ruvex::Excel::Xls
