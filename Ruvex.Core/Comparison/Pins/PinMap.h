#pragma once
// Pins of one axis: A line index to B line index, at most one pin per A line.
// Shared between options objects and compared by identity.

#include <map>

#include "Ruvex.Core/Common/SharedCollection.h"

namespace Ruvex::Core::Comparison {

using PinMap = Common::SharedCollection<std::map<int, int>>;

}  // namespace Ruvex::Core::Comparison
