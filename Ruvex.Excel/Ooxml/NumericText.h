#pragma once
// Numbers read from workbooks are held as text: the shortest decimal text that
// reads back to the same double, written the invariant way ("1E+15", "1E-05",
// "0.0001"), so that equal values compare equal as text whatever digits the
// file stored.

#include <optional>
#include <string>
#include <string_view>

namespace Ruvex::Excel {

class NumericText {
 public:
  // The normalised text of a stored number, or the text unchanged when it is
  // no number (optional blanks and sign, digits with an optional point, an
  // optional exponent).
  static std::string Normalize(std::string_view text);
  // The same without a string of its own: `text` itself when it is already
  // normal (as nearly every stored number is), else a view of `scratch`,
  // which then holds the normalised text. Valid while both are unchanged.
  static std::string_view Normalize(std::string_view text, std::string& scratch);
  // Parses the number form above; nullopt when it does not read or overflows.
  static std::optional<double> Parse(std::string_view text);
  // "0" for zero (also -0), else the shortest round-trip text.
  static std::string Shortest(double value);
};

}  // namespace Ruvex::Excel
