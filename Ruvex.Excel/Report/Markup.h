#pragma once
// Escaping of the texts that report parts write into markup. Characters that
// markup cannot carry (control characters other than tab, line feed and
// carriage return, lone surrogates, U+FFFE, U+FFFF) are dropped.

#include <string>
#include <string_view>

namespace Ruvex::Excel::Report::Markup {

// Appends `text` escaped for an attribute value or element text.
void AppendEscaped(std::string& out, std::string_view text);
std::string Escape(std::string_view text);

// As AppendEscaped, and also protects a literal "_xHHHH_" by writing its
// underscore as "_x005F_": spreadsheet readers decode that pattern in cell
// text, so without this the cell would not show what was typed.
void AppendCellText(std::string& out, std::string_view text);

}  // namespace Ruvex::Excel::Report::Markup
