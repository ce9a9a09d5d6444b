#pragma once
// A map of a payload: text keys to values, written as a JSON object in the
// order the entries were added (the payload's order, not a sorted one).

#include <string>
#include <utility>
#include <vector>

namespace Ruvex::Mcp::Results {

template <class V>
using TextMap = std::vector<std::pair<std::string, V>>;

}  // namespace Ruvex::Mcp::Results
