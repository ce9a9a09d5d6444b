#pragma once
// One element of a painted copy that could not be painted: the sheet it
// belongs to (none for the whole book) and either a text key
// ("Log.UnpaintedItem.*", shown through Loc) or the element's own name.

#include <optional>
#include <string>
#include <string_view>

namespace Ruvex::Excel {

struct UnpaintedElement {
  std::optional<std::string> Sheet;
  std::optional<std::string> Name;

  // The chart's name, or the key "Log.UnpaintedItem.Chart" when it has none.
  static UnpaintedElement OfChart(std::optional<std::string> sheet, const std::optional<std::string>& chartName);
  // The object's name, or the key "Log.UnpaintedItem.Shapes" when it has none.
  static UnpaintedElement OfShape(std::optional<std::string> sheet, const std::optional<std::string>& objectName);
  // True when Name is a text key rather than an element's own name.
  bool NameIsKey() const noexcept { return Name && Name->starts_with("Log."); }

  friend bool operator==(const UnpaintedElement&, const UnpaintedElement&) = default;
};

}  // namespace Ruvex::Excel
