#pragma once
// One element of the pairing a comparison used, as a session record keeps it:
// 0-based indexes of a sheet (or file) on each side, -1 for a missing partner.

#include <vector>

#include "Ruvex.Core/Matching/Correspondence.h"

namespace Ruvex::UseCase {

struct PairLink {
  int A = 0;
  int B = 0;

  static PairLink Of(const Core::Matching::Correspondence& pair) noexcept { return {pair.A, pair.B}; }
  // The links of a whole pairing, in its order.
  static std::vector<PairLink> ListOf(const Core::Matching::Pairing& pairing) {
    std::vector<PairLink> links;
    links.reserve(pairing.size());
    for (const auto& pair : pairing) links.push_back(Of(pair));
    return links;
  }

  // Any negative index reads as the missing side.
  Core::Matching::Correspondence ToCorrespondence() const noexcept { return {A < 0 ? -1 : A, B < 0 ? -1 : B}; }

  friend bool operator==(const PairLink&, const PairLink&) = default;
};

}  // namespace Ruvex::UseCase
