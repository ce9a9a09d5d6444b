#pragma once
// The current pairing of the other axis turned into positions shared by both
// sides: per line index, the ordinal of its matched pair (the same number on
// both sides), -1 for a one-sided line, -2 for an index the pairing does not
// mention. Row lines keyed by it compare cells of matched columns only.

#include <span>
#include <vector>

#include "Ruvex.Core/Matching/Correspondence.h"

namespace Ruvex::Core::Comparison {

class CrossAxisMap {
 public:
  static constexpr int OneSided = -1;
  static constexpr int Unmentioned = -2;

  class Side {
   public:
    Side() = default;
    explicit Side(std::vector<int> values) : values_(std::move(values)) {}
    // -2 beyond the array.
    int At(int index) const noexcept {
      return index >= 0 && static_cast<std::size_t>(index) < values_.size() ? values_[static_cast<std::size_t>(index)]
                                                                            : Unmentioned;
    }
    int Size() const noexcept { return static_cast<int>(values_.size()); }
    const std::vector<int>& Values() const noexcept { return values_; }

   private:
    std::vector<int> values_;
  };

  // Empty for a null pairing (the other axis has no pairing yet).
  static CrossAxisMap Of(const Matching::Pairing* pairing);
  static const CrossAxisMap& Empty();

  const Side& A() const noexcept { return a_; }
  const Side& B() const noexcept { return b_; }

 private:
  Side a_, b_;
};

}  // namespace Ruvex::Core::Comparison
