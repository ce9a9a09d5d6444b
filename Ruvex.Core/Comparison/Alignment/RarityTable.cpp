/*
 * Moves a rarity table's indexes from 2 to 4 bytes each.
 */
#include "Ruvex.Core/Comparison/Alignment/RarityTable.h"

#include <algorithm>

namespace Ruvex::Core::Comparison {

void RarityTable::Widen(std::size_t id) {
  wide_.resize(size_);
  std::copy(narrow_.begin(), narrow_.begin() + static_cast<std::ptrdiff_t>(id), wide_.begin());
  // Emptying narrow_ is what switches operator[], Prefetch and Of to wide_.
  narrow_ = std::vector<std::uint16_t>();
}

}  // namespace Ruvex::Core::Comparison
