#pragma once
// The class of a renaming of a sheet, workbook or folder from its three names.

#include <optional>
#include <string>

#include "Ruvex.Core/Comparison/ThreeWay/ThreeWayClass.h"

namespace Ruvex::Core::Comparison::ThreeWay {

class ThreeWayClasses {
 public:
  // Nothing when a name is absent or neither side renamed; names compare
  // ordinally, so two renamings that differ only in letter case conflict.
  static std::optional<ThreeWayClass> RenameOf(const std::optional<std::string>& o, const std::optional<std::string>& a,
                                               const std::optional<std::string>& b);
};

}  // namespace Ruvex::Core::Comparison::ThreeWay
