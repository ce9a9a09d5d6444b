#pragma once
// Per-item lower bounds on what a step costs while a path runs outside the
// band of a banded alignment: a step above the band (j - i > kHi) that
// consumes A item i and/or B item j costs at least RhoUp[i] + SigmaUp[j] (the
// parts it consumes), below the band (j - i < kLo) RhoDown and SigmaDown. The
// banded solve uses them to prove that no path leaving the band is cheaper.

#include <memory>
#include <string>
#include <vector>

namespace Ruvex::Core::Matching {

struct OutOfBandFloors {
  using Values = std::shared_ptr<const std::vector<double>>;
  Values RhoUp;
  Values SigmaUp;
  Values RhoDown;
  Values SigmaDown;

  // Member-wise, the arrays by identity.
  friend bool operator==(const OutOfBandFloors&, const OutOfBandFloors&) = default;
  std::string ToString() const;
};

}  // namespace Ruvex::Core::Matching
