#pragma once
// Newer functions are stored with prefixes ("_xlfn.XLOOKUP") that the user
// never sees; implicit intersection and spilled ranges are stored as the
// functions SINGLE and ANCHORARRAY but shown as the operators "@" and "#".

#include <string>
#include <string_view>

namespace Ruvex::Excel {

class FormulaPrefixes {
 public:
  static std::string Strip(std::string_view formula);
  // Only the operator rewrite.
  static std::string Operators(std::string_view formula);
};

}  // namespace Ruvex::Excel
