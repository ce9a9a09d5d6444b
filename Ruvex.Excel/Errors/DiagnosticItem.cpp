#include "Ruvex.Excel/Errors/DiagnosticItem.h"

namespace Ruvex::Excel {

DiagnosticItem DiagnosticItem::Unlabeled(std::optional<std::string> sheet, std::optional<std::string> item,
                                         std::optional<std::string> reason) {
  return {"", "", std::move(sheet), std::move(item), std::move(reason)};
}

DiagnosticItem DiagnosticItem::Labeled(const std::string& side, const std::string& path) const {
  if (!Side.empty() || !Path.empty()) return *this;
  DiagnosticItem copy = *this;
  copy.Side = side;
  copy.Path = path;
  return copy;
}

std::string DiagnosticItem::ToString() const {
  return "DiagnosticItem { Side = " + Side + ", Path = " + Path + ", Sheet = " + Sheet.value_or("") +
         ", Item = " + Item.value_or("") + ", Reason = " + Reason.value_or("") + " }";
}

}  // namespace Ruvex::Excel
