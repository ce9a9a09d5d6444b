#include "Ruvex.Excel/Errors/WorkbookNotPaintedException.h"

namespace Ruvex::Excel {

const char* ToString(NotPaintedReason reason) noexcept {
  switch (reason) {
    case NotPaintedReason::StrictOoxml:
      return "StrictOoxml";
    case NotPaintedReason::Biff5:
      return "Biff5";
    case NotPaintedReason::TooManyStyles:
      return "TooManyStyles";
  }
  return "Unknown";
}

WorkbookNotPaintedException::WorkbookNotPaintedException(std::string path, NotPaintedReason reason,
                                                         std::exception_ptr inner)
    : std::runtime_error(std::string("Workbook is not painted: ") + ToString(reason) + "."),
      path_(std::move(path)),
      reason_(reason),
      inner_(std::move(inner)) {}

}  // namespace Ruvex::Excel
