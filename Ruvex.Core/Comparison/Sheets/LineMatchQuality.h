#pragma once
// One paired (or moved) line pair with its counts of agreeing and differing cells.

#include <string>

namespace Ruvex::Core::Comparison {

struct LineMatchQuality {
  int IndexA = 0;
  int IndexB = 0;
  int Agree = 0;
  int Diff = 0;

  // Agree / (Agree + Diff), or 1 when both are 0.
  double Ratio() const noexcept {
    const int total = Agree + Diff;
    return total == 0 ? 1.0 : static_cast<double>(Agree) / total;
  }
  std::string ToString() const;
  friend bool operator==(const LineMatchQuality&, const LineMatchQuality&) = default;
};

}  // namespace Ruvex::Core::Comparison
