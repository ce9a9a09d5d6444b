#pragma once
// The main window's view model. So far only the clean-up of a typed path,
// which the AI-integration window shares.

#include <optional>
#include <string>
#include <string_view>

namespace Ruvex::Gui {

class MainViewModel {
 public:
  // Trimmed; a path wrapped in one pair of double quotation marks (as a file
  // manager copies it) loses the marks and is trimmed again. None gives "".
  static std::string NormalizeTypedPath(std::optional<std::string_view> text);
};

}  // namespace Ruvex::Gui
