/*
 * Puts a level's pairs into walking order and cuts a level's label into its directory part and its
 * separator, in static functions that keep no state.
 */
#include "Ruvex.UseCase/Runners/Folders/FilePairBatch.h"

#include <algorithm>

#include "Ruvex.Core/Text/CaseFolding.h"

namespace Ruvex::UseCase {

Core::Matching::Pairing FilePairBatch::InCliOrder(const Core::Matching::Pairing& pairs,
                                                  const std::vector<std::string>& namesA,
                                                  const std::vector<std::string>& namesB) {
  Core::Matching::Pairing ordered = pairs;
  // A pair without an A side is named by its B file; `at` throws if the index is outside the list.
  const auto name = [&](const Core::Matching::Correspondence& c) -> const std::string& {
    return c.A >= 0 ? namesA.at(c.A) : namesB.at(c.B);
  };
  std::stable_sort(ordered.begin(), ordered.end(),
                   [&](const Core::Matching::Correspondence& x, const Core::Matching::Correspondence& y) {
                     const bool xa = x.A >= 0;
                     const bool ya = y.A >= 0;
                     // An A name is never compared with a B-only name: an A file "z" still
                     // precedes a B-only "a".
                     if (xa != ya) return xa;
                     return Core::Text::CompareOrdinalIgnoreCase(name(x), name(y)) < 0;
                   });
  return ordered;
}

std::string FilePairBatch::RelDir(const std::optional<std::string>& label) {
  // Without the size check, `substr(2)` would throw on a one-character label.
  if (!label || label->size() <= 2) return "";
  return label->substr(2);
}

std::string FilePairBatch::RelSeparator(const std::optional<std::string>& label) {
  if (!label || label->size() < 2) return "";
  return label->substr(1, 1);
}

}  // namespace Ruvex::UseCase
