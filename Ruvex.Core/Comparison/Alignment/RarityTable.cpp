#include "Ruvex.Core/Comparison/Alignment/RarityTable.h"

#include <limits>

namespace Ruvex::Core::Comparison {

void RarityTable::Narrow() {
  if (values_.size() > std::size_t{std::numeric_limits<std::uint16_t>::max()} + 1) return;
  narrow_.assign(wide_.begin(), wide_.end());
  wide_ = std::vector<std::uint32_t>();
}

}  // namespace Ruvex::Core::Comparison
