#pragma once
// Weight factors of the rows or the columns of one sheet: how much more (or
// less) the aligner leans on a line. A missing index has the neutral factor 1.
// Shared and compared by identity; every factor is finite and not negative.

#include <map>
#include <string_view>

#include "Ruvex.Core/Common/SharedCollection.h"

namespace Ruvex::Core::Comparison {

class WeightFactorMap final {
 public:
  WeightFactorMap() = default;  // the shared empty map
  // Throws ArgumentException naming `paramName` for a NaN, infinite or negative factor.
  explicit WeightFactorMap(std::map<int, double> factors, std::string_view paramName = "factors");

  static const WeightFactorMap& Empty();

  double FactorOf(int index) const noexcept {
    const auto it = factors_->find(index);
    return it == factors_->end() ? 1.0 : it->second;
  }
  const std::map<int, double>& operator*() const noexcept { return *factors_; }
  const std::map<int, double>* operator->() const noexcept { return &*factors_; }
  auto begin() const noexcept { return factors_.begin(); }
  auto end() const noexcept { return factors_.end(); }
  std::size_t size() const noexcept { return factors_.size(); }
  bool empty() const noexcept { return factors_.empty(); }
  const void* Identity() const noexcept { return factors_.Identity(); }

  friend bool operator==(const WeightFactorMap&, const WeightFactorMap&) = default;

 private:
  Common::SharedCollection<std::map<int, double>> factors_;
};

}  // namespace Ruvex::Core::Comparison
