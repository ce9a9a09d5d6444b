#pragma once
// Names of painted copies and of the report: the comparison ID between "【"
// and "】" at the very start, then a side mark where one is needed, then the
// source's own file name (or the localised report name and ".xlsx").

#include <string>
#include <string_view>

namespace Ruvex::Excel {

class OutputNaming {
 public:
  // The comparison ID of a result folder ("yyyyMMdd-HHmmss-fff-ID"; trailing
  // separators ignored). ArgumentException naming "outputDir" for any other folder.
  static std::string IdOf(std::string_view outputDir);
  // The report's file name in the current language.
  static std::string ReportFileName();
  // The report's file name in any language, ignoring case.
  static bool IsReportFileName(std::string_view fileName);
  // The name of the one copy of a book compared with itself: "【AB】" in
  // front when the book's name could be taken for the report.
  static std::string SameBookPaintedName(std::string_view sourceFileName);
  static std::string WithId(std::string_view fileName, std::string_view id);
  // The name without a leading "【ID】" of an issued comparison ID; other names unchanged.
  static std::string WithoutId(std::string_view fileName);
};

}  // namespace Ruvex::Excel
