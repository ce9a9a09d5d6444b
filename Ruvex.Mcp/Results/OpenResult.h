#pragma once
// The answer of open_in_excel: the paths handed to the system in the order
// they were opened, and those whose opening failed.

#include <string>
#include <vector>

namespace Ruvex::Mcp::Results {

struct OpenResult {
  std::string comparisonId = {};
  std::vector<std::string> opened = {};
  std::vector<std::string> failed = {};

  friend bool operator==(const OpenResult&, const OpenResult&) = default;
};

}  // namespace Ruvex::Mcp::Results
