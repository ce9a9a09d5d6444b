#pragma once
// The notices a run writes to its log about what it could not read, compare
// or paint: a heading sentence, then one indented line per item or group.

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "Ruvex.Excel/Errors/BookReadDiagnostics.h"

namespace Ruvex::UseCase {

class ReadNotices {
 public:
  using Diagnostics = Excel::BookReadDiagnostics;

  // Reading and comparing, in a fixed order; the three-way flag picks the
  // wording about changes rather than differences.
  // Every notice: reading and comparing first, then painting.
  static std::vector<std::string> Of(const Diagnostics& diagnostics, bool threeWay);
  static std::vector<std::string> OfReadAndCompare(const Diagnostics& diagnostics, bool threeWay);
  static std::vector<std::string> OfPainting(const Diagnostics& diagnostics, bool threeWay);
  static std::optional<std::string> DateSystemMismatch(const Diagnostics& diagnostics);
  static std::optional<std::string> UncomparedChartsNotice(const Diagnostics& diagnostics);

  static void AddListed(std::vector<std::string>& notices, std::string_view headingKey,
                        const std::vector<Excel::DiagnosticItem>& items);
  static std::optional<std::string> Grouped(std::string_view headingKey,
                                            const std::vector<std::vector<Excel::DiagnosticItem>>& groups);
  // "A:[path] [sheet] item  reason"; an item "Log.*" is a text key.
  static std::string ItemText(const Excel::DiagnosticItem& item);
  static std::string FuzzyFallbackNotice(const Diagnostics& diagnostics);
  static std::string SheetFuzzyFallbackNotice(const Diagnostics& diagnostics);
  // "[path]  why"
  static std::string UnpaintedBookLine(const Excel::UnpaintedBook& book);
};

}  // namespace Ruvex::UseCase
