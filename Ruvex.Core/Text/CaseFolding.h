#pragma once
// Culture-independent case rules, one code point at a time (ICU's simple
// mappings), so results never depend on the machine's locale.

#include <string>
#include <string_view>

namespace Ruvex::Core::Text {

// Invariant simple case folding.
std::string FoldCase(std::string_view s);
// Invariant simple upper- and lower-case mappings.
std::string ToUpperInvariant(std::string_view s);
std::string ToLowerInvariant(std::string_view s);

// Ordinal comparison after simple upper-casing of both sides (the rule that
// file systems and workbook applications use for names that ignore case).
int CompareOrdinalIgnoreCase(std::string_view a, std::string_view b);
bool EqualsOrdinalIgnoreCase(std::string_view a, std::string_view b);

struct OrdinalIgnoreCaseLess {
  bool operator()(std::string_view a, std::string_view b) const { return CompareOrdinalIgnoreCase(a, b) < 0; }
};

}  // namespace Ruvex::Core::Text
