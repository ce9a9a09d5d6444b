/*
 * Keeps the owners to report for each part, in the order they were added and without duplicates.
 */
#include "Ruvex.Excel/Painting/Package/PartOwners.h"

#include <algorithm>

namespace Ruvex::Excel {

void PartOwners::Add(const std::string& part, const UnpaintedElement& element) {
  std::vector<UnpaintedElement>& list = owners_[part];
  if (std::find(list.begin(), list.end(), element) == list.end()) list.push_back(element);
}

void PartOwners::Replace(const std::string& part, const UnpaintedElement& element) {
  auto it = owners_.find(part);
  // Placeholders give way only while no owner has a Name; after that, further owners are added
  // beside the first.
  if (it != owners_.end() &&
      std::all_of(it->second.begin(), it->second.end(), [](const UnpaintedElement& e) { return !e.Name; })) {
    it->second.clear();
  }
  Add(part, element);
}

std::vector<UnpaintedElement> PartOwners::Of(const std::string& part) const {
  auto it = owners_.find(part);
  if (it != owners_.end() && !it->second.empty()) return it->second;
  // An unknown part still yields one blank element, so its failure is not lost from the report.
  return {UnpaintedElement{}};
}

bool PartOwners::Has(const std::string& part) const {
  auto it = owners_.find(part);
  return it != owners_.end() && !it->second.empty();
}

}  // namespace Ruvex::Excel
