#pragma once
// Names of a comparison's outputs: each carries the comparison ID between
// "【" and "】" at the very start of its file name.

#include <string>
#include <string_view>

namespace Ruvex::Excel {

class OutputNaming {
 public:
  // The comparison ID of a result folder ("yyyyMMdd-HHmmss-fff-<ID>", trailing
  // separators ignored); ArgumentException naming "outputDir" otherwise.
  static std::string IdOf(std::string_view outputDir);
  // The localised report name and ".xlsx".
  static std::string ReportFileName();
  static std::string WithId(std::string_view fileName, std::string_view id);
};

}  // namespace Ruvex::Excel
