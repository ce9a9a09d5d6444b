#pragma once

#include <optional>
#include <string>

#include "Ruvex.Excel/Errors/WorkbookNotPaintedException.h"

namespace Ruvex::Excel {

// A book for which no painted copy could be written, as the runners record it.
struct UnpaintedBook {
  std::string Path;
  std::optional<NotPaintedReason> Reason;
  std::optional<std::string> Detail;  // the localised reason of a workbook error

  friend bool operator==(const UnpaintedBook&, const UnpaintedBook&) = default;
};

}  // namespace Ruvex::Excel
