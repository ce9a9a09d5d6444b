#include "RuvexGui/ViewModels/MainViewModel.h"

#include "Ruvex.Core/Text/WhiteSpace.h"

namespace Ruvex::Gui {

std::string MainViewModel::NormalizeTypedPath(std::optional<std::string_view> text) {
  // Unicode white space: a path pasted from Japanese text may carry U+3000.
  std::string_view trimmed = Core::Text::Trim(text.value_or(std::string_view{}));
  if (trimmed.size() >= 2 && trimmed.front() == '"' && trimmed.back() == '"')
    trimmed = Core::Text::Trim(trimmed.substr(1, trimmed.size() - 2));
  return std::string(trimmed);
}

}  // namespace Ruvex::Gui
