/*
 * Names an element that could not be painted, falling back to a text key when its own name is
 * missing or empty. Both keys start with "Log.", which is what NameIsKey tests for.
 */
#include "Ruvex.Excel/Painting/UnpaintedElement.h"

namespace Ruvex::Excel {

UnpaintedElement UnpaintedElement::OfChart(std::optional<std::string> sheet,
                                           const std::optional<std::string>& chartName) {
  return {std::move(sheet), chartName && !chartName->empty() ? *chartName : "Log.UnpaintedItem.Chart"};
}

UnpaintedElement UnpaintedElement::OfShape(std::optional<std::string> sheet,
                                           const std::optional<std::string>& objectName) {
  return {std::move(sheet), objectName && !objectName->empty() ? *objectName : "Log.UnpaintedItem.Shapes"};
}

}  // namespace Ruvex::Excel
