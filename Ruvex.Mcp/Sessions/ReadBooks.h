#pragma once
// The workbook files that a folder or tree comparison actually read, so that
// only their passwords are remembered: the two files of every pair that was
// compared; one-sided files and pairs that failed to read give nothing.

#include <string>
#include <vector>

#include "Ruvex.Core/Comparison/Books/FolderComparison.h"

namespace Ruvex::Mcp::Sessions {

class ReadBooks {
 public:
  // The A path then the B path of each compared pair, in list order.
  static std::vector<std::string> Pairs(const Core::Comparison::SharedList<Core::Comparison::BookPairComparison>& pairs,
                                        const std::string& rootA, const std::string& rootB);
  // The pairs of the level, then of each compared subfolder pair, depth first.
  static std::vector<std::string> Of(const Core::Comparison::TreeComparison& tree, const std::string& rootA,
                                     const std::string& rootB);

 private:
  static void Collect(const Core::Comparison::TreeComparison& tree, const std::string& rootA, const std::string& rootB,
                      std::vector<std::string>& paths);
};

}  // namespace Ruvex::Mcp::Sessions
