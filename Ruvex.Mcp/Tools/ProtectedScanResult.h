#pragma once
// The answer of list_protected_files: the protected workbooks found in the two
// folders (A's first) and what the assistant should do next.

#include <string>
#include <vector>

namespace Ruvex::Mcp::Tools {

struct ProtectedScanResult {
  std::vector<std::string> protectedFiles = {};
  std::string note = {};

  friend bool operator==(const ProtectedScanResult&, const ProtectedScanResult&) = default;
};

}  // namespace Ruvex::Mcp::Tools
