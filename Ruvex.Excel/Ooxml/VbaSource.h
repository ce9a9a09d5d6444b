#pragma once
// The VBA modules of a workbook as the code comparison reads them: one per
// module, with its kind and its source lines, without the attribute lines the
// VBA editor hides. Modules holding nothing but attributes and blank lines
// (untouched document modules) are left out.

#include <string>
#include <string_view>
#include <vector>

#include "Ruvex.Core/Model/VbaModule.h"

namespace Ruvex::Excel {

namespace Formats {
class CompoundFile;
}

class VbaSource {
 public:
  // `ole2` holds a compound file (the bytes of a vbaProject part). Failures of
  // the compound file and of the project pass to the caller.
  static std::vector<Core::Model::VbaModule> Read(std::string ole2);
  // Sorted by name, ordinal and ignoring case.
  static std::vector<Core::Model::VbaModule> Read(const Formats::CompoundFile& file);
  static Core::Model::VbaModule Parse(std::string name, std::string_view source);
};

}  // namespace Ruvex::Excel
