#pragma once
// The answer of delete_result_folders: the IDs of the result folders deleted
// and a note on what was left and what was forgotten.

#include <string>
#include <vector>

namespace Ruvex::Mcp::Results {

struct CleanupResult {
  std::vector<std::string> deletedIds = {};
  std::string note = {};

  friend bool operator==(const CleanupResult&, const CleanupResult&) = default;
};

}  // namespace Ruvex::Mcp::Results
