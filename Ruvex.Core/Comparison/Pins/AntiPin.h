#pragma once
// A forbidden alignment: one pair of lines (both sides), or every pairing of
// one line (one side only), so that the line stays one-sided.

#include <optional>
#include <string>
#include <vector>

#include "Ruvex.Core/Common/SharedCollection.h"

namespace Ruvex::Core::Comparison {

class AntiPin final {
 public:
  // At least one side; no negative index.
  AntiPin(std::optional<int> a, std::optional<int> b);
  static AntiPin WholeA(int a) { return AntiPin(a, std::nullopt); }
  static AntiPin WholeB(int b) { return AntiPin(std::nullopt, b); }

  const std::optional<int>& A() const noexcept { return a_; }
  const std::optional<int>& B() const noexcept { return b_; }

  // "AntiPin { A = 3, B =  }"
  std::string ToString() const;
  friend bool operator==(const AntiPin&, const AntiPin&) = default;

 private:
  std::optional<int> a_;
  std::optional<int> b_;
};

// Anti-pins of one axis, shared between options objects and compared by identity.
using AntiPinList = Common::SharedCollection<std::vector<AntiPin>>;

}  // namespace Ruvex::Core::Comparison
