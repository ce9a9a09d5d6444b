#pragma once
// Which sheet and which drawing object or chart stands for each package part,
// so that a part that could not be painted is reported by what the user
// knows. Elements without a name are placeholders until a named owner comes.

#include <map>
#include <string>
#include <vector>

#include "Ruvex.Excel/Painting/UnpaintedElement.h"

namespace Ruvex::Excel {

class PartOwners {
 public:
  // Appends the element unless an equal one is listed already.
  void Add(const std::string& part, const UnpaintedElement& element);
  // As Add, but the first named owner displaces the placeholders.
  void Replace(const std::string& part, const UnpaintedElement& element);
  // The part's owners, or one element with neither sheet nor name.
  std::vector<UnpaintedElement> Of(const std::string& part) const;
  bool Has(const std::string& part) const;

 private:
  std::map<std::string, std::vector<UnpaintedElement>> owners_;
};

}  // namespace Ruvex::Excel
