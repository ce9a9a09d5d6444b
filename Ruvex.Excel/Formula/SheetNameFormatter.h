#pragma once
// Quoting of sheet names (and book paths) in formula text: a name is written
// as it is, or between apostrophes with every apostrophe doubled when the
// spreadsheet application would need that to read it back.

#include <string>
#include <string_view>

namespace Ruvex::Excel {

class SheetNameFormatter {
 public:
  // A leading digit; a character other than a letter, digit, "." or "_"; a
  // name that reads as a cell reference within the legacy limits ("AB12",
  // column up to IV, row 1 to 65536); "TRUE" or "FALSE" in any case. An empty
  // name needs no quoting.
  static bool NeedsQuoting(std::string_view name);
  static std::string Format(std::string_view name);
  static std::string Quote(std::string_view text);
};

}  // namespace Ruvex::Excel
