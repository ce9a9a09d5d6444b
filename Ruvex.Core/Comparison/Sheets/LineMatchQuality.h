#pragma once
// One paired (or moved) line pair with its counts of agreeing and differing cells.

#include <cstddef>
#include <string>

#include "Ruvex.Core/Common/RunList.h"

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

// A run of scores steps by one line on both sides with the same counts: the
// empty lines of two sheets facing each other are one run.
template <>
struct Ruvex::Core::Common::RunStep<Ruvex::Core::Comparison::LineMatchQuality> {
  using Quality = Ruvex::Core::Comparison::LineMatchQuality;
  static constexpr bool Follows(const Quality& previous, const Quality& next) noexcept {
    return next.IndexA == previous.IndexA + 1 && next.IndexB == previous.IndexB + 1 && next.Agree == previous.Agree &&
           next.Diff == previous.Diff;
  }
  static constexpr Quality Advance(const Quality& first, std::size_t k) noexcept {
    const int d = static_cast<int>(k);
    return {first.IndexA + d, first.IndexB + d, first.Agree, first.Diff};
  }
};
