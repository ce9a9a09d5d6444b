/*
 * Rejects a null line list and renders a list as its line count.
 */
#include "Ruvex.Core/Model/ICodeUnit.h"

#include "Ruvex.Core/Common/ArgumentErrors.h"

namespace Ruvex::Core::Model {

CodeLines RequiredLines(CodeLines lines) {
  if (!lines) throw Common::ArgumentNullException("lines");
  return lines;
}

// Dereferences the pointer unchecked, so null must be ruled out beforehand.
std::string LinesText(const CodeLines& lines) {
  std::string text(1, '[');
  text += std::to_string(lines->size());
  text += " lines]";
  return text;
}

}  // namespace Ruvex::Core::Model
